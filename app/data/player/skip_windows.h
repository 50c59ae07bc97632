#pragma once

// When the player offers to skip an intro or the credits, and the UP NEXT card's countdown. Plain
// functions of the chapters, the position and the duration (whole milliseconds), so every window is
// tested without a page.

#include "data/player/player_outside_areas.h"

#include <QList>

#include <optional>

namespace velmora {

// The intro window applies up to this position, inclusive.
inline constexpr qint64 kIntroWindowEndMs = 600'000;
// The credits window opens this long before the end.
inline constexpr qint64 kCreditsWindowMs = 480'000;
// Both windows close this long before their chapter ends.
inline constexpr qint64 kWindowCloseMs = 1000;
// The ring is full from this many seconds upwards.
inline constexpr int kUpNextRingSeconds = 30;

// The end of the intro chapter the position is in ("intro" or "opening" in its name), when the skip
// applies; a last chapter never opens a window.
[[nodiscard]] std::optional<qint64> activeIntroEndMs(const QList<Chapter> &chapters, qint64 positionMs);
// The end of the credits chapter ("credit", "outro" or "end card") the position is in, within the last
// eight minutes; a last chapter ends with the item.
[[nodiscard]] std::optional<qint64> activeCreditsEndMs(const QList<Chapter> &chapters, qint64 positionMs,
                                                       qint64 durationMs);

// The card's countdown in whole seconds (0 to 99, rounded up) for the time left in the credits.
[[nodiscard]] int upNextSeconds(qint64 remainingMs);
// How far the ring is filled (0 to 1) for a countdown.
[[nodiscard]] double upNextRingFill(int seconds);
// Whether the next episode starts by itself now: the credits' end is 1000 ms away or nearer, or the
// item ended.
[[nodiscard]] bool upNextAutoPlayDue(qint64 creditsEndMs, qint64 positionMs, bool ended);

}  // namespace velmora
