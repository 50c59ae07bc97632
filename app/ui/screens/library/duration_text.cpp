/*
 * Turns milliseconds into short texts of hours and minutes.
 */
#include "ui/screens/library/duration_text.h"

#include <cmath>

namespace velmora {

QString formatRuntime(std::optional<qint64> durationMs)
{
    if (!durationMs || *durationMs <= 0)
        return {};
    // Rounded before the split, so 3,570,000 ms (59.5 minutes) becomes 60 and reads "1h 0m", not
    // "60m". Under half a minute reads "0m".
    const qint64 minutes = std::llround(double(*durationMs) / 60000.0);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QString::number(rest) + QLatin1Char('m');
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString formatRemaining(std::optional<qint64> positionMs, std::optional<qint64> durationMs)
{
    if (!positionMs || !durationMs || *durationMs <= 0 || *durationMs - *positionMs <= 0)
        return {};
    return formatRuntime(*durationMs - *positionMs) + QStringLiteral(" left");
}

}  // namespace velmora
