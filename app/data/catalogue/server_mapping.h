#pragma once

// Emby, Jellyfin and Plex items as catalogue records for the small lists (resume items, collections, similar
// titles). Their replies go through the same readers as whole lists (server_records.h), from the reply's own
// bytes, so every value keeps its text form ("6.0" stays "6.0"); a client made from the provider is passed
// in, one per load.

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

// Every item of the reply as a record of that kind; empty for an empty reply or one that cannot be read.
[[nodiscard]] QList<VodItem> embyFilmsOf(const IptvProvider &provider, const EmbyJellyfinClient &client,
                                         QByteArray body);
[[nodiscard]] QList<SeriesItem> embySeriesOf(const IptvProvider &provider, const EmbyJellyfinClient &client,
                                             QByteArray body);
[[nodiscard]] QList<VodItem> plexFilmsOf(const IptvProvider &provider, const PlexClient &client, QByteArray body);
[[nodiscard]] QList<SeriesItem> plexSeriesOf(const IptvProvider &provider, const PlexClient &client, QByteArray body);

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
