#include "data/catalogue/server_mapping.h"

#include "data/catalogue/server_records.h"
#include "data/servers/emby_jellyfin_client.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmora::server_mapping {

namespace {

// One item as the reply it came in, so that a single item is read by the same reader as a whole list.
QByteArray itemsReply(const QJsonObject &item)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("Items"), QJsonArray{item}}}).toJson(QJsonDocument::Compact);
}

QByteArray metadataReply(const QJsonObject &item)
{
    const QJsonObject container{{QStringLiteral("Metadata"), QJsonArray{item}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("MediaContainer"), container}}).toJson(QJsonDocument::Compact);
}

server_records::EmbyListContext embyContext(const QString &providerId, const EmbyJellyfinClient &client)
{
    return {providerId, client.imageUrls()};
}

server_records::PlexListContext plexContext(const QString &providerId, const PlexClient &client)
{
    return {providerId, client.imageUrls()};
}

VodItem embyFilm(const QJsonObject &item, const server_records::EmbyListContext &context)
{
    return server_records::embyFilms(itemsReply(item), context).first();
}

VodItem plexFilm(const QJsonObject &item, const server_records::PlexListContext &context)
{
    return server_records::plexFilms(metadataReply(item), context).first();
}

}  // namespace

VodItem embyToVod(const IptvProvider &provider, const EmbyJellyfinClient &client, const EmbyItem &item)
{
    return embyFilm(item, embyContext(provider.id, client));
}

SeriesItem embyToSeries(const IptvProvider &provider, const EmbyJellyfinClient &client, const EmbyItem &item)
{
    return server_records::embySeries(itemsReply(item), embyContext(provider.id, client)).first();
}

VodItem plexToVod(const IptvProvider &provider, const PlexClient &client, const PlexItem &item)
{
    return plexFilm(item, plexContext(provider.id, client));
}

SeriesItem plexToSeries(const IptvProvider &provider, const PlexClient &client, const PlexItem &item)
{
    return server_records::plexSeries(metadataReply(item), plexContext(provider.id, client)).first();
}

QList<CastMember> embyCast(const EmbyJellyfinClient &client, const QJsonValue &people)
{
    return embyFilm(QJsonObject{{QStringLiteral("People"), people}}, embyContext({}, client)).cast;
}

QList<QString> embyStudios(const QJsonValue &studios)
{
    return embyFilm(QJsonObject{{QStringLiteral("Studios"), studios}}, {}).studios;
}

std::optional<qint64> embyDate(const QJsonValue &value)
{
    return value.isString() ? server_records::embyDate(value.toString()) : std::nullopt;
}

QList<CastMember> plexCast(const PlexClient &client, const QJsonValue &roles)
{
    return plexFilm(QJsonObject{{QStringLiteral("Role"), roles}}, plexContext({}, client)).cast;
}

QList<QString> plexTags(const QJsonValue &tags)
{
    return plexFilm(QJsonObject{{QStringLiteral("Genre"), tags}}, {}).genres;
}

void addEmbyEpisode(SeriesDetail &detail, const EmbyItem &item)
{
    const SeriesDetail one = server_records::embySeriesDetail(itemsReply(item));
    for (const auto &[season, episodes] : one.seasons())
        detail.season(season).append(episodes);
}

int plexSeasonNumber(const PlexItem &season)
{
    return server_records::plexSeasons(metadataReply(season)).first().number;
}

void addPlexEpisode(SeriesDetail &detail, int season, const PlexItem &item)
{
    detail.season(season).append(server_records::plexEpisodes(metadataReply(item), season));
}

}  // namespace velmora::server_mapping
