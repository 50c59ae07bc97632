// What the films page shows: its films after the cap and the source, the filtered grid, and the rails.
#include "ui/screens/library/movies_screen.h"

#include "ui/screens/library/movies_lists.h"

#include "data/catalogue/collections_provider.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/bucket_rails.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/movie_tiles.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/title_grid_section.h"

#include <QLabel>
#include <QRandomGenerator>

namespace velmora {

namespace {

// Keeps the entries' order, so a tile's row is also the index of its film in the list that
// setFilmRail() stores for the rail.
QList<Tile> railTiles(const MovieEntries &entries)
{
    QList<Tile> tiles;
    tiles.reserve(entries.size());
    for (const MovieEntry &entry : entries)
        tiles.append(filmRailTile(entry));
    return tiles;
}

}  // namespace

// Null sources are skipped. An id that no listed source has gives an empty pointer, which a
// watchlist entry then carries as its source.
IptvProviderPtr MoviesScreen::sourceById(const QString &id) const
{
    for (const IptvProviderPtr &source : m_lists->sources)
        if (source && source->id == id)
            return source;
    return {};
}

void MoviesScreen::refreshLibrary()
{
    const Lists &lists = *m_lists;
    // Only a load with nothing to show yet stops here; a reload that still holds a catalogue goes
    // on with it. After an error the page stays as it was.
    if (lists.catalogueStatus == AsyncStatus::Loading && lists.catalogue.isEmpty())
        return;
    if (lists.catalogueStatus == AsyncStatus::Error)
        return;
    const MovieEntries base = lists.cap.keep(lists.catalogue);
    // Taken after the cap but before the chosen source narrows the films, so choosing one source
    // leaves the others on offer. It must be stored before the rails are filled, because
    // sourceById() searches it.
    m_lists->sources = sourcesOf(base);
    if (m_lists->sources.isEmpty()) {
        m_frame->showEmpty();
        return;
    }
    // The frame switches first: refreshFixedRails() and refreshGrid() return at once unless it
    // shows the library.
    m_frame->showLibrary(m_lists->sources, m_source);
    m_films = ofSource(base, m_source);
    m_prepared = PreparedLibrary<VodItem>(m_films);
    m_genreOptions = genreOptions(m_films);
    m_yearOptions = yearOptions(m_films);
    prefetchOnce();
    // Built in the order of m_prepared, because refreshGrid() uses one index for both the prepared
    // film and its tile.
    m_gridTiles.clear();
    m_gridTiles.reserve(m_films.size());
    for (const MovieEntry &entry : m_prepared.entries())
        m_gridTiles.append(filmGridTile(entry));
    refreshFixedRails();
    refreshBucketRails();
    refreshGrid();
}

MovieEntries MoviesScreen::gridEntries() const
{
    MovieEntries entries;
    entries.reserve(gridCount());
    for (const qsizetype i : m_gridRows)
        entries.append(m_prepared.entries()[i]);
    return entries;
}

// A row counts the films the grid shows, not those of the library: with m_gridRows holding 7 and
// 2, row 1 opens prepared entry 2. A row outside the grid is ignored.
void MoviesScreen::openGridRow(qsizetype row)
{
    if (row >= 0 && row < gridCount())
        openFilm(m_prepared.entries()[m_gridRows[size_t(row)]]);
}

void MoviesScreen::refreshGrid()
{
    if (!m_frame->showsLibrary())
        return;
    // The filter yields indexes into m_prepared, and the tiles made by refreshLibrary() are
    // reused, so a filter change builds no tile again. The indexes hold only until m_prepared is
    // replaced, which is why refreshLibrary() ends with this method.
    m_gridRows = filterIndexes(m_prepared, m_filter, m_lists->favorites);
    QList<Tile> tiles;
    tiles.reserve(qsizetype(m_gridRows.size()));
    for (const qsizetype i : m_gridRows)
        tiles.append(m_gridTiles[i]);
    m_grid->setTiles(std::move(tiles));
    const bool any = !m_gridRows.empty();
    m_grid->setVisible(any);
    m_gridEmpty->setVisible(!any);
    m_body->setCount(QString::number(m_gridRows.size()));
    const FilterBarValues bar{.genres = m_genreOptions,
                              .years = m_yearOptions,
                              .genre = m_filter.genre,
                              .year = m_filter.year,
                              .favoritesOnly = m_filter.favoritesOnly,
                              .showShuffle = any};
    // A key press changes at most the "Shuffle" button: the drop-downs are not filled again.
    if (bar != m_barValues) {
        m_filterBar->setValues(bar);
        m_barValues = bar;
    }
}

void MoviesScreen::setFilmRail(PosterRail *rail, const MovieEntries &entries)
{
    // The films are kept under the rail's pointer, in tile order, so a row can be traced back to
    // its film.
    m_railEntries.insert(rail, entries);
    rail->setTiles(railTiles(entries));
}

// A list that has not arrived counts as empty, which hides its rail. The chosen source narrows the
// continue, recently added and favorites rails; the watched, watchlist and recommended rails are
// not narrowed by it. The favorites filter matters here too, so a change of it needs this method
// as well as refreshGrid().
void MoviesScreen::refreshFixedRails()
{
    if (!m_frame->showsLibrary())
        return;
    const Lists &lists = *m_lists;
    const RatingCap &cap = lists.cap;
    ContinueItems films;
    for (const ContinueItem &item : cap.keep(lists.continueItems.value_or(ContinueItems())))
        if (item.kind == ContinueKind::movie && (!m_source || (item.provider && item.provider->id == *m_source)))
            films.append(item);
    m_continue->setEntries(films);
    const MovieEntries added = ofSource(cap.keep(lists.recentlyAdded.value_or(MovieEntries())), m_source);
    // Set before the tiles, since filling the rail can show it and its show event reads this flag.
    // It is on only when the continue rail has no film to take the focus.
    m_recentlyAdded->setAutofocus(films.isEmpty());
    setFilmRail(m_recentlyAdded, added);
    setFilmRail(m_recentlyWatched, cap.keep(lists.recentlyWatched.value_or(MovieEntries())));
    MovieEntries watchlist;
    for (const WatchlistEntry &entry : cap.keep(lists.watchlist.value_or(QList<WatchlistEntry>()))) {
        // The limit counts accepted films, so a series or an unmatched title uses up no place.
        if (watchlist.size() == kRailLimit)
            break;
        if (entry.match && entry.type == QLatin1String("movie"))
            watchlist.append(MovieEntry{*entry.match, sourceById(entry.match->providerId)});
    }
    setFilmRail(m_watchlist, watchlist);
    // With the favorites filter on, the grid itself holds the favorites and the rail is emptied.
    setFilmRail(m_favorites, m_filter.favoritesOnly ? MovieEntries() : firstFavorites(m_films, lists.favorites));
    setFilmRail(m_recommended, cap.keep(lists.recommended.value_or(MovieEntries())));
    QList<Tile> collections;
    for (const CollectionEntry &entry : lists.collections.value_or(QList<CollectionEntry>()))
        collections.append(collectionTile(entry));
    m_collections->setTiles(std::move(collections));
}

void MoviesScreen::refreshBucketRails()
{
    const QList<LibraryBucketRail<VodItem>> buckets = bucketRails(m_films, m_filter);
    QList<BucketRails::Head> heads;
    for (const LibraryBucketRail<VodItem> &bucket : buckets)
        heads.append({bucket.kind, bucket.title});
    // Entries of rails that are gone leave the map, or it would keep films under pointers no
    // longer in use.
    for (PosterRail *gone : m_bucketRails->setHeads(heads))
        m_railEntries.remove(gone);
    // Relies on rails()[i] belonging to buckets[i]: the heads were set just before, from the same
    // list in the same order.
    for (qsizetype i = 0; i < buckets.size(); ++i)
        setFilmRail(m_bucketRails->rails()[i], buckets[i].entries);
}

void MoviesScreen::prefetchOnce()
{
    // The flag is set by the first call even if that call finds nothing to ask or no repository,
    // so there is no second attempt.
    if (std::exchange(m_prefetched, true))
        return;
    QList<TmdbQuery> queries;
    // The limit is on films looked at, not on queries: if all but five of them have a poster, five
    // queries go out.
    for (const MovieEntry &entry : m_films.mid(0, kPrefetchLimit))
        if (!entry.item.poster || entry.item.poster->isEmpty())
            queries.append(TmdbQuery{entry.item.title, entry.item.year, TmdbKind::movie});
    if (queries.isEmpty())
        return;
    if (const std::shared_ptr<TmdbRepo> repo = m_watch.value(tmdbRepoProvider))
        m_watch.runQuietly(repo->prefetch(std::move(queries)));
}

void MoviesScreen::openFilm(const MovieEntry &entry)
{
    openTitle(this, entry);
}

void MoviesScreen::openContinue(const ContinueItem &item)
{
    if (item.movie)
        openFilm(MovieEntry{*item.movie, item.provider});
}

// Two records are changed: the resume position, under the film's id, and the hidden mark, under
// the item's key. An item without a film still gets the second.
void MoviesScreen::removeContinue(const ContinueItem &item)
{
    // Not awaited: the list is fetched again at once, as the two stores catch up.
    if (item.movie)
        m_watch.runQuietly(m_watch.notifier(playbackProvider)->clear(item.movie->id));
    m_watch.runQuietly(m_watch.notifier(hiddenContinueProvider)->hide(item.key()));
    m_watch.container().invalidate(continueWatchingProvider);
}

void MoviesScreen::shuffle()
{
    if (m_gridRows.empty())
        return;
    // The upper bound is excluded, so five rows give 0 to 4. The draw is from the filtered grid,
    // and an empty one has returned above.
    QRandomGenerator random(QRandomGenerator::system()->generate());
    openGridRow(random.bounded(int(m_gridRows.size())));
}

}  // namespace velmora
