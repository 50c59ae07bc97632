#pragma once

// The clock an Xtream Codes panel keeps. A panel reads the start of a catch-up URL as a wall-clock time
// in its own zone and names its archive files by it, so a catch-up start is written on the panel's clock,
// not on this computer's. The account reply ("server_info") tells which clock that is: its zone by name,
// else the offset its wall clock showed when it answered.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

struct PanelClock
{
    std::optional<QString> zone;       // the IANA name the panel stated, as it stated it
    std::optional<int> offsetSeconds;  // east of UTC, from its wall clock and timestamp when it last answered

    // What an account reply states of its panel's clock; none when it states neither a zone nor a readable
    // wall clock.
    [[nodiscard]] static std::optional<PanelClock> fromAccountInfo(const QJsonObject &accountInfo);

    // A zone this computer knows by that name.
    [[nodiscard]] bool hasUsableZone() const;
    // The instant as the panel's wall clock shows it: in the stated zone, else at the offset, else on this
    // computer's clock (what a panel that states nothing is taken to keep).
    [[nodiscard]] QDateTime wallClockOf(const QDateTime &instant) const;

    [[nodiscard]] static PanelClock fromJson(const QJsonObject &json);
    [[nodiscard]] QJsonObject toJson() const;

    bool operator==(const PanelClock &) const = default;
};

}  // namespace velmora
