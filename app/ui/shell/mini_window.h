#pragma once

// Where the floating mini player sits: 360 x 252 with 16 px to every edge of its area, the bottom-right
// corner until it is dragged, and always clamped into the area so it stays reachable after a shrink.

#include <QPoint>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

namespace velmora {

inline constexpr QSize kMiniWindowSize{360, 252};
inline constexpr int kMiniWindowMargin = 16;

// The top-left corner in an area: the stored one (clamped) or the bottom-right corner.
[[nodiscard]] QPoint miniWindowPosition(const std::optional<QPoint> &stored, QSize area);
// The stored position after a drag by delta from position.
[[nodiscard]] QPoint dragMiniWindow(QPoint position, QPoint delta, QSize area);
// "03:07" under an hour, "1:03:07" from one.
[[nodiscard]] QString miniTimeText(std::chrono::milliseconds time);

}  // namespace velmora
