/*
 * Loads the film list, the series list and one series' seasons from Xtream, Emby, Jellyfin and
 * Plex sources, and offers each load as a provider. A list load takes its calls and readers from a
 * recipe, so films and series share one path from source kind to records. Xtream sends a list as
 * one body that is mapped in the background; the media servers are read page by page and parsed on
 * a worker. The list providers wrap their load to publish progress under a load number, and the
 * series provider ties its requests to a cancel token.
 */
#include "data/catalogue/catalogue_loader.h"

#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/page_reading.h"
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

// Keeps the default HTTP options and changes just the body cap. Series details go through here
// too, so they share the cap of the lists.
XtreamApi apiOf(const IptvProvider &source)
{
    HttpOptions options = XtreamApi::defaultHttpOptions();
    options.maxBodyBytes = kMaxXtreamListBytes;
    return XtreamApi(XtreamCredentials::forSource(source), std::move(options));
}

// Has to run before the source's kind is read, which would dereference a null pointer. The callers
// are coroutines, so the error reaches whoever awaits the load.
void requireSource(const IptvProviderPtr &source)
{
    if (!source)
        throw ProgrammingError(QStringLiteral("No source to load the catalogue of"));
}

// Plex sections of one type, in the server's order: their keys.
QCoro::Task<QList<QString>> plexSectionKeys(const PlexClient &client, QString sectionType)
{
    // The client is a reference, so the caller's client has to outlive this task; loadPlexList
    // keeps it in its own frame while it awaits.
    const QList<PlexItem> sections = co_await client.sections();
    QList<QString> keys;
    for (const PlexItem &section : sections) {
        if (jsonValueAsText(section.value(QLatin1String("type"))) == sectionType)
            keys.append(jsonValueAsText(section.value(QLatin1String("key"))));
    }
    co_return keys;
}

// Reads the episodes of all seasons in one paged walk and leaves the grouping to bySeason, which
// goes by the season number each episode carries. A series without episodes gives a detail without
// seasons.
QCoro::Task<SeriesDetail> embySeriesDetail(SeriesDetailKey key, std::optional<CancelToken> cancel)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(*key.provider);
    const QString seriesId = key.series.nativeId;
    const QString what = QStringLiteral("the episodes of ") + seriesId;
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure has to live as long as a page is being fetched. Capturing by value keeps it
    // independent of this function's locals.
    auto fetch = [client, seriesId, cancel, what](qsizetype start) -> QCoro::Task<paging::ListPage<Episode>> {
        QByteArray body = co_await client.episodesReply(seriesId, start, cancel);
        co_return co_await readPageOnWorker(std::move(body), server_records::embyEpisodesPage, "emby episodes", what,
                                            WrongShape::fails);
    };
    // The task is made before the await: GCC 12 destroys the arguments of an awaited call twice.
    QCoro::Task<QList<Episode>> reading = paging::readPages(paging::PagedList<Episode>(what), std::move(fetch));
    co_return SeriesDetail::bySeason(co_await std::move(reading));
}

// The children of a Plex show or season, page after page, read by read.
template <typename Record, typename Read>
QCoro::Task<QList<Record>> plexChildren(PlexClient client, QString key, Read read, const char *job,
                                        typename paging::PagedList<Record>::KeyOf keyOf,
                                        std::optional<CancelToken> cancel)
{
    const QString what = QStringLiteral("the children of ") + key;
    // The same walk serves both levels: seasons under a series' key, episodes under a season's
    // key. A page of the wrong shape fails the walk, so a detail never lacks episodes without
    // notice.
    auto fetch = [client, key, read, job, what, cancel](qsizetype start) -> QCoro::Task<paging::ListPage<Record>> {
        QByteArray body = co_await client.childrenReply(key, start, cancel);
        co_return co_await readPageOnWorker(std::move(body), read, job, what, WrongShape::fails);
    };
    // The task gets a name before it is awaited for the reason given in embySeriesDetail.
    QCoro::Task<QList<Record>> reading = paging::readPages(paging::PagedList<Record>(what, std::move(keyOf)), std::move(fetch));
    co_return co_await std::move(reading);
}

// Walks the seasons first and then the episodes of each season, one after another. A series with
// ten keyed seasons therefore takes eleven walks, each of one or more requests, and a failure in
// any of them fails the whole detail.
QCoro::Task<SeriesDetail> plexSeriesDetail(SeriesDetailKey key, std::optional<CancelToken> cancel)
{
    const PlexClient client = PlexClient::fromProvider(*key.provider);
    const auto seasonKey = [](const server_records::PlexSeason &season) { return season.ratingKey.value_or(QString()); };
    QCoro::Task<QList<server_records::PlexSeason>> readingSeasons = plexChildren<server_records::PlexSeason>(
        client, key.series.nativeId, server_records::plexSeasonsPage, "plex seasons", seasonKey, cancel);
    const QList<server_records::PlexSeason> seasons = co_await std::move(readingSeasons);
    SeriesDetail detail;
    for (const server_records::PlexSeason &season : seasons) {
        // A season without a key has no episodes to ask for, and so no entry.
        if (!season.ratingKey)
            continue;
        // The number is copied into the reader because it runs on a worker. It is the number of
        // the season the episodes were asked under.
        const auto read = [number = season.number](QByteArray body) {
            return server_records::plexEpisodesPage(std::move(body), number);
        };
        QCoro::Task<QList<Episode>> reading = plexChildren<Episode>(client, *season.ratingKey, read, "plex episodes",
                                                                    paging::nativeIdOf<Episode>, cancel);
        QList<Episode> episodes = co_await std::move(reading);
        // season() creates the entry it is asked for, so calling it for an empty list would leave
        // a season with nothing in it. Two Plex seasons with the same number end up in one entry.
        if (!episodes.isEmpty())
            detail.season(season.number).append(std::move(episodes));
    }
    // Sorting waits until all seasons are in, because a later season with a number already seen
    // appends to an earlier entry.
    detail.sortEpisodes();
    co_return detail;
}

// How one kind of list (films or series) is asked of each kind of source and read into records. The
// readers run on a worker: a library of tens of thousands of titles would freeze the window.
template <typename Record>
struct ListRecipe
{
    // The recipes below fill these fields by position, so a new or moved field has to be matched
    // in both of them.
    QString xtreamAction;
    // Gets the whole reply body and the source's id; there are no pages on this path.
    QCoro::Task<QList<Record>> (*xtreamMap)(QByteArray, QString);
    QCoro::Task<QByteArray> (EmbyJellyfinClient::*embyReply)(qsizetype startIndex) const;
    server_records::ListPage<Record> (*embyRead)(QByteArray, const server_records::EmbyListContext &);
    // Selects the sections by their type, while plexType is the item type asked for inside each
    // one; the two have to name the same kind of title.
    QString plexSection;
    int plexType;
    server_records::ListPage<Record> (*plexRead)(QByteArray, const server_records::PlexListContext &);
    // Goes into error texts: "film list" becomes 'the film list of "Home"' for a source named
    // Home. Lambdas and coroutines keep the bare pointer, so it has to be a string literal or live
    // as long.
    const char *list;
};

// After each page but the last: the count so far against the limit, and progress.
template <typename Record>
std::function<void(const paging::PagedList<Record> &)> pageCheck(const char *list, PageProgress progress)
{
    // The limit comes first, so a count past it is never reported as progress. The throw leaves
    // through readPages and ends the load. An empty progress function has to be skipped, as
    // calling one throws.
    return [list, progress = std::move(progress)](const paging::PagedList<Record> &read) {
        checkCatalogueCount(read.size(), list);
        if (progress)
            progress(read.size(), read.progressTotal());
    };
}

// The source is a reference that stays valid across the awaits because loadListOfKind holds the
// shared pointer in its frame until this task is done.
template <typename Record>
QCoro::Task<QList<Record>> loadEmbyList(const IptvProvider &source, ListRecipe<Record> recipe, PageProgress progress)
{
    const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(source);
    const server_records::EmbyListContext context{source.id, client.imageUrls()};
    const QString what = QStringLiteral("the %1 of \"%2\"").arg(QString::fromLatin1(recipe.list), source.name);
    auto fetch = [client, context, recipe, what](qsizetype start) -> QCoro::Task<paging::ListPage<Record>> {
        QByteArray body = co_await (client.*recipe.embyReply)(start);
        // The reader takes its own copies of the context and the recipe, since it runs on a
        // worker.
        const auto read = [context, recipe](QByteArray text) { return recipe.embyRead(std::move(text), context); };
        co_return co_await readPageOnWorker(std::move(body), read, "emby list", what);
    };
    QCoro::Task<QList<Record>> reading = paging::readPages(paging::PagedList<Record>(what), std::move(fetch),
                                                           paging::OnPageFailure::fail,
                                                           pageCheck<Record>(recipe.list, std::move(progress)));
    QList<Record> records = co_await std::move(reading);
    // The page check does not see the last page, so the finished list is counted once more.
    // Exactly 2,000,000 entries pass; one more is refused.
    checkCatalogueCount(records.size(), recipe.list);
    co_return records;
}

// Each section of the kind, page after page, one section after another.
template <typename Record>
QCoro::Task<QList<Record>> loadPlexList(const IptvProvider &source, ListRecipe<Record> recipe)
{
    const PlexClient client = PlexClient::fromProvider(source);
    const server_records::PlexListContext context{source.id, client.imageUrls()};
    const QList<QString> keys = co_await plexSectionKeys(client, recipe.plexSection);
    QList<Record> records;
    for (const QString &key : keys) {
        const QString what = QStringLiteral("section %1 of \"%2\"").arg(key, source.name);
        auto fetch = [client, context, recipe, key, what](qsizetype start) -> QCoro::Task<paging::ListPage<Record>> {
            QByteArray body = co_await client.sectionItemsReply(key, recipe.plexType, start);
            const auto read = [context, recipe](QByteArray text) { return recipe.plexRead(std::move(text), context); };
            co_return co_await readPageOnWorker(std::move(body), read, "plex list", what);
        };
        // The limit holds for the source, not for each section. With 1,500,000 records from
        // earlier sections, this one is stopped at the first checked page that takes it past
        // 500,000.
        const qsizetype before = records.size();
        const char *list = recipe.list;
        QCoro::Task<QList<Record>> reading = paging::readPages(
            paging::PagedList<Record>(what), std::move(fetch), paging::OnPageFailure::fail,
            std::function<void(const paging::PagedList<Record> &)>(
                [before, list](const paging::PagedList<Record> &read) { checkCatalogueCount(before + read.size(), list); }));
        records += co_await std::move(reading);
        // Covers the last page of the section, and sections that came in a single page, before the
        // next section is asked for.
        checkCatalogueCount(records.size(), recipe.list);
    }
    co_return records;
}

// Takes the pointer by value to keep the record alive for the loaders that get a plain reference.
// Only the Emby and Jellyfin branch passes progress on; the others drop it.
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
    // An M3U source ends as an empty list, not as an error.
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
        // The source is copied, not moved, because the handler below still needs its name.
        co_return co_await loadListOfKind(source, recipe, std::move(progress));
    } catch (const CatalogueTooLarge &tooLarge) {
        // The mappings and page checks know just the list, so the source's name is added here.
        // Other errors pass through unchanged.
        throw ProgrammingError(tooLarge.messageFor(source->name));
    }
}

}  // namespace

QCoro::Task<QList<VodItem>> loadVodItems(IptvProviderPtr source, PageProgress progress)
{
    // The films' row of the recipe: sections of type "movie" are picked, then items of type 1 are
    // asked of them.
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
        // Xtream asks by the numeric seriesId, so 42 is sent as series_id=42, while the media
        // servers ask by nativeId. That is why SeriesDetailKey compares both.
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
    // Numbers start at 1 and tell a load from its successor for the same source. Each Record type
    // has a counter of its own, so a film load and a series load may share a number; their entries
    // are kept apart by list.
    static std::uint64_t loads = 0;
    const std::uint64_t load = ++loads;
    // A weak pointer, so a load that outlasts the notifier neither keeps it alive nor touches it.
    const std::weak_ptr<CatalogueProgressNotifier> progress = ref.notifier(catalogueProgressProvider);
    // Read before the source is moved into the loader. A null source gets an empty id here and is
    // refused by the loader.
    const QString id = source ? source->id : QString();
    PageProgress report = [ref, progress, list, id, load](qsizetype loaded, std::optional<qsizetype> total) {
        // A superseded load's pages are nobody's progress.
        if (!ref.mounted())
            return;
        if (const auto notifier = progress.lock())
            notifier->report(list, id, ListProgress{loaded, total}, load);
    };
    // Unlike report, this does not ask whether the ref is still mounted: a superseded load still
    // has to take its own entry away. If its successor has already reported, the entry carries the
    // newer number and stays.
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

// The loader goes in as a plain function pointer, which carries no default arguments, so
// loadReporting always hands it the progress function itself.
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
        // Registered before the load starts, so a disposal during the first request already
        // cancels it.
        ref.onDispose([superseded] { superseded.cancel(); });
        co_return co_await loadSeriesDetail(key, superseded);
    },
    {.name = "seriesDetailProvider"});

// These match the header's VELMORA_DECLARE_ELEMENTS lines by kind and type; a change to one set
// belongs in the other.
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<VodItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, QList<SeriesItem>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SeriesDetail);

}  // namespace velmora
