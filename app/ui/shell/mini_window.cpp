/*
 * Works out the mini window's position and time text from plain values, with no widget or stored
 * state. Both position functions end within limits(), so a drag and a resize obey the same bounds.
 */
#include "ui/shell/mini_window.h"

#include <algorithm>

namespace velmora {

namespace {

QPoint limits(QSize area)
{
    // An area of 1280 x 720 gives (904, 452). In one too small for the window, max() holds the
    // limit at the margin, because std::clamp needs its low bound not above its high one.
    return {std::max(kMiniWindowMargin, area.width() - kMiniWindowSize.width() - kMiniWindowMargin),
            std::max(kMiniWindowMargin, area.height() - kMiniWindowSize.height() - kMiniWindowMargin)};
}

QPoint clampInto(QPoint position, QSize area)
{
    const QPoint limit = limits(area);
    return {std::clamp(position.x(), kMiniWindowMargin, limit.x()),
            std::clamp(position.y(), kMiniWindowMargin, limit.y())};
}

}  // namespace

QPoint miniWindowPosition(const std::optional<QPoint> &stored, QSize area)
{
    return stored ? clampInto(*stored, area) : limits(area);
}

QPoint dragMiniWindow(QPoint position, QPoint delta, QSize area)
{
    return clampInto(position + delta, area);
}

QString miniTimeText(std::chrono::milliseconds time)
{
    // Part seconds are dropped and negative times become 0; 3787000 ms is 3787 s, shown as
    // 1:03:07.
    const qint64 total = std::max<qint64>(0, time.count() / 1000);
    const qint64 hours = total / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:").arg(hours) + minutesSeconds : minutesSeconds;
}

}  // namespace velmora
