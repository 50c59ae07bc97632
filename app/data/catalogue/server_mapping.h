#pragma once

// Emby, Jellyfin and Plex items as catalogue records, one item at a time, as the small lists (resume items,
// similar titles) hand them over as objects. Each goes through the same readers as whole lists
// (server_records.h), so there is one mapping; a client made from the provider is passed in, one per load.

#include "data/catalogue/catalogue_records.h"
#include "data/servers/emby_items.h"
#include "data/servers/plex_client.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

class EmbyJellyfinClient;

namespace server_mapping {

[[nodiscard]] VodItem embyToVod(const IptvProvider &provider, const EmbyJellyfinClient &client, const EmbyItem &item);
[[nodiscard]] SeriesItem embyToSeries(const IptvProvider &provider, const EmbyJellyfinClient &client,
                                      const EmbyItem &item);
[[nodiscard]] VodItem plexToVod(const IptvProvider &provider, const PlexClient &client, const PlexItem &item);
[[nodiscard]] SeriesItem plexToSeries(const IptvProvider &provider, const PlexClient &client, const PlexItem &item);

// Actors only, at most kCastLimit.
[[nodiscard]] QList<CastMember> embyCast(const EmbyJellyfinClient &client, const QJsonValue &people);
[[nodiscard]] QList<QString> embyStudios(const QJsonValue &studios);
// Epoch milliseconds of an ISO-8601 date and time (floored before 1970); none for anything else.
[[nodiscard]] std::optional<qint64> embyDate(const QJsonValue &value);
[[nodiscard]] QList<CastMember> plexCast(const PlexClient &client, const QJsonValue &roles);
[[nodiscard]] QList<QString> plexTags(const QJsonValue &tags);

// The episodes of one Emby/Jellyfin series, and of one Plex season, by the series' rules. Throws
// ProgrammingError when a season or episode number is present but no number.
void addEmbyEpisode(SeriesDetail &detail, const EmbyItem &item);
void addPlexEpisode(SeriesDetail &detail, int season, const PlexItem &item);
[[nodiscard]] int plexSeasonNumber(const PlexItem &season);

}  // namespace server_mapping

}  // namespace velmora
