#pragma once

// What kind of item a channel is, decided by its id alone: films and episodes play on demand (resume,
// saving, chapters); everything else, catch-up programmes included, plays as live. The full player, the
// mini player and the tiles all ask here.

#include "data/broker/stream_lease.h"
#include "data/channel.h"
#include "data/player/tracked_player_profile.h"

namespace velmora {

enum class ItemKind { live, filmOrEpisode };

[[nodiscard]] ItemKind itemKindOf(const Channel &channel);
[[nodiscard]] inline bool isLiveItem(const Channel &channel) { return itemKindOf(channel) == ItemKind::live; }
// Only episodes have a next one to prefetch.
[[nodiscard]] bool isEpisodeId(const QString &id);
[[nodiscard]] bool isFilmId(const QString &id);
// A catch-up programme: live by kind, but a recording with an end.
[[nodiscard]] bool isCatchupId(const QString &id);
// A film's trailer or extra: live by kind, but a clip with an end.
[[nodiscard]] bool isExtraId(const QString &id);
// A catch-up id's programme start ("<channel id>:ts:<epoch ms>"); none for any other id.
[[nodiscard]] std::optional<qint64> catchupStartMs(const QString &id);
// A saved catch-up programme played from its file: "rec:<recording id>". Live by kind, with an end.
[[nodiscard]] bool isRecordingId(const QString &id);
[[nodiscard]] QString recordingChannelId(const QString &recordingId);
// The recording id of a "rec:" channel id; none for any other id.
[[nodiscard]] std::optional<QString> recordingIdOf(const QString &channelId);


// The item in a sentence's words: "this channel", "this programme", "this film", "this episode".
[[nodiscard]] QString itemWords(const Channel &channel);

// Whether the item plays as a live channel: no end, zapping, the LIVE badge. Catch-up programmes,
// recordings and extras are live by kind (profile, lease) but have a known length and play like a film.
[[nodiscard]] bool playsAsLive(const Channel &channel);

// The registry profile and the lease kind of the full player.
[[nodiscard]] TrackedPlayerProfile playerProfileFor(ItemKind kind);
[[nodiscard]] StreamKind streamKindFor(ItemKind kind);

}  // namespace velmora
