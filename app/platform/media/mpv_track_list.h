#pragma once

// Reading mpv's "track-list" node into our track lists (internal to the media engine).

#include "platform/media/media_track.h"

#include <mpv/client.h>

namespace velmora::media_detail {

[[nodiscard]] MediaTracks tracksFromNode(const mpv_node &trackList);

// The entry of list whose id is id; a bare entry with that id when the list has none.
[[nodiscard]] MediaTrack trackById(const QList<MediaTrack> &list, const QString &id);

}  // namespace velmora::media_detail
