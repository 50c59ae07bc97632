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
#include "platform/images/image_loader.h"
#include "ui/models/loader_image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/movie_tiles.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/tmdb_poster.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/section_title.h"
#include "ui/widgets/skeleton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kRecentlyWatchedLimit = 20;
constexpr int kSkeletonTiles = 18;

QFrame *divider(bool vertical, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("libraryDivider"));
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

// The latest list of a provider: kept while it reloads or after a failed reload.
template <typename T, typename V>
void keepLatest(std::optional<T> &slot, const V &state)
{
    if (const auto *value = state.valueOrNull())
        slot = *value;
}

}  // namespace

MoviesScreen::MoviesScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
    , m_lists(std::make_unique<Lists>())
{
    setObjectName(QStringLiteral("moviesScreen"));
    if (!images) {
        m_ownImages = std::make_unique<LoaderImageSource>(container.read(imageLoaderProvider));
        images = m_ownImages.get();
    }
    m_posters = new TmdbPoster(container, images, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBar();
    m_states = new QStackedWidget(this);
    m_skeleton = new SkeletonGrid(kSkeletonTiles, m_states);
    m_failure = new QLabel(m_states);
    m_failure->setObjectName(QStringLiteral("libraryFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new LibraryEmptyState(QStringLiteral("Add an Emby, Jellyfin or Plex provider to see movies here."), m_states);
    m_library = buildLibrary();
    for (QWidget *state : {m_skeleton, static_cast<QWidget *>(m_failure), static_cast<QWidget *>(m_empty), m_library})
        m_states->addWidget(state);
    layout->addWidget(m_states, 1);
    watchProviders();
}

MoviesScreen::~MoviesScreen() = default;

void MoviesScreen::buildBar()
{
    auto *bar = new PageBar(new SectionTitle(QStringLiteral("Movies")), this);
    m_sort = new LibrarySortButton([this](LibrarySort sort) {
        m_filter.sort = sort;
        refreshGrid();
    }, bar);
    bar->addAction(m_sort);
    const auto pushing = [this](LineGlyph glyph, const char *tip, const PlainRoute &route) {
        auto *button = new IconButton(glyph, QLatin1String(tip), this);
        connect(button, &QToolButton::clicked, this, [this, &route] {
            if (Router *router = Router::of(this))
                router->push(route);
        });
        return button;
    };
    bar->addAction(pushing(LineGlyph::person, "Profiles", routes::profiles));
    bar->addAction(pushing(LineGlyph::gear, "Settings", routes::settings));
    layout()->addWidget(bar);
}

QWidget *MoviesScreen::buildLibrary()
{
    auto *library = new QWidget(m_states);
    auto *column = new QVBoxLayout(library);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const SourceSelect select = [this](const std::optional<QString> &id) {
        m_source = id;
        refreshLibrary();
    };
    m_chips = new ProviderChips(select, library);
    m_chipsDivider = divider(false, library);
    column->addWidget(m_chips);
    column->addWidget(m_chipsDivider);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new ProviderSidebar(select, library);
    m_sideDivider = divider(true, library);
    row->addWidget(m_sidebar);
    row->addWidget(m_sideDivider);
    // One body in both layouts: its search field keeps showing the text that filters the grid.
    m_body = new LibraryBody([this](const QString &text) {
        m_filter.search = text;
        refreshGrid();
    }, library);
    row->addWidget(m_body, 1);
    column->addLayout(row, 1);
    buildSections();
    return library;
}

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
        m_states->setCurrentWidget(m_skeleton);
        return;
    }
    if (lists.catalogueStatus == AsyncStatus::Error) {
        m_failure->setText(QStringLiteral("Failed: ") + lists.catalogueError);
        m_states->setCurrentWidget(m_failure);
        return;
    }
    refreshLibrary();
}

QWidget *MoviesScreen::currentView() const
{
    return m_states->currentWidget();
}

void MoviesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

void MoviesScreen::chooseLayout()
{
    m_wide = isWideLibraryWindow(window() ? window()->width() : width());
    m_sidebar->setVisible(m_wide);
    m_sideDivider->setVisible(m_wide);
    m_chips->setVisible(!m_wide);
    m_chipsDivider->setVisible(!m_wide);
}

}  // namespace velmora
