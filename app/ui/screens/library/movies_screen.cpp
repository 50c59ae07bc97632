#include "ui/screens/library/movies_screen.h"

#include "ui/screens/library/movies_lists.h"

#include "data/catalogue/collections_provider.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/library_lists.h"
#include "data/library/plex_watchlist.h"
#include "data/library/recommendations.h"
#include "data/playback/playback_notifier.h"
#include "data/tmdb/tmdb_repo.h"
#include "ui/screens/library/page_posters.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/bucket_rails.h"
#include "ui/screens/library/latest_list.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/movie_tiles.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/tmdb_poster.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kRecentlyWatchedLimit = 20;
}  // namespace

MoviesScreen::MoviesScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_lists(std::make_unique<Lists>())
{
    setObjectName(QStringLiteral("moviesScreen"));
    m_posters = pagePosters(container, images, m_ownImages, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frame = new LibraryFrame({.title = QStringLiteral("Movies"),
                                .emptyMessage = QStringLiteral("Add an Emby, Jellyfin or Plex provider to see movies here.")},
                               {.onSource = [this](const std::optional<QString> &id) { m_source = id; refreshLibrary(); },
                                .onSearch = [this](const QString &text) { m_filter.search = text; refreshGrid(); },
                                .onSort = [this](LibrarySort sort) { m_filter.sort = sort; refreshGrid(); }},
                               this);
    m_body = m_frame->body();
    layout->addWidget(m_frame);
    buildSections();
    watchProviders();
}

MoviesScreen::~MoviesScreen() = default;

PosterRail *MoviesScreen::addFilmRail(const QString &title, std::function<void()> onHeaderTap)
{
    auto *rail = new PosterRail(title, m_posters, std::move(onHeaderTap), m_body->column());
    connect(rail, &PosterRail::tileChosen, this, [this, rail](int row) {
        const MovieEntries entries = m_railEntries.value(rail);
        if (row >= 0 && row < entries.size())
            openFilm(entries[row]);
    });
    return rail;
}

void MoviesScreen::buildSections()
{
    m_filterBar = new FilterBar({.onGenre = [this](const auto &genre) { m_filter.genre = genre; refreshLibrary(); },
                                 .onYear = [this](const auto &year) { m_filter.year = year; refreshLibrary(); },
                                 .onUnwatched = {},
                                 .onFavorites = [this](bool on) { m_filter.favoritesOnly = on; refreshLibrary(); },
                                 .onShuffle = [this] { shuffle(); }},
                                m_body->column());
    m_body->addSection(m_filterBar);
    m_continue = new ContinueRail(m_posters, [this](const ContinueItem &item) { openContinue(item); },
                                  [this](const ContinueItem &item) { removeContinue(item); }, m_body->column());
    m_body->addSection(m_continue);
    m_recentlyAdded = addFilmRail(QStringLiteral("Recently added"));
    m_recentlyWatched = addFilmRail(QStringLiteral("Recently watched"));
    m_watchlist = addFilmRail(QStringLiteral("On your Plex Watchlist"));
    m_favorites = addFilmRail(QStringLiteral("Favorites"));
    m_recommended = addFilmRail(QStringLiteral("Recommended for you"));
    for (PosterRail *rail : {m_recentlyAdded, m_recentlyWatched, m_watchlist, m_favorites, m_recommended})
        m_body->addSection(rail);
    m_collections = new PosterRail(QStringLiteral("Collections"), m_posters, {}, m_body->column());
    connect(m_collections, &PosterRail::tileChosen, this, [this](int row) {
        const QList<CollectionEntry> collections = m_lists->collections.value_or(QList<CollectionEntry>());
        Router *router = Router::of(this);
        if (!router || row < 0 || row >= collections.size())
            return;
        const CollectionEntry &entry = collections[row];
        router->push(routes::collection, CollectionKey{entry.provider ? entry.provider->id : QString(), entry.item.id,
                                                       entry.item.name});
    });
    m_body->addSection(m_collections);
    m_allHeader = new RailHeader(QStringLiteral("All movies"), {}, m_body->column());
    m_body->addSection(m_allHeader);
    m_bucketRails = std::make_unique<BucketRails>(m_body, m_allHeader, [this](const QString &title, std::function<void()> onHeaderTap) {
        return addFilmRail(title, std::move(onHeaderTap));
    });
    m_grid = new PosterGrid(m_posters, m_body->column());
    connect(m_grid, &TileGridView::tileActivated, this, [this](const QModelIndex &index) {
        openGridRow(index.row());
    });
    m_body->addSection(m_grid);
    m_gridEmpty = new QLabel(QStringLiteral("No movies match."), m_body->column());
    m_gridEmpty->setObjectName(QStringLiteral("libraryGridEmpty"));
    m_gridEmpty->hide();
    m_body->addSection(m_gridEmpty);
}

void MoviesScreen::watchProviders()
{
    m_watch(ratingCapProvider, [this](const RatingCap &cap) {
        m_lists->cap = cap;
        refreshLibrary();
    });
    m_watch(catalogue::favoritesProvider, [this](const catalogue::FavoriteOverrides &favorites) {
        m_lists->favorites = favorites;
        refreshLibrary();
    });
    m_watch(continueWatchingProvider, [this](const AsyncValue<ContinueItems> &state) {
        keepLatest(m_lists->continueItems, state);
        refreshFixedRails();
    });
    m_watch(recentlyAddedMoviesProvider, [this](const AsyncValue<MovieEntries> &state) {
        keepLatest(m_lists->recentlyAdded, state);
        refreshFixedRails();
    });
    m_watch(recentlyWatchedMoviesProvider(kRecentlyWatchedLimit), [this](const AsyncValue<MovieEntries> &state) {
        keepLatest(m_lists->recentlyWatched, state);
        refreshFixedRails();
    });
    m_watch(plexWatchlistProvider, [this](const AsyncValue<QList<WatchlistEntry>> &state) {
        keepLatest(m_lists->watchlist, state);
        refreshFixedRails();
    });
    m_watch(recommendedMoviesProvider, [this](const AsyncValue<MovieEntries> &state) {
        keepLatest(m_lists->recommended, state);
        refreshFixedRails();
    });
    m_watch(allCollectionsProvider, [this](const AsyncValue<QList<CollectionEntry>> &state) {
        keepLatest(m_lists->collections, state);
        refreshFixedRails();
    });
    m_watch(allMoviesProvider, [this](const AsyncValue<MovieEntries> &state) {
        m_lists->catalogueStatus = state.status();
        m_lists->catalogueError = state.errorMessage();
        if (const MovieEntries *films = state.valueOrNull())
            m_lists->catalogue = *films;
        showCatalogue();
    });
}

void MoviesScreen::showCatalogue()
{
    const Lists &lists = *m_lists;
    if (lists.catalogueStatus == AsyncStatus::Loading && lists.catalogue.isEmpty()) {
        m_frame->showSkeleton();
        return;
    }
    if (lists.catalogueStatus == AsyncStatus::Error) {
        m_frame->showFailure(lists.catalogueError);
        return;
    }
    refreshLibrary();
}

}  // namespace velmora
