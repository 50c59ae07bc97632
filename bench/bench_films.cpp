// The films library over 20,000 films: one search key press through the filter and sort engine under each
// order, a genre and a year pick, the top genres, decades and studios; then the page itself offscreen at
// 1280 x 800 once its data is there: its first paint, a key press in its search field, and the picture
// requests the paint makes (only painted tiles may ask). Targets: a key press under 16 ms, the first
// paint under 100 ms, requests only for painted tiles. Prints medians and worst cases. The series page, on
// the same engine, is timed the same way over 20,000 series ("series_" lines).

#include "bench_support.h"

#include "data/ai/ai_repo.h"
#include "data/catalogue/collections_provider.h"
#include "data/library/continue_watching.h"
#include "data/library/library_engine.h"
#include "data/library/library_lists.h"
#include "data/library/plex_watchlist.h"
#include "data/library/rating_cap.h"
#include "data/library/recommendations.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/models/image_source.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/movies_screen.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/series_screen.h"
#include "ui/screens/library/tmdb_poster.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>

using namespace velmora;

namespace {

// Sizes both the film list and the series list. The page timings wait until the grid holds this
// many entries, so a synthetic entry that the page filters out would keep that wait from ending.
constexpr int kFilms = 20'000;
constexpr int kRuns = 15;
constexpr int kPageRuns = 5;

// Stands in for the picture loader: it records what the page asks for and answers that no picture
// is there, so no loading or decoding enters the paint times.
class CountingImages : public ImageSource
{
public:
    // The callback is dropped, so no picture arrives later to cause another repaint.
    std::optional<QImage> image(const QUrl &url, QSize, std::function<void()>) override
    {
        // A set, so a tile that asks again for the same picture counts once.
        urls.insert(url);
        return std::nullopt;
    }
    QSet<QUrl> urls;
};

// Builds the same films on each run: every field derives from the index i, so figures from two
// runs can be compared.
MovieEntries syntheticLibrary()
{
    const QStringList genres{"Drama", "Comedy", "Thriller", "Sci-Fi", "Animation", "Documentary", "Romance", "Horror"};
    const QStringList studios{"Northlight", "Harbor & Vale", "Blue Kite", "Meridian", "Ashgrove", "Tidewater"};
    const QStringList words{"Salt", "Harbour", "Night", "Copper", "Glass", "Orchard", "Signal", "River", "Winter", "Iron"};
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("emby");
    source->kind = ProviderKind::emby;
    MovieEntries films;
    films.reserve(kFilms);
    for (int i = 0; i < kFilms; ++i) {
        VodItem item;
        item.providerId = source->id;
        item.nativeId = QString::number(i);
        item.id = catalogue_ids::film(source->id, item.nativeId);
        // The two-argument arg fills %1 and %2 first, then the number fills %3: film 12 becomes
        // "Night Harbour 12". The number also keeps titles distinct, so the sort below has no
        // ties.
        item.title = QStringLiteral("%1 %2 %3").arg(words[i % 10], words[(i / 10) % 10]).arg(i);
        // Years run from 1950 to 2025 and start again after 76 films.
        item.year = QString::number(1950 + i % 76);
        item.rating = QString::number(5.0 + (i % 50) / 10.0);
        item.addedAtMs = 1'700'000'000'000LL + i * 1000LL;
        // The second genre changes every third film, which varies the pairs. The two can coincide:
        // film 0 lists Drama twice, so code that counts genres meets duplicates too.
        item.genres = {genres[i % genres.size()], genres[(i / 3) % genres.size()]};
        item.studios = {studios[i % studios.size()]};
        // One in fifty has no poster of its own and is looked up.
        if (i % 50 != 0)
            item.poster = QStringLiteral("http://127.0.0.1:9/poster/%1.jpg").arg(i);
        films.append(MovieEntry{item, source});
    }
    std::sort(films.begin(), films.end(),
              [](const MovieEntry &a, const MovieEntry &b) { return a.item.title.toLower() < b.item.title.toLower(); });
    return films;
}

// A key press: the text grows by one letter each time, cycling through a word.
template <typename Press>
bench::Timing perKey(Press press)
{
    // The second half deletes letters again, from "salt ha" back to "salt", so results that widen
    // are timed as well as results that narrow. With 15 runs over 10 texts, the index wraps round
    // and the first five come twice.
    const QStringList texts{"s", "sa", "sal", "salt", "salt ", "salt h", "salt ha", "salt h", "salt ", "salt"};
    int at = 0;
    return bench::timeRuns(kRuns, [&] { press(texts[at++ % texts.size()]); });
}

// Times the filter and sort functions alone, with no page or widget involved.
void engine(const MovieEntries &films)
{
    const catalogue::FavoriteOverrides none;
    const std::pair<const char *, LibrarySort> sorts[] = {{"key_name", LibrarySort::name},
                                                          {"key_year", LibrarySort::year},
                                                          {"key_date_added", LibrarySort::dateAdded},
                                                          {"key_rating", LibrarySort::rating}};
    // The page prepares its films once per change of the list; each key press filters the prepared list into
    // places, as the page keeps them.
    bench::print("prepare", bench::timeRuns(kRuns, [&] {
        // Built inside the timed run, so each run pays for preparing the films and for working out
        // each order from the start.
        const PreparedLibrary<VodItem> fresh(films);
        for (const LibrarySort sort : kLibrarySorts)
            (void)fresh.order(sort).size();
    }));
    // Shared by the timings below, so none of them includes the cost of preparing the list.
    const PreparedLibrary<VodItem> prepared(films);
    for (const auto &[name, sort] : sorts) {
        // Choosing the order sorts once; the key presses after it only filter.
        (void)prepared.order(sort);
        bench::print(name, perKey([&](const QString &text) {
            (void)filterIndexes(prepared, LibraryFilter{.search = text, .sort = sort}, none).size();
        }));
    }
    bench::print("all_name", bench::timeRuns(kRuns, [&] { (void)filterIndexes(prepared, LibraryFilter{}, none).size(); }));
    // Horror is the last of eight genres and can come from either slot: 5 films in each 24 carry
    // it, 4,166 of the 20,000.
    bench::print("genre_pick", bench::timeRuns(kRuns, [&] {
        (void)filterIndexes(prepared, LibraryFilter{.genre = QStringLiteral("Horror")}, none).size();
    }));
    // 1994 is 1950 + 44, so it falls on films 44, 120, 196 and so on, 263 in all.
    bench::print("year_pick", bench::timeRuns(kRuns, [&] {
        (void)filterIndexes(prepared, LibraryFilter{.year = QStringLiteral("1994")}, none).size();
    }));
    // Lists that want the records themselves (other pages, tests) copy them.
    bench::print("all_name_records", bench::timeRuns(kRuns, [&] {
        (void)filterAndSort(prepared, LibraryFilter{}, none).size();
    }));
    // The three top lists read the plain film list, not the prepared one, so each run goes from
    // the raw entries.
    bench::print("top_genres", bench::timeRuns(kRuns, [&] { (void)topGenres(films).size(); }));
    bench::print("top_decades", bench::timeRuns(kRuns, [&] { (void)topDecades(films).size(); }));
    bench::print("top_studios", bench::timeRuns(kRuns, [&] { (void)topStudios(films).size(); }));
}

// Gives the page's data sources fixed values, so the paint measures the page and not the work of
// fetching. The two repositories are null pointers, and the recently watched list, which takes an
// argument, is answered by a function that is ready at once.
std::vector<ProviderOverride> pageOverrides(const MovieEntries &films)
{
    const MovieEntries none;
    return {allMoviesProvider.overrideWithValue(films),
            ratingCapProvider.overrideWithValue(RatingCap()),
            recentlyAddedMoviesProvider.overrideWithValue(newestAdded(films)),
            recentlyWatchedMoviesProvider.overrideWith([](Ref, int) { return state_detail::ready(MovieEntries()); }),
            recommendedMoviesProvider.overrideWithValue(none),
            plexWatchlistProvider.overrideWithValue(QList<WatchlistEntry>()),
            allCollectionsProvider.overrideWithValue(QList<CollectionEntry>()),
            continueWatchingProvider.overrideWithValue(ContinueItems()),
            tmdbRepoProvider.overrideWithValue(std::shared_ptr<TmdbRepo>()),
            aiRepoProvider.overrideWithValue(std::shared_ptr<AiRepo>())};
}

void page(const MovieEntries &films)
{
    std::vector<double> paints;
    bench::Timing key;
    long long requests = 0;
    long long painted = 0;
    for (int run = 0; run < kPageRuns; ++run) {
        // A new container and screen for each run, so each paint is a first one. The container and
        // the images are declared before the screen and so outlive it, as it is handed both.
        ProviderContainer container(pageOverrides(films));
        CountingImages images;
        auto screen = std::make_unique<MoviesScreen>(container, nullptr, &images);
        screen->resize(1280, 800);
        // The entries reach the grid through the event loop, so events are processed until all are
        // there. There is no time limit.
        while (screen->gridCount() < kFilms)
            QCoreApplication::processEvents();
        // Started only once the grid is full, so the time covers showing the page and drawing it,
        // not loading its data.
        QElapsedTimer timer;
        timer.start();
        screen->show();
        // Draws the page into a pixmap before returning, so the clock can be read straight after
        // it.
        const QPixmap frame = screen->grab();
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Distinct picture addresses plus the posters looked up. It is read before any key press,
        // so searches add nothing, and it is overwritten each time: the last run's figure is
        // printed.
        requests = images.urls.size() + screen->posters()->lookupCount();
        // What was painted: the rails' first tiles and the grid's rows on screen.
        painted = 0;
        // 1280 / 140 is 9 in whole numbers, and one more makes 10: a rail adds its row count, up
        // to 10.
        for (PosterRail *rail : screen->shownRails())
            painted += std::min<long long>(rail->model()->rowCount(), 1280 / 140 + 1);
        // Counts two full rows of the grid.
        painted += 2LL * screen->grid()->columns();
        // Typed in the first run only, after its paint has been timed. The press is setText alone:
        // the lambda processes no events itself.
        if (run == 0)
            key = perKey([&](const QString &text) { screen->body()->searchField()->setText(text); });
    }
    // Sorted so that the middle of the five, index 2, is the median and the last is the worst.
    std::sort(paints.begin(), paints.end());
    bench::print("page_first_paint", bench::Timing{paints[paints.size() / 2], paints.back()});
    bench::print("page_key", key);
    bench::print("page_requests", requests);
    bench::print("page_tiles_on_screen_at_most", painted);
    bench::print("page_films", static_cast<long long>(kFilms));
}

SeriesEntries syntheticSeries()
{
    const QStringList genres{"Drama", "Comedy", "Crime", "Sci-Fi", "Animation", "Documentary", "Reality", "Mystery"};
    const QStringList words{"Salt", "Harbour", "Night", "Copper", "Glass", "Orchard", "Signal", "River", "Winter", "Iron"};
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("jellyfin");
    source->kind = ProviderKind::jellyfin;
    SeriesEntries series;
    series.reserve(kFilms);
    for (int i = 0; i < kFilms; ++i) {
        SeriesItem item;
        item.providerId = source->id;
        item.nativeId = QString::number(i);
        item.id = catalogue_ids::series(source->id, item.nativeId);
        item.title = QStringLiteral("%1 %2 %3").arg(words[i % 10], words[(i / 10) % 10]).arg(i);
        // First years run from 1960 to 2025. As 66 is a multiple of 3, a given first year is
        // either a range each time or a single year each time: series 33 reads "1993-1997", series
        // 34 reads "1994".
        const int first = 1960 + i % 66;
        // Every third series ran for years: its year text is a range.
        item.year = i % 3 == 0 ? QStringLiteral("%1-%2").arg(first).arg(first + 4) : QString::number(first);
        item.rating = QString::number(5.0 + (i % 50) / 10.0);
        item.addedAtMs = 1'700'000'000'000LL + i * 1000LL;
        // Every fourth series has nothing unplayed, which gives the unwatched filter something to
        // tell apart.
        item.unplayedCount = i % 4;
        item.genres = {genres[i % genres.size()], genres[(i / 3) % genres.size()]};
        item.studios = {QStringLiteral("Network %1").arg(i % 6)};
        if (i % 50 != 0)
            item.poster = QStringLiteral("http://127.0.0.1:9/poster/s%1.jpg").arg(i);
        series.append(SeriesEntry{item, source});
    }
    std::sort(series.begin(), series.end(),
              [](const SeriesEntry &a, const SeriesEntry &b) { return a.item.title.toLower() < b.item.title.toLower(); });
    return series;
}

void seriesCase(const SeriesEntries &series)
{
    const catalogue::FavoriteOverrides none;
    // As the page does: each key press filters the prepared series into places.
    const PreparedLibrary<SeriesItem> prepared(series);
    // Works out each order before the timings, so the key presses below do not include a sort.
    for (const LibrarySort sort : kLibrarySorts)
        (void)prepared.order(sort).size();
    bench::print("series_key_name", perKey([&](const QString &text) {
        (void)filterIndexes(prepared, LibraryFilter{.search = text}, none).size();
    }));
    bench::print("series_key_year_unwatched", perKey([&](const QString &text) {
        (void)filterIndexes(prepared, LibraryFilter{.search = text, .unwatchedOnly = true, .sort = LibrarySort::year}, none)
            .size();
    }));
    // 303 series have the plain text "1994"; others have a range that spans it, such as
    // "1990-1994".
    bench::print("series_year_pick", bench::timeRuns(kRuns, [&] {
        (void)filterIndexes(prepared, LibraryFilter{.year = QStringLiteral("1994")}, none).size();
    }));
    std::vector<double> paints;
    bench::Timing key;
    for (int run = 0; run < kPageRuns; ++run) {
        ProviderContainer container({allSeriesProvider.overrideWithValue(series),
                                     ratingCapProvider.overrideWithValue(RatingCap()),
                                     recentlyAddedSeriesProvider.overrideWithValue(newestAdded(series)),
                                     recentlyWatchedSeriesProvider.overrideWith(
                                         [](Ref, int) { return state_detail::ready(SeriesEntries()); }),
                                     continueWatchingProvider.overrideWithValue(ContinueItems()),
                                     tmdbRepoProvider.overrideWithValue(std::shared_ptr<TmdbRepo>()),
                                     aiRepoProvider.overrideWithValue(std::shared_ptr<AiRepo>())});
        // Its addresses are not counted here; it only keeps picture loading out of the paint.
        CountingImages images;
        auto screen = std::make_unique<SeriesScreen>(container, nullptr, &images);
        screen->resize(1280, 800);
        while (screen->gridCount() < kFilms)
            QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        screen->show();
        (void)screen->grab();
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (run == 0)
            key = perKey([&](const QString &text) { screen->body()->searchField()->setText(text); });
    }
    std::sort(paints.begin(), paints.end());
    bench::print("series_page_first_paint", bench::Timing{paints[paints.size() / 2], paints.back()});
    bench::print("series_page_key", key);
    bench::print("series", static_cast<long long>(series.size()));
}

}  // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Built once, outside the timings, and passed by reference to both the engine and the page
    // cases.
    const MovieEntries films = syntheticLibrary();
    bench::print("films", static_cast<long long>(films.size()));
    engine(films);
    page(films);
    seriesCase(syntheticSeries());
    return 0;
}
