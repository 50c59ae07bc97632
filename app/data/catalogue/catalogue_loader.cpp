#include "data/catalogue/catalogue_loader.h"

#include "data/catalogue/server_mapping.h"
#include "data/catalogue/xtream_catalogue_background.h"
#include "data/live/xtream_api.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"
#include "platform/errors.h"
#include "platform/json_values.h"

namespace velmora {

namespace {

// Plex section types of the two lists, and the item types asked of a section.
const QString kPlexMovieSection = QStringLiteral("movie");
const QString kPlexShowSection = QStringLiteral("show");
constexpr int kPlexMovieType = 1;
constexpr int kPlexShowType = 2;

// The biggest panels' series lists run to hundreds of MB; anything past this is no catalogue.
constexpr qint64 kMaxXtreamListBytes = 600'000'000;

XtreamApi apiOf(const IptvProvider &source)
{
    HttpOptions options = XtreamApi::defaultHttpOptions();
    options.maxBodyBytes = kMaxXtreamListBytes;
    return XtreamApi(XtreamCredentials::forSource(source), std::move(options));
}

void requireSource(const IptvProviderPtr &source)
{
    if (!source)
        throw ProgrammingError(QStringLiteral("No source to load the catalogue of"));
}

// The items of every Plex section of one type, one section after another in the server's order.
QCoro::Task<QList<PlexItem>> plexSectionItems(PlexClient client, QString sectionType, int itemType)
{
    const QList<PlexItem> sections = co_await client.sections();
    QList<PlexItem> items;
    for (const PlexItem &section : sections) {
        if (jsonValueAsText(section.value(QLatin1String("type"))) != sectionType)
            continue;
        const QString key = jsonValueAsText(section.value(QLatin1String("key")));
        items += co_await client.sectionItems(key, itemType);
    }
    co_return items;
}

template <typename Record, typename Item, typename Client, typename Map>
QList<Record> mapAll(const QList<Item> &items, const IptvProvider &source, const Client &client, Map map)
{
    QList<Record> records;
    records.reserve(items.size());
    for (const Item &item : items)
        records.append(map(source, client, item));
    return records;
}

QCoro::Task<SeriesDetail> embySeriesDetail(SeriesDetailKey key)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*key.provider);
    const QList<EmbyItem> episodes = co_await client.episodes(key.series.nativeId);
    SeriesDetail detail;
    for (const EmbyItem &episode : episodes)
        server_mapping::addEmbyEpisode(detail, episode);
    detail.sortEpisodes();
    co_return detail;
}

QCoro::Task<SeriesDetail> plexSeriesDetail(SeriesDetailKey key)
{
    const PlexClient client = PlexClient::fromProvider(*key.provider);
    const QList<PlexItem> seasons = co_await client.children(key.series.nativeId);
    SeriesDetail detail;
    for (const PlexItem &season : seasons) {
        const int number = server_mapping::plexSeasonNumber(season);
        // A season without a key has no episodes to ask for, and so no entry.
        const QJsonValue ratingKey = season.value(QLatin1String("ratingKey"));
        if (ratingKey.isUndefined() || ratingKey.isNull())
            continue;
        const QList<PlexItem> episodes = co_await client.children(jsonValueAsText(ratingKey));
        for (const PlexItem &episode : episodes)
            server_mapping::addPlexEpisode(detail, number, episode);
    }
    detail.sortEpisodes();
    co_return detail;
}

// How one kind of list (films or series) is asked of each kind of source and mapped into records.
template <typename Record>
struct ListRecipe
{
    QString xtreamAction;
    QCoro::Task<QList<Record>> (*xtreamMap)(QByteArray, QString);
    QCoro::Task<QList<EmbyItem>> (EmbyJellyfinClient::*embyList)() const;
    Record (*embyMap)(const IptvProvider &, const EmbyJellyfinClient &, const EmbyItem &);
    QString plexSection;
    int plexType;
    Record (*plexMap)(const IptvProvider &, const PlexClient &, const PlexItem &);
};

template <typename Record>
QCoro::Task<QList<Record>> loadList(IptvProviderPtr source, ListRecipe<Record> recipe)
{
    requireSource(source);
    switch (source->kind) {
    case ProviderKind::xtream: {
        const XtreamApi api = apiOf(*source);
        QByteArray body = co_await api.replyBody(recipe.xtreamAction);
        co_return co_await recipe.xtreamMap(std::move(body), source->id);
    }
    case ProviderKind::emby:
    case ProviderKind::jellyfin: {
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*source);
        const QList<EmbyItem> items = co_await (client.*recipe.embyList)();
        co_return mapAll<Record>(items, *source, client, recipe.embyMap);
    }
    case ProviderKind::plex: {
        const PlexClient client = PlexClient::fromProvider(*source);
        const QList<PlexItem> items = co_await plexSectionItems(client, recipe.plexSection, recipe.plexType);
        co_return mapAll<Record>(items, *source, client, recipe.plexMap);
    }
    case ProviderKind::m3u:
        break;
    }
    co_return QList<Record>{};
}

}  // namespace

QCoro::Task<QList<VodItem>> loadVodItems(IptvProviderPtr source)
{
    const ListRecipe<VodItem> films{QStringLiteral("get_vod_streams"), xtream::vodItemsInBackground,
                                    &EmbyJellyfinClient::movies,     server_mapping::embyToVod,
                                    kPlexMovieSection,               kPlexMovieType,
                                    server_mapping::plexToVod};
    co_return co_await loadList(std::move(source), films);
}

QCoro::Task<QList<SeriesItem>> loadSeriesList(IptvProviderPtr source)
{
    const ListRecipe<SeriesItem> series{QStringLiteral("get_series"), xtream::seriesItemsInBackground,
                                        &EmbyJellyfinClient::series,  server_mapping::embyToSeries,
                                        kPlexShowSection,             kPlexShowType,
                                        server_mapping::plexToSeries};
    co_return co_await loadList(std::move(source), series);
}

QCoro::Task<SeriesDetail> loadSeriesDetail(SeriesDetailKey key)
{
    requireSource(key.provider);
    switch (key.provider->kind) {
    case ProviderKind::xtream: {
        const XtreamApi api = apiOf(*key.provider);
        const QList<std::pair<QString, QString>> query{
            {QStringLiteral("series_id"), QString::number(key.series.seriesId)}};
        QByteArray body = co_await api.replyBody(QStringLiteral("get_series_info"), query);
        co_return co_await xtream::seriesDetailInBackground(std::move(body));
    }
    case ProviderKind::emby:
    case ProviderKind::jellyfin:
        co_return co_await embySeriesDetail(std::move(key));
    case ProviderKind::plex:
        co_return co_await plexSeriesDetail(std::move(key));
    case ProviderKind::m3u:
        break;
    }
    co_return SeriesDetail{};
}

const FutureProviderFamily<IptvProviderPtr, QList<VodItem>> vodItemsProvider(
    [](Ref, IptvProviderPtr source) -> QCoro::Task<QList<VodItem>> { co_return co_await loadVodItems(source); },
    {.name = "vodItemsProvider"});

const FutureProviderFamily<IptvProviderPtr, QList<SeriesItem>> seriesListProvider(
    [](Ref, IptvProviderPtr source) -> QCoro::Task<QList<SeriesItem>> { co_return co_await loadSeriesList(source); },
    {.name = "seriesListProvider"});

const FutureProviderFamily<SeriesDetailKey, SeriesDetail> seriesDetailProvider(
    [](Ref, SeriesDetailKey key) -> QCoro::Task<SeriesDetail> { co_return co_await loadSeriesDetail(key); },
    {.name = "seriesDetailProvider"});

}  // namespace velmora
