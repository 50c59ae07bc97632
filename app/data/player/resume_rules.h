#pragma once

// When a film or episode resumes, saves its position or clears it. Engine times come in milliseconds;
// every rule counts whole seconds, truncated.

#include "data/playback/playback_position.h"

#include <chrono>
#include <optional>

namespace velmora {

[[nodiscard]] qint64 wholeSeconds(std::chrono::milliseconds time);

// Where to seek on the first positive duration: the stored position when it is 30 s or more and, with a
// stored duration, more than 60 s before its end.
[[nodiscard]] std::optional<std::chrono::seconds> resumePoint(const std::optional<PlaybackPosition> &stored);

enum class SaveStep { nothing, clear, save };

// Under 5 s nothing; within 30 s of a known end the item is finished and its entry cleared.
[[nodiscard]] SaveStep saveStepFor(std::chrono::milliseconds position, std::chrono::milliseconds duration);

// An end reached with a known length and short of where the item counts as finished: the stream broke off.
[[nodiscard]] bool endedEarly(std::chrono::milliseconds position, std::chrono::milliseconds duration);

}  // namespace velmora
