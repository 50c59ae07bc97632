/*
 * Turns guide data into the strings and numbers shown to the user, through free functions that
 * keep nothing between calls; those that depend on the current time take it as an argument. Spans
 * are worked out from milliseconds since the epoch, while labels read the date and time fields of
 * the value passed in. relTime falls back on the ruler's own formats for distant starts.
 */
#include "ui/screens/guide/guide_texts.h"

#include "ui/widgets/clock_text.h"

#include "ui/screens/guide/guide_layout.h"

#include <algorithm>

namespace velmora::guide {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString relTime(const QDateTime &start, const QDateTime &now)
{
    // Both divisions cut toward zero, so 59 min 59 s reads "in 59 min". A start 125 min away gives
    // h = 2 and m % 60 = 5, thus "in 2h 5m"; from 24 h on the date and time are shown instead.
    const qint64 ms = start.toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
    const qint64 m = ms / 60'000;
    if (m < 60)
        return QStringLiteral("in %1 min").arg(m);
    const qint64 h = ms / 3'600'000;
    if (h > 23)
        return QStringLiteral("on %1 at %2").arg(rulerDate(start.date()), rulerTime(start));
    return QStringLiteral("in %1h %2m").arg(h).arg(m % 60);
}

QString fmtClock(const QDateTime &time)
{
    return clockText(time);
}

std::optional<double> programmeProgress(const EpgProgramme &programme, const QDateTime &now)
{
    const qint64 total = (programme.stop.toMSecsSinceEpoch() - programme.start.toMSecsSinceEpoch()) / 1000;
    // This also keeps a stop at or before the start away from the division. 15 minutes into an
    // hour gives 900 / 3600 = 0.25.
    if (total < 1)
        return std::nullopt;
    const qint64 done = (now.toMSecsSinceEpoch() - programme.start.toMSecsSinceEpoch()) / 1000;
    return std::clamp(double(done) / double(total), 0.0, 1.0);
}

QString programmeTooltip(const EpgProgramme &programme)
{
    if (programme.desc && !programme.desc->isEmpty())
        return programme.title + QStringLiteral("\n\n") + *programme.desc;
    return programme.title;
}

QString rulerTime(const QDateTime &tick)
{
    return twoDigits(tick.time().hour()) + QLatin1Char(':') + twoDigits(tick.time().minute());
}

QString rulerDate(const QDate &date)
{
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

QList<RulerTick> rulerTicks(const QDateTime &gridStart)
{
    QList<RulerTick> ticks;
    // A default QDate is invalid and differs from any real date, so the first tick gets its date.
    QDate lastDate;
    for (int m = 0; m <= kWindowMinutes; m += kTickMinutes) {
        const QDateTime tick = gridStart.addSecs(qint64(m) * 60);
        const bool newDate = tick.date() != lastDate;
        lastDate = tick.date();
        ticks.append({rulerTime(tick), newDate ? rulerDate(tick.date()) : QString()});
    }
    return ticks;
}

QString emptyGuideText(const std::optional<QString> &failure)
{
    if (failure)
        return QStringLiteral("Guide could not be loaded: ") + *failure;
    return QStringLiteral("No EPG available for this provider.\nXMLTV feed was empty or unreachable.");
}

QString countText(qsizetype visible, qsizetype total)
{
    return QStringLiteral("%1 / %2").arg(visible).arg(total);
}

std::optional<QString> ratingPill(const EpgProgramme &programme)
{
    if (!programme.rating)
        return std::nullopt;
    const QString trimmed = programme.rating->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

}  // namespace velmora::guide
