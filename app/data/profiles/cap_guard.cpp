#include "data/profiles/cap_guard.h"

#include "data/profiles/profiles_notifier.h"
#include "platform/state/provider_container.h"

#include <QStringList>

namespace velmora {

namespace {

// A blank cap limits nothing: it counts as none.
std::optional<QString> capOf(const std::optional<QString> &cap)
{
    if (!cap || cap->trimmed().isEmpty())
        return std::nullopt;
    return cap;
}

// "Me", "Me or Dad", "Me, Dad or Mum".
QString joinedNames(const QStringList &names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
}

}  // namespace

bool raisesCap(const std::optional<QString> &from, const std::optional<QString> &to)
{
    const std::optional<QString> was = capOf(from), now = capOf(to);
    if (!was)
        return false;
    return !now || !isRatingAllowed(now, was);
}

bool CapGuard::needsKeeper(const std::optional<Profile> &stored, const std::optional<QString> &cap) const
{
    if (!guards())
        return false;
    return !stored || raisesCap(stored->maxRating, cap);
}

std::optional<QString> CapGuard::ceiling(const std::optional<Profile> &stored) const
{
    if (!guards())
        return std::nullopt;
    return stored ? capOf(stored->maxRating) : currentCap;
}

QCoro::Task<CapGuard> readCapGuard(ProviderContainer &container)
{
    CapGuard guard;
    // The list first: while it reloads (as after a pick) the current profile reads as the uncapped built-in one.
    const QList<Profile> profiles = co_await container.readAsync(profilesProvider);
    const QString currentId = container.read(currentProfileIdProvider);
    for (const Profile &profile : profiles)
        if (profile.id == currentId) {
            guard.currentCap = capOf(profile.maxRating);
            break;
        }
    if (!guard.guards())
        co_return guard;
    const std::shared_ptr<PinController> appPin = co_await container.readAsync(pinControllerProvider);
    if (appPin->isSet()) {
        guard.keeper = appPin;
        guard.keeperName = QStringLiteral("Velmorane");
        co_return guard;
    }
    QList<std::shared_ptr<PinLock>> locks;
    QStringList names;
    for (const Profile &profile : profiles) {
        if (capOf(profile.maxRating))
            continue;
        // Named values: GCC 12 mis-builds temporaries inside a co_await.
        const auto key = profilePinProvider(profile.id);
        const std::shared_ptr<ProfilePinController> pins = co_await container.readAsync(key);
        // An uncapped profile without a PIN vouches for nobody: anyone may pick it.
        if (!pins->isSet())
            continue;
        locks.append(pins);
        names.append(profile.name);
    }
    if (!locks.isEmpty()) {
        guard.keeper = std::make_shared<AnyPinGate>(std::move(locks));
        guard.keeperName = joinedNames(names);
    }
    co_return guard;
}

}  // namespace velmora
