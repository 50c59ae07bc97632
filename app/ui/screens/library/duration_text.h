#pragma once

// Durations as the library pages write them: "45m", "1h 5m", "1h 12m left".

#include <QString>

#include <optional>

namespace velmora {

// "" for an absent, zero or negative duration; minutes rounded half away from zero.
[[nodiscard]] QString formatRuntime(std::optional<qint64> durationMs);
// What is left, followed by " left"; "" when either is absent or nothing is left.
[[nodiscard]] QString formatRemaining(std::optional<qint64> positionMs, std::optional<qint64> durationMs);

}  // namespace velmora
