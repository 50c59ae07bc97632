#include "data/library/library_lists.h"

#include "data/catalogue/catalogue_loader.h"
#include "data/live/channel_taxonomy.h"
#include "data/sources/providers_notifier.h"
#include "platform/failure_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

QString keyOfLowered(const QString &lowered, const std::optional<QString> &year)
{
    return lowered.trimmed() + u'|' + year.value_or(QString());
}

// libraryKey as views into the lowered title and the year, so testing a repeat makes no text (the two agree
// while years hold no "|", as every server's years do).
struct KeyView
{
    QStringView title;
    QStringView year;

    friend bool operator==(const KeyView &a, const KeyView &b) { return a.title == b.title && a.year == b.year; }
};

size_t qHash(const KeyView &key, size_t seed = 0)
{
    return qHashMulti(seed, key.title, key.year);
}

// isAdultContent of a title with its rating and genres, each hint asked on its own: ratings and genres
// repeat across a library, so their answers are remembered for the length of one merge.
class AdultTest
{
public:
    template<typename Item>
    bool operator()(const Item &item)
    {
        // Adult marks (XXX, AO) arrive as the age rating; the score is tested as before.
        for (const std::optional<QString> *rating : {&item.ageRating, &item.rating}) {
            if (*rating && remembered(m_ratings, **rating, [&] {
                    return isAdultContent(QString(), AdultContentHints{.rating = *rating});
                }))
                return true;
        }
        if (isAdultContent(item.title))
            return true;
        for (const QString &genre : item.genres) {
            if (remembered(m_genres, genre,
                           [&] { return isAdultContent(QString(), AdultContentHints{.genres = QStringList{genre}}); }))
                return true;
        }
        return false;
    }

private:
    template<typename Ask>
    static bool remembered(QHash<QString, bool> &answers, const QString &hint, Ask ask)
    {
        const auto it = answers.constFind(hint);
        if (it != answers.cend())
            return *it;
        const bool adult = ask();
        answers.insert(hint, adult);
        return adult;
    }

    QHash<QString, bool> m_ratings;
    QHash<QString, bool> m_genres;
};

// The collected entries are taken apart: the kept ones move into the result.
template<typename Item>
QList<LibraryEntry<Item>> mergeEntries(QList<LibraryEntry<Item>> collected)
{
    struct Kept
    {
        QString sortTitle;
        qsizetype index;
    };
    std::vector<Kept> kept;
    kept.reserve(size_t(collected.size()));  // never reallocated: the keys look into its titles
    QSet<KeyView> seen;
    seen.reserve(collected.size());
    AdultTest isAdult;
    for (qsizetype i = 0; i < collected.size(); ++i) {
        const Item &item = std::as_const(collected)[i].item;
        QString lower = item.title.toLower();
        const KeyView key{QStringView(lower).trimmed(), item.year ? QStringView(*item.year) : QStringView()};
        // An adult title claims no key: the same check as dropping it first, without testing repeats.
        if (seen.contains(key) || isAdult(item))
            continue;
        seen.insert(key);
        kept.push_back({std::move(lower), i});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) { return a.sortTitle < b.sortTitle; });
    QList<LibraryEntry<Item>> merged;
    merged.reserve(qsizetype(kept.size()));
    for (const Kept &k : kept)
        merged.append(std::move(collected[k.index]));
    return merged;
}

template<typename Item>
QList<LibraryEntry<Item>> newestOf(const QList<LibraryEntry<Item>> &library)
{
    std::vector<qsizetype> order(size_t(library.size()));
    for (qsizetype i = 0; i < library.size(); ++i)
        order[size_t(i)] = i;
    const auto added = [&](qsizetype i) { return library[i].item.addedAtMs.value_or(0); };
    const auto count = std::min<size_t>(order.size(), size_t(kRecentlyAddedLimit));
    // The index breaks ties, so equal times keep the library's order.
    std::partial_sort(order.begin(), order.begin() + qsizetype(count), order.end(), [&](qsizetype a, qsizetype b) {
        const qint64 ta = added(a);
        const qint64 tb = added(b);
        return ta != tb ? ta > tb : a < b;
    });
    QList<LibraryEntry<Item>> newest;
    newest.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        newest.append(library[order[i]]);
    return newest;
}

// The library's entries of the ids, by their times, newest first, at most limit.
template<typename Item>
QList<LibraryEntry<Item>> newestByTime(const QList<LibraryEntry<Item>> &library, const LibraryIndex &index,
                                       const QHash<QString, qint64> &times, int limit)
{
    std::vector<std::pair<qint64, qsizetype>> found;
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        const qsizetype at = entryIndex(library, index, it.key());
        if (at >= 0)
            found.emplace_back(*it, at);
    }
    // The library's order between equal times.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    QList<LibraryEntry<Item>> entries;
    for (const auto &[time, at] : found) {
        if (entries.size() >= limit)
            break;
        entries.append(library[at]);
    }
    return entries;
}

template<typename Item>
LibraryIndex indexOfEntries(const QList<LibraryEntry<Item>> &library)
{
    LibraryIndex index;
    index.positions.reserve(library.size());
    for (qsizetype i = 0; i < library.size(); ++i) {
        if (!index.positions.contains(library[i].item.id))
            index.positions.insert(library[i].item.id, i);
    }
    return index;
}

template<typename Item>
qsizetype indexedEntry(const QList<LibraryEntry<Item>> &library, const LibraryIndex &index, const QString &id)
{
    const qsizetype at = index.positions.value(id, -1);
    return at >= 0 && at < library.size() && library[at].item.id == id ? at : -1;
}

// Source after source (a failing load adds nothing), then merged.
template<typename Item, typename Family>
QCoro::Task<QList<LibraryEntry<Item>>> collectLibrary(Ref ref, const Family &loads)
{
    const SourceList sources = co_await ref.watchAsync(providersProvider);
    QList<LibraryEntry<Item>> collected;
    for (const IptvProviderPtr &source : sources) {
        if (!source || !isLibrarySource(*source))
            continue;
        try {
            const QList<Item> items = co_await ref.watchAsync(loads(source));
            for (const Item &item : items)
                collected.append(LibraryEntry<Item>{item, source});
        } catch (...) {
            if (!ref.mounted())
                throw;
        }
    }
    co_return mergeEntries(std::move(collected));
}

// What collectLibrary skipped: the sources whose load failed, each with the failure in words.
template<typename Family>
QCoro::Task<QStringList> failedSources(Ref ref, const Family &loads)
{
    const SourceList sources = co_await ref.watchAsync(providersProvider);
    QStringList failures;
    for (const IptvProviderPtr &source : sources) {
        if (!source || !isLibrarySource(*source))
            continue;
        try {
            co_await ref.watchAsync(loads(source));
        } catch (...) {
            if (!ref.mounted())
                throw;
            failures.append(source->name + QStringLiteral(": ") + failureWords(std::current_exception()));
        }
    }
    co_return failures;
}

}  // namespace

bool isLibrarySource(const IptvProvider &source)
{
    return source.kind == ProviderKind::emby || source.kind == ProviderKind::jellyfin
        || source.kind == ProviderKind::plex;
}

QString libraryKey(const QString &title, const std::optional<QString> &year)
{
    return keyOfLowered(title.toLower(), year);
}

MovieEntries mergeLibrary(MovieEntries collected)
{
    return mergeEntries(std::move(collected));
}

SeriesEntries mergeLibrary(SeriesEntries collected)
{
    return mergeEntries(std::move(collected));
}

MovieEntries newestAdded(const MovieEntries &library)
{
    return newestOf(library);
}

SeriesEntries newestAdded(const SeriesEntries &library)
{
    return newestOf(library);
}

LibraryIndex indexById(const MovieEntries &library)
{
    return indexOfEntries(library);
}

LibraryIndex indexById(const SeriesEntries &library)
{
    return indexOfEntries(library);
}

qsizetype entryIndex(const MovieEntries &library, const LibraryIndex &index, const QString &id)
{
    return indexedEntry(library, index, id);
}

qsizetype entryIndex(const SeriesEntries &library, const LibraryIndex &index, const QString &id)
{
    return indexedEntry(library, index, id);
}

MovieEntries recentlyWatchedFilms(const MovieEntries &library, const LibraryIndex &index,
                                  const PlaybackPositions &positions, int limit)
{
    QHash<QString, qint64> times;
    times.reserve(positions.size());
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        times.insert(it.key(), it->updatedAtMs);
    return newestByTime(library, index, times, limit);
}

SeriesEntries recentlyWatchedSeries(const SeriesEntries &library, const LibraryIndex &index,
                                    const PlaybackPositions &positions, int limit)
{
    // No threshold: any stored position counts, however short.
    QHash<QString, qint64> newest;
    for (const PlaybackPosition &position : positions) {
        if (!position.seriesKey)
            continue;
        qint64 &time = newest[*position.seriesKey];
        time = std::max(time, position.updatedAtMs);
    }
    return newestByTime(library, index, newest, limit);
}

const FutureProvider<MovieEntries> allMoviesProvider(
    [](Ref ref) { return collectLibrary<VodItem>(std::move(ref), vodItemsProvider); }, {.name = "allMoviesProvider"});

const FutureProvider<SeriesEntries> allSeriesProvider(
    [](Ref ref) { return collectLibrary<SeriesItem>(std::move(ref), seriesListProvider); },
    {.name = "allSeriesProvider"});

const FutureProvider<QStringList> failedMovieSourcesProvider(
    [](Ref ref) { return failedSources(std::move(ref), vodItemsProvider); }, {.name = "failedMovieSourcesProvider"});

const FutureProvider<QStringList> failedSeriesSourcesProvider(
    [](Ref ref) { return failedSources(std::move(ref), seriesListProvider); }, {.name = "failedSeriesSourcesProvider"});

const FutureProvider<LibraryIndex> allMoviesIndexProvider(
    [](Ref ref) -> QCoro::Task<LibraryIndex> { co_return indexById(co_await ref.watchAsync(allMoviesProvider)); },
    {.name = "allMoviesIndexProvider"});

const FutureProvider<LibraryIndex> allSeriesIndexProvider(
    [](Ref ref) -> QCoro::Task<LibraryIndex> { co_return indexById(co_await ref.watchAsync(allSeriesProvider)); },
    {.name = "allSeriesIndexProvider"});

const FutureProvider<MovieEntries> recentlyAddedMoviesProvider(
    [](Ref ref) -> QCoro::Task<MovieEntries> { co_return newestAdded(co_await ref.watchAsync(allMoviesProvider)); },
    {.name = "recentlyAddedMoviesProvider"});

const FutureProvider<SeriesEntries> recentlyAddedSeriesProvider(
    [](Ref ref) -> QCoro::Task<SeriesEntries> { co_return newestAdded(co_await ref.watchAsync(allSeriesProvider)); },
    {.name = "recentlyAddedSeriesProvider"});

const FutureProviderFamily<int, MovieEntries> recentlyWatchedMoviesProvider(
    [](Ref ref, int limit) -> QCoro::Task<MovieEntries> {
        const PlaybackPositions positions = co_await ref.watchAsync(playbackProvider);
        if (positions.isEmpty())
            co_return MovieEntries{};
        const MovieEntries library = co_await ref.watchAsync(allMoviesProvider);
        co_return recentlyWatchedFilms(library, co_await ref.watchAsync(allMoviesIndexProvider), positions, limit);
    },
    {.name = "recentlyWatchedMoviesProvider"});

const FutureProviderFamily<int, SeriesEntries> recentlyWatchedSeriesProvider(
    [](Ref ref, int limit) -> QCoro::Task<SeriesEntries> {
        const PlaybackPositions positions = co_await ref.watchAsync(playbackProvider);
        if (positions.isEmpty())
            co_return SeriesEntries{};
        const SeriesEntries library = co_await ref.watchAsync(allSeriesProvider);
        co_return recentlyWatchedSeries(library, co_await ref.watchAsync(allSeriesIndexProvider), positions, limit);
    },
    {.name = "recentlyWatchedSeriesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, MovieEntries);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, SeriesEntries);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, LibraryIndex);

}  // namespace velmora
