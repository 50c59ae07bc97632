#pragma once

// Which stream URL plays a film or an episode, by the kind of its source, and the channel of an episode.

#include "data/catalogue/catalogue_records.h"
#include "data/sources/iptv_provider.h"

#include <QString>

namespace velmora {

// Xtream: the account's movie or series stream (throws ProgrammingError without server, user name or
// password); Emby and Jellyfin: the client's stream URL; Plex: its HLS URL; M3U: "".
[[nodiscard]] QString vodUrl(const IptvProvider &provider, const VodItem &item);
[[nodiscard]] QString episodeUrl(const IptvProvider &provider, const Episode &episode);

// "<series title> · S<season>E<number> · <episode title>", played from episodeUrl, with the series as its key.
[[nodiscard]] Channel episodeChannel(const IptvProvider &provider, const SeriesItem &series, const Episode &episode);

}  // namespace velmora
