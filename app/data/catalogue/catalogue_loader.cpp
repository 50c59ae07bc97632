#include "data/catalogue/catalogue_loader.h"

#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/list_paging.h"
#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue_background.h"
#include "data/live/xtream_api.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/library_reply_form.h"
#include "data/servers/plex_client.h"
#include "platform/background.h"
#include "platform/errors.h"
#include "platform/json_values.h"
#include "platform/state/instantiate.h"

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

// Plex sections of one type, in the server's order: their keys.
QCoro::Task<QList<QString>> plexSectionKeys(const PlexClient &client, QString sectionType)
{
    const QList<PlexItem> sections = co_await client.sections();
    QList<QString> keys;
    for (const PlexItem &section : sections) {
        if (jsonValueAsText(section.value(QLatin1String("type"))) == sectionType)
            keys.append(jsonValueAsText(section.value(QLatin1String("key"))));
    }
    co_return keys;
}

QCoro::Task<SeriesDetail> embySeriesDetail(SeriesDetailKey key, std::optional<CancelToken> cancel)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*key.provider);
    QByteArray body = co_await client.episodesReply(key.series.nativeId, std::move(cancel));
    requireJsonObjectReply(body, QStringLiteral("the episodes of ") + key.series.nativeId);
    auto work = [body = std::move(body)]() mutable { return server_records::embySeriesDetail(std::move(body)); };
    co_return co_await runInBackground("emby episodes", std::move(work));
}

QCoro::Task<SeriesDetail> plexSeriesDetail(SeriesDetailKey key, std::optional<CancelToken> cancel)
{
    const PlexClient client = PlexClient::fromProvider(*key.provider);
    QByteArray seasonsBody = co_await client.childrenReply(key.series.nativeId, cancel);
    requireJsonObjectReply(seasonsBody, QStringLiteral("the seasons of ") + key.series.nativeId);
    auto readSeasons = [body = std::move(seasonsBody)]() mutable { return server_records::plexSeasons(std::move(body)); };
    const QList<server_records::PlexSeason> seasons = co_await runInBackground("plex seasons", std::move(readSeasons));
    SeriesDetail detail;
    for (const server_records::PlexSeason &season : seasons) {
        // A season without a key has no episodes to ask for, and so no entry.
        if (!season.ratingKey)
            continue;
        QByteArray body = co_await client.childrenReply(*season.ratingKey, cancel);
        requireJsonObjectReply(body, QStringLiteral("the episodes of ") + *season.ratingKey);
        auto readEpisodes = [body = std::move(body), number = season.number]() mutable {
            return server_records::plexEpisodes(std::move(body), number);
        };
        QList<Episode> episodes = co_await runInBackground("plex episodes", std::move(readEpisodes));
        if (!episodes.isEmpty())
            detail.season(season.number).append(std::move(episodes));
    }
    detail.sortEpisodes();
    co_return detail;
}

// How one kind of list (films or series) is asked of each kind of source and read into records. The
// readers run on a worker: a library of tens of thousands of titles would freeze the window.
template <typename Record>
struct ListRecipe
{
    QString xtreamAction;
    QCoro::Task<QList<Record>> (*xtreamMap)(QByteArray, QString);
    QCoro::Task<QByteArray> (EmbyJellyfinClient::*embyReply)(qsizetype startIndex) const;
    server_records::ListPage<Record> (*embyRead)(QByteArray, const server_records::EmbyListContext &);
    QString plexSection;
    int plexType;
    server_records::ListPage<Record> (*plexRead)(QByteArray, const server_records::PlexListContext &);
    const char *list;
};

// One reply of a list read on a worker. A reply of another form than a JSON object, or one without the
// list, fails in the words of kNotALibraryList; what it was goes to the log under `what`.
template <typename Record, typename Context>
QCoro::Task<server_records::ListPage<Record>> readPage(
    QByteArray body, Context context, server_records::ListPage<Record> (*read)(QByteArray, const Context &),
    const char *job, QString what)
{
    requireJsonObjectReply(body, what);
    // A named task: GCC 12 destroys the captures of a lambda made inside a co_await expression twice.
    auto work = [body = std::move(body), context = std::move(context), read]() mutable {
        return read(std::move(body), context);
    };
    try {
        co_return co_await runInBackground(job, std::move(work));
    } catch (const CatalogueTooLarge &) {
        throw;
    } catch (const ProgrammingError &shape) {
        failNotALibraryList(what, shape.message());
    }
}

template <typename Record>
QCoro::Task<QList<Record>> loadEmbyList(const IptvProvider &source, ListRecipe<Record> recipe, PageProgress progress)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(source);
    const server_records::EmbyListContext context{source.id, client.imageUrls()};
    const QString what = QStringLiteral("the %1 of \"%2\"").arg(QString::fromLatin1(recipe.list), source.name);
    PagedList<Record> list(recipe.list, EmbyJellyfinClient::kListPageSize);
    for (;;) {
        QByteArray body = co_await (client.*recipe.embyReply)(list.size());
        if (!list.take(co_await readPage(std::move(body), context, recipe.embyRead, "emby list", what)))
            break;
        if (progress)
            progress(list.size(), list.total());
    }
    co_return std::move(list).whole(source.name);
}

// Plex sends a section whole unless it caps its replies; a reply that holds part of it says how much the
// whole holds, and the rest is asked for from where it ended.
template <typename Record>
QCoro::Task<QList<Record>> loadPlexList(const IptvProvider &source, ListRecipe<Record> recipe)
{
    const PlexClient client = PlexClient::fromProvider(source);
    const server_records::PlexListContext context{source.id, client.imageUrls()};
    const QList<QString> keys = co_await plexSectionKeys(client, recipe.plexSection);
    QList<Record> records;
    for (const QString &key : keys) {
        const QString what = QStringLiteral("section %1 of \"%2\"").arg(key, source.name);
        PagedList<Record> section(recipe.list, 0);
        std::optional<qsizetype> start;
        for (;;) {
            QByteArray body = co_await client.sectionItemsReply(key, recipe.plexType, start);
            if (!section.take(co_await readPage(std::move(body), context, recipe.plexRead, "plex list", what)))
                break;
            start = section.size();
        }
        records += std::move(section).whole(source.name);
        checkCatalogueCount(records.size(), recipe.list);
    }
    co_return records;
}

template <typename Record>
QCoro::Task<QList<Record>> loadListOfKind(IptvProviderPtr source, ListRecipe<Record> recipe, PageProgress progress)
{
    switch (source->kind) {
    case ProviderKind::xtream: {
        const XtreamApi api = apiOf(*source);
        QByteArray body = co_await api.replyBody(recipe.xtreamAction);
        co_return co_await recipe.xtreamMap(std::move(body), source->id);
    }
    case ProviderKind::emby:
    case ProviderKind::jellyfin:
        co_return co_await loadEmbyList(*source, recipe, std::move(progress));
    case ProviderKind::plex:
        co_return co_await loadPlexList(*source, recipe);
    case ProviderKind::m3u:
        break;
    }
    co_return QList<Record>{};
}

template <typename Record>
QCoro::Task<QList<Record>> loadList(IptvProviderPtr source, ListRecipe<Record> recipe, PageProgress progress)
{
    requireSource(source);
    try {
        co_return co_await loadListOfKind(source, recipe, std::move(progress));
    } catch (const CatalogueTooLarge &tooLarge) {
        throw ProgrammingError(tooLarge.messageFor(source->name));
    }
}

}  // namespace

QCoro::Task<QList<VodItem>> loadVodItems(IptvProviderPtr source, PageProgress progress)
{
    const ListRecipe<VodItem> films{QStringLiteral("get_vod_streams"), xtream::vodItemsInBackground,
                                    &EmbyJellyfinClient::moviesReply, server_records::embyFilmsPage,
                                    kPlexMovieSection,                kPlexMovieType,
                                    server_records::plexFilmsPage,    "film list"};
    co_return co_await loadList(std::move(source), films, std::move(progress));
}

QCoro::Task<QList<SeriesItem>> loadSeriesList(IptvProviderPtr source, PageProgress progress)
{
    const ListRecipe<SeriesItem> series{QStringLiteral("get_series"), xtream::seriesItemsInBackground,
                                        &EmbyJellyfinClient::seriesReply, server_records::embySeriesPage,
                                        kPlexShowSection,                 kPlexShowType,
                                        server_records::plexSeriesPage,   "series list"};
    co_return co_await loadList(std::move(source), series, std::move(progress));
}

QCoro::Task<SeriesDetail> loadSeriesDetail(SeriesDetailKey key, std::optional<CancelToken> cancel)
{
    requireSource(key.provider);
    switch (key.provider->kind) {
    case ProviderKind::xtream: {
        const XtreamApi api = apiOf(*key.provider);
        const QList<std::pair<QString, QString>> query{
            {QStringLiteral("series_id"), QString::number(key.series.seriesId)}};
        QByteArray body = co_await api.replyBody(QStringLiteral("get_series_info"), query, std::move(cancel));
        co_return co_await xtream::seriesDetailInBackground(std::move(body));
    }
    case ProviderKind::emby:
    case ProviderKind::jellyfin:
        co_return co_await embySeriesDetail(std::move(key), std::move(cancel));
    case ProviderKind::plex:
        co_return co_await plexSeriesDetail(std::move(key), std::move(cancel));
    case ProviderKind::m3u:
        break;
    }
    co_return SeriesDetail{};
}

namespace {

// A list load that tells catalogueProgressProvider how far its pages have come, and takes its entry away
// when it ends, however it ends.
template <typename Record>
QCoro::Task<QList<Record>> loadReporting(Ref ref, IptvProviderPtr source, CatalogueList list,
                                         QCoro::Task<QList<Record>> (*loader)(IptvProviderPtr, PageProgress))
{
    static std::uint64_t loads = 0;
    const std::uint64_t load = ++loads;
    const std::weak_ptr<CatalogueProgressNotifier> progress = ref.notifier(catalogueProgressProvider);
    const QString id = source ? source->id : QString();
    PageProgress report = [ref, progress, list, id, load](qsizetype loaded, std::optional<qsizetype> total) {
        // A superseded load's pages are nobody's progress.
        if (!ref.mounted())
            return;
        if (const auto notifier = progress.lock())
            notifier->report(list, id, ListProgress{loaded, total}, load);
    };
    const auto finish = [&] {
        if (const auto notifier = progress.lock())
            notifier->finish(list, id, load);
    };
    try {
        QList<Record> records = co_await loader(std::move(source), std::move(report));
        finish();
        co_return records;
    } catch (...) {
        finish();
        throw;
    }
}

}  // namespace

const FutureProviderFamily<IptvProviderPtr, QList<VodItem>> vodItemsProvider(
    [](Ref ref, IptvProviderPtr source) -> QCoro::Task<QList<VodItem>> {
        co_return co_await loadReporting(ref, std::move(source), CatalogueList::films, &loadVodItems);
    },
    {.name = "vodItemsProvider"});

const FutureProviderFamily<IptvProviderPtr, QList<SeriesItem>> seriesListProvider(
    [](Ref ref, IptvProviderPtr source) -> QCoro::Task<QList<SeriesItem>> {
        co_return co_await loadReporting(ref, std::move(source), CatalogueList::series, &loadSeriesList);
    },
    {.name = "seriesListProvider"});

const FutureProviderFamily<SeriesDetailKey, SeriesDetail> seriesDetailProvider(
    [](Ref ref, SeriesDetailKey key) -> QCoro::Task<SeriesDetail> {
        // Nobody waits for a superseded or disposed build: its requests end with it, else a series still
        // loading when the container goes would hold its requests to the end of the process.
        const CancelToken superseded;
        ref.onDispose([superseded] { superseded.cancel(); });
        co_return co_await loadSeriesDetail(key, superseded);
    },
    {.name = "seriesDetailProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<VodItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<SeriesItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SeriesDetail);

}  // namespace velmora
