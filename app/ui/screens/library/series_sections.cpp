// What the series page shows: its series after the cap and the source, the filtered grid, and the rails.
#include "ui/screens/library/series_screen.h"

#include "data/library/hidden_continue_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/screens/library/bucket_rails.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/series_tiles.h"
#include "ui/screens/library/title_grid_section.h"

#include <QLabel>
#include <QRandomGenerator>

namespace velmora {

namespace {

// Posters looked up ahead of the screen.
constexpr int kSeriesPrefetchLimit = 60;

// With no source chosen everything passes. Once one is chosen, an item without a provider is left
// out.
bool ofSeriesSource(const ContinueItem &item, const std::optional<QString> &source)
{
    return !source || (item.provider && item.provider->id == *source);
}

}  // namespace

void SeriesScreen::refreshLibrary()
{
    // A reload that still has a catalogue goes on and keeps the page filled; only an empty one
    // waits here. An error leaves the page as it stands.
    if (m_lists.catalogueStatus == AsyncStatus::Loading && m_lists.catalogue.isEmpty())
        return;
    if (m_lists.catalogueStatus == AsyncStatus::Error)
        return;
    // The order matters: the cap comes first, so a source whose series are all over it is not
    // offered, and the chosen source narrows the list only after the sources are taken, so the
    // others can still be picked.
    const SeriesEntries base = m_lists.cap.keep(m_lists.catalogue);
    m_lists.sources = sourcesOf(base);
    if (m_lists.sources.isEmpty()) {
        m_frame->showEmpty();
        return;
    }
    // Must precede the refreshes below, as the grid and the fixed rails are skipped while the
    // frame does not show the library.
    m_frame->showLibrary(m_lists.sources, m_source);
    m_series = ofSource(base, m_source);
    m_prepared = PreparedLibrary<SeriesItem>(m_series);
    m_genreOptions = genreOptions(m_series);
    m_yearOptions = yearOptions(m_series);
    prefetchOnce();
    // Keyed by id because the grid works with filtered entries rather than indexes. If two entries
    // share an id, the later one's tile stands for both.
    m_gridTiles.clear();
    m_gridTiles.reserve(m_series.size());
    for (const SeriesEntry &entry : m_series)
        m_gridTiles.insert(entry.item.id, seriesGridTile(entry));
    refreshFixedRails();
    refreshBucketRails();
    refreshGrid();
}

void SeriesScreen::refreshGrid()
{
    if (!m_frame->showsLibrary())
        return;
    // Kept in the order of the tiles, and shuffle() draws from this list, so it can only open a
    // series that passes the current filter.
    m_gridEntries = filterAndSort(m_prepared, m_filter, m_lists.favorites);
    QList<Tile> tiles;
    tiles.reserve(m_gridEntries.size());
    for (const SeriesEntry &entry : m_gridEntries)
        tiles.append(m_gridTiles.value(entry.item.id));
    m_grid->setTiles(std::move(tiles));
    const bool any = !m_gridEntries.isEmpty();
    m_grid->setVisible(any);
    m_gridEmpty->setVisible(!any);
    // Counts the series left by the filter, not the whole library.
    m_body->setCount(QString::number(m_gridEntries.size()));
    const FilterBarValues bar{.genres = m_genreOptions,
                              .years = m_yearOptions,
                              .genre = m_filter.genre,
                              .year = m_filter.year,
                              .unwatchedOnly = m_filter.unwatchedOnly,
                              .showUnwatched = true,
                              .favoritesOnly = m_filter.favoritesOnly,
                              .showShuffle = any};
    // The bar is set only when a value differs, so a refresh that changes just the tiles leaves
    // its controls alone.
    if (bar != m_barValues) {
        m_filterBar->setValues(bar);
        m_barValues = bar;
    }
}

void SeriesScreen::setSeriesRail(PosterRail *rail, const SeriesEntries &entries)
{
    // Keeps the series behind each tile under the rail's pointer, index for index.
    m_railEntries.insert(rail, entries);
    QList<Tile> tiles;
    tiles.reserve(entries.size());
    for (const SeriesEntry &entry : entries)
        tiles.append(seriesRailTile(entry));
    rail->setTiles(std::move(tiles));
}

void SeriesScreen::refreshFixedRails()
{
    if (!m_frame->showsLibrary())
        return;
    const RatingCap &cap = m_lists.cap;
    ContinueItems episodes;
    for (const ContinueItem &item : cap.keep(m_lists.continueItems.value_or(ContinueItems())))
        if (item.kind == ContinueKind::episode && ofSeriesSource(item, m_source))
            episodes.append(item);
    m_continue->setEntries(episodes);
    // Must come before the rail is filled, which may show it: the show event reads the flag. With
    // no episode to continue, this rail takes the first focus instead.
    m_recentlyAdded->setAutofocus(episodes.isEmpty());
    setSeriesRail(m_recentlyAdded, ofSource(cap.keep(m_lists.recentlyAdded.value_or(SeriesEntries())), m_source));
    // Narrowed by the cap but not by the chosen source, unlike the rails around it.
    setSeriesRail(m_recentlyWatched, cap.keep(m_lists.recentlyWatched.value_or(SeriesEntries())));
    // Empty while the grid is limited to favorites. m_series already holds only the chosen
    // source's series.
    setSeriesRail(m_favorites, m_filter.favoritesOnly ? SeriesEntries() : firstFavorites(m_series, m_lists.favorites));
}

void SeriesScreen::refreshBucketRails()
{
    const QList<LibraryBucketRail<SeriesItem>> buckets = bucketRails(m_series, m_filter);
    QList<BucketRails::Head> heads;
    for (const LibraryBucketRail<SeriesItem> &bucket : buckets)
        heads.append({bucket.kind, bucket.title});
    // setHeads() returns the rails that are gone; their series must leave the map with them.
    for (PosterRail *gone : m_bucketRails->setHeads(heads))
        m_railEntries.remove(gone);
    // Pairs rails and buckets by position, which holds because the heads came from this same list.
    for (qsizetype i = 0; i < buckets.size(); ++i)
        setSeriesRail(m_bucketRails->rails()[i], buckets[i].entries);
}

void SeriesScreen::prefetchOnce()
{
    // Marked as done at once, so later refreshes, also those for another source, ask for nothing
    // more.
    if (std::exchange(m_prefetched, true))
        return;
    QList<TmdbQuery> queries;
    // Bounds the series examined: if 45 of the first 60 have a poster, 15 are asked for.
    for (const SeriesEntry &entry : m_series.mid(0, kSeriesPrefetchLimit)) {
        const SeriesItem &series = entry.item;
        if (series.poster && !series.poster->isEmpty())
            continue;
        // The same cut as in posterQuery() of the page kind, so both ask with the same year:
        // "2010-2015" gives "2010", and a shorter text gives none.
        const std::optional<QString> year =
            series.year && series.year->size() >= 4 ? std::optional<QString>(series.year->left(4)) : std::nullopt;
        queries.append(TmdbQuery{series.title, year, TmdbKind::tv});
    }
    if (queries.isEmpty())
        return;
    if (const std::shared_ptr<TmdbRepo> repo = m_watch.value(tmdbRepoProvider))
        m_watch.runQuietly(repo->prefetch(std::move(queries)));
}

void SeriesScreen::openSeries(const SeriesEntry &entry)
{
    openTitle(this, entry);
}

void SeriesScreen::openContinue(const ContinueItem &item)
{
    if (item.series)
        openSeries(SeriesEntry{*item.series, item.provider});
}

// An item without an episode or a provider has no position to clear, but is still hidden under its
// own key.
void SeriesScreen::removeContinue(const ContinueItem &item)
{
    // Not awaited: the list is fetched again at once, as the two stores catch up. The player keeps an
    // episode's resume position under the episode's own key, not the series'.
    if (item.episode && item.provider)
        m_watch.runQuietly(
            m_watch.notifier(playbackProvider)->clear(catalogue_ids::episode(item.provider->id, item.episode->nativeId)));
    m_watch.runQuietly(m_watch.notifier(hiddenContinueProvider)->hide(item.key()));
    m_watch.container().invalidate(continueWatchingProvider);
}

void SeriesScreen::shuffle()
{
    if (m_gridEntries.isEmpty())
        return;
    // The result lies from 0 to one below the size, so it is a valid index; the check above rules
    // out an empty grid, where there would be none.
    QRandomGenerator random(QRandomGenerator::system()->generate());
    openSeries(m_gridEntries[random.bounded(int(m_gridEntries.size()))]);
}

}  // namespace velmora
