#include "data/catalogue/server_mapping.h"

#include "data/catalogue/server_records.h"
#include "data/servers/emby_jellyfin_client.h"
#include "platform/errors.h"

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

// A supplementary list that cannot be read is no list.
template <typename Record, typename Read>
QList<Record> recordsOrNone(QByteArray body, Read &&read)
{
    if (body.isEmpty())
        return {};
    try {
        return read(std::move(body));
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    return {};
}

}  // namespace

QList<VodItem> embyFilmsOf(const IptvProvider &provider, const EmbyJellyfinClient &client, QByteArray body)
{
    return recordsOrNone<VodItem>(std::move(body), [&](QByteArray text) {
        return server_records::embyFilms(std::move(text), embyContext(provider.id, client));
    });
}

QList<SeriesItem> embySeriesOf(const IptvProvider &provider, const EmbyJellyfinClient &client, QByteArray body)
{
    return recordsOrNone<SeriesItem>(std::move(body), [&](QByteArray text) {
        return server_records::embySeries(std::move(text), embyContext(provider.id, client));
    });
}

QList<VodItem> plexFilmsOf(const IptvProvider &provider, const PlexClient &client, QByteArray body)
{
    return recordsOrNone<VodItem>(std::move(body), [&](QByteArray text) {
        return server_records::plexFilms(std::move(text), plexContext(provider.id, client));
    });
}

QList<SeriesItem> plexSeriesOf(const IptvProvider &provider, const PlexClient &client, QByteArray body)
{
    return recordsOrNone<SeriesItem>(std::move(body), [&](QByteArray text) {
        return server_records::plexSeries(std::move(text), plexContext(provider.id, client));
    });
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
