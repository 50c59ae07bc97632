#include "data/player/resume_rules.h"

namespace velmora {

namespace {

constexpr qint64 kMinimumResumeSeconds = 30;
constexpr qint64 kResumeEndMarginSeconds = 60;
constexpr qint64 kMinimumSaveSeconds = 5;
constexpr qint64 kFinishedMarginSeconds = 30;

}  // namespace

qint64 wholeSeconds(std::chrono::milliseconds time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time).count();
}

std::optional<std::chrono::seconds> resumePoint(const std::optional<PlaybackPosition> &stored)
{
    if (!stored || stored->positionSeconds < kMinimumResumeSeconds)
        return std::nullopt;
    const qint64 d = stored->durationSeconds;
    if (d != 0 && stored->positionSeconds >= d - kResumeEndMarginSeconds)
        return std::nullopt;
    return std::chrono::seconds(stored->positionSeconds);
}

SaveStep saveStepFor(std::chrono::milliseconds position, std::chrono::milliseconds duration)
{
    const qint64 p = wholeSeconds(position);
    const qint64 d = wholeSeconds(duration);
    if (p < kMinimumSaveSeconds)
        return SaveStep::nothing;
    if (d >= 1 && p >= d - kFinishedMarginSeconds)
        return SaveStep::clear;
    return SaveStep::save;
}

bool endedEarly(std::chrono::milliseconds position, std::chrono::milliseconds duration)
{
    const qint64 d = wholeSeconds(duration);
    return d >= 1 && wholeSeconds(position) < d - kFinishedMarginSeconds;
}

}  // namespace velmora
