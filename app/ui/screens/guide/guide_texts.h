#pragma once

// The guide's texts and small time computations, kept out of the widgets so they are tested alone.

#include "data/guide/epg_programme.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora::guide {

// "in 45 min", "in 2h 5m", "on 12/15 at 20:30".
[[nodiscard]] QString relTime(const QDateTime &start, const QDateTime &now);
// A 12-hour clock: "9:05 PM", "12:00 AM".
[[nodiscard]] QString fmtClock(const QDateTime &time);
// The share of the programme that has run, 0..1; none for a programme shorter than a second.
[[nodiscard]] std::optional<double> programmeProgress(const EpgProgramme &programme, const QDateTime &now);
// The block's tooltip: the title, and the description after a blank line when there is one.
[[nodiscard]] QString programmeTooltip(const EpgProgramme &programme);
// "14:30" and "12/15" for the ruler.
[[nodiscard]] QString rulerTime(const QDateTime &tick);
[[nodiscard]] QString rulerDate(const QDate &date);
// The ruler's labels for m = 0, 30, ..., 1800 minutes after the grid start; the date only at the first tick
// and where the date changes.
struct RulerTick
{
    QString time;
    QString date;
    bool operator==(const RulerTick &) const = default;
};
[[nodiscard]] QList<RulerTick> rulerTicks(const QDateTime &gridStart);
// The page's text for a guide with no channel: why its load failed, when it did.
[[nodiscard]] QString emptyGuideText(const std::optional<QString> &failure);
// "v / g".
[[nodiscard]] QString countText(qsizetype visible, qsizetype total);
// The rating pill's text; none when the rating is absent or blank.
[[nodiscard]] std::optional<QString> ratingPill(const EpgProgramme &programme);

}  // namespace velmora::guide
