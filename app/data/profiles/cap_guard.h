#pragma once

// While the current profile has a rating cap, whoever uses it must not get round the cap through the
// profiles: adding a profile, raising a cap or removing one needs someone above the cap. That is the app
// PIN where one is set, else the PIN of any profile without a cap. Where neither exists, a change may only
// choose caps at or below the one it starts from.

#include "data/profiles/pin_controller.h"
#include "data/profiles/profile.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class ProviderContainer;

struct CapGuard
{
    // The current profile's cap; none: nothing is guarded.
    std::optional<QString> currentCap;
    // The PIN that lifts a cap; null when nobody can.
    std::shared_ptr<PinGate> keeper;
    // Whose PIN it is, for "Enter PIN for …": the app's name, or the uncapped profiles' names.
    QString keeperName;

    [[nodiscard]] bool guards() const { return currentCap.has_value(); }
    // Whether saving this cap for the profile (none: a new one) needs the keeper's PIN.
    [[nodiscard]] bool needsKeeper(const std::optional<Profile> &stored, const std::optional<QString> &cap) const;
    // The cap a change may choose at most without the keeper: the stored profile's own, for a new one the
    // current profile's; none when any cap may be chosen.
    [[nodiscard]] std::optional<QString> ceiling(const std::optional<Profile> &stored) const;
};

// Whether `to` lifts the cap `from`: removing a cap lifts it, and so does a higher one. From no cap
// nothing is higher.
[[nodiscard]] bool raisesCap(const std::optional<QString> &from, const std::optional<QString> &to);

// The guard as the profiles and PINs stand now.
[[nodiscard]] QCoro::Task<CapGuard> readCapGuard(ProviderContainer &container);

}  // namespace velmora
