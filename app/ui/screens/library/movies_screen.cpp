/*
 * Supplies what the shared library page needs for films, and adds rails for the watchlist,
 * recommendations and collections. The constructor makes the holder of the three lists and then
 * calls build(), which runs the hooks defined here. Each subscription passes its new state to that
 * holder through keepLatest and calls refreshFixedRails; refreshOwnRails then fills the rails from
 * what is held.
 */
#include "ui/screens/library/movies_screen.h"

#include "data/catalogue/collections_provider.h"
#include "data/library/plex_watchlist.h"
#include "data/library/recommendations.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/latest_list.h"
#include "ui/screens/library/library_page_kinds.h"
#include "ui/screens/library/movie_tiles.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/tmdb_poster.h"

namespace velmora {

LibraryPageTexts LibraryPageKind<VodItem>::texts()
{
    return {.objectName = QStringLiteral("moviesScreen"),
            .frame = {.title = QStringLiteral("Movies"),
                      .emptyMessage = QStringLiteral("Add an Emby, Jellyfin or Plex provider to see movies here."),
                      .loadingWhat = QStringLiteral("movies")},
            .allHeading = QStringLiteral("All movies"),
            .noneMatch = QStringLiteral("No movies match.")};
}

TmdbQuery LibraryPageKind<VodItem>::posterQuery(const VodItem &film)
{
    return TmdbQuery{film.title, film.year, TmdbKind::movie};
}

std::optional<MovieEntry> LibraryPageKind<VodItem>::continueTitle(const ContinueItem &item)
{
    if (!item.movie)
        return std::nullopt;
    return MovieEntry{*item.movie, item.provider};
}

// The key is the film's id alone, with no provider in it; an entry without a film has no key.
std::optional<QString> LibraryPageKind<VodItem>::resumeKey(const ContinueItem &item)
{
    if (!item.movie)
        return std::nullopt;
    return item.movie->id;
}

// A list is unset until a value is kept for it. The rails show unset and empty alike, as no tiles.
struct MoviesScreen::FilmLists
{
    std::optional<MovieEntries> recommended;
    std::optional<QList<WatchlistEntry>> watchlist;
    std::optional<QList<CollectionEntry>> collections;
};

MoviesScreen::MoviesScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : LibraryPage(container, parent, images)
    , m_filmLists(std::make_unique<FilmLists>())
{
    // m_filmLists must exist before this call, because the subscriptions made during it write
    // there.
    build();
}

MoviesScreen::~MoviesScreen()
{
    // The subscriptions reach the films' own lists, which go first.
    watcher().clear();
}

void MoviesScreen::addRailsBeforeFavorites()
{
    m_watchlist = addTitleRail(QStringLiteral("On your Plex Watchlist"));
    body()->addSection(m_watchlist);
}

void MoviesScreen::addRailsAfterFavorites()
{
    m_recommended = addTitleRail(QStringLiteral("Recommended for you"));
    body()->addSection(m_recommended);
    // Made directly and not through addTitleRail, whose tiles open titles: a collection opens a
    // page of its own, so its taps go to openCollection.
    m_collections = new PosterRail(QStringLiteral("Collections"), posters(), {}, body()->column());
    connect(m_collections, &PosterRail::tileChosen, this, &MoviesScreen::openCollection);
    body()->addSection(m_collections);
}

// A callback can lead to refreshOwnRails, which uses m_collections without a null check, so the
// rails have to be added before these subscriptions deliver anything.
void MoviesScreen::watchOwnProviders()
{
    Watch &watch = watcher();
    watch(plexWatchlistProvider, [this](const AsyncValue<QList<WatchlistEntry>> &state) {
        keepLatest(m_filmLists->watchlist, state);
        refreshFixedRails();
    });
    watch(recommendedMoviesProvider, [this](const AsyncValue<MovieEntries> &state) {
        keepLatest(m_filmLists->recommended, state);
        refreshFixedRails();
    });
    watch(allCollectionsProvider, [this](const AsyncValue<QList<CollectionEntry>> &state) {
        keepLatest(m_filmLists->collections, state);
        refreshFixedRails();
    });
}

void MoviesScreen::refreshOwnRails()
{
    MovieEntries watchlist;
    // The cap is applied before the limit is counted, and entries that are skipped below take no
    // place either. Five series at the head of the watchlist therefore still leave kRailLimit
    // places for films.
    for (const WatchlistEntry &entry : cap().keep(m_filmLists->watchlist.value_or(QList<WatchlistEntry>()))) {
        if (watchlist.size() == kRailLimit)
            break;
        // A watchlist entry without a match in the catalogue has nothing to open, so it gets no
        // tile. The match names its provider only by id, hence the search for the source.
        if (entry.match && entry.type == QLatin1String("movie"))
            watchlist.append(MovieEntry{*entry.match, sourceById(entry.match->providerId)});
    }
    setTitleRail(m_watchlist, watchlist);
    setTitleRail(m_recommended, cap().keep(m_filmLists->recommended.value_or(MovieEntries())));
    QList<Tile> collections;
    // Each collection gets one tile, in list order, so a tile's row is also its index in the list.
    // openCollection relies on this; filtering here alone would open the wrong collection.
    for (const CollectionEntry &entry : m_filmLists->collections.value_or(QList<CollectionEntry>()))
        collections.append(collectionTile(entry));
    m_collections->setTiles(std::move(collections));
}

void MoviesScreen::openCollection(int row)
{
    // This copy shares its data with the held list and keeps entry valid during the push, even if
    // a new list arrives meanwhile.
    const QList<CollectionEntry> collections = m_filmLists->collections.value_or(QList<CollectionEntry>());
    Router *router = Router::of(this);
    if (!router || row < 0 || row >= collections.size())
        return;
    const CollectionEntry &entry = collections[row];
    // A collection without a provider is pushed with an empty provider id.
    router->push(routes::collection,
                 CollectionKey{entry.provider ? entry.provider->id : QString(), entry.item.id, entry.item.name});
}

// Searches only the sources of the capped catalogue. An unknown id gives a null pointer, which the
// film tile accepts by leaving its source unset.
IptvProviderPtr MoviesScreen::sourceById(const QString &id) const
{
    for (const IptvProviderPtr &source : sources())
        if (source && source->id == id)
            return source;
    return {};
}

}  // namespace velmora
