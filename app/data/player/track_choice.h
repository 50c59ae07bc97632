#pragma once

// The automatic audio and subtitle choice on each new track list: the channel's remembered languages win
// over the preferences; a language matches a track whose tag starts with it ("en" picks "eng" and
// "en-US"); the subtitle language "off" turns subtitles off every time.

#include "data/player/channel_track_override.h"
#include "platform/media/media_track.h"

#include <optional>

namespace velmora {

struct TrackChoice
{
    std::optional<QString> audioId;     // a track id to select, or none to leave it
    std::optional<QString> subtitleId;  // as above; "no" for off

    bool operator==(const TrackChoice &) const = default;
};

[[nodiscard]] TrackChoice chooseTracks(const MediaTracks &tracks, const CurrentTracks &current,
                                       const QString &audioPref, const QString &subtitlePref,
                                       const std::optional<ChannelTrackOverride> &override);

}  // namespace velmora
