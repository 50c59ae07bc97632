/*
 * Formats times by hand, so the result does not follow the system's locale.
 */
#include "ui/widgets/clock_text.h"

namespace velmora {

QString clockText(const QDateTime &time)
{
    const QTime t = time.toLocalTime().time();
    // Hours 0 and 12 both leave 0 and read 12; 22 leaves 10, so 22:05 becomes 10:05 PM.
    const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString timeRangeText(const QDateTime &start, const QDateTime &stop)
{
    return clockText(start) + QStringLiteral(" – ") + clockText(stop);
}

}  // namespace velmora
