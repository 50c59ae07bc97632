#include "ui/screens/library/series_screen.h"

#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "ui/screens/library/page_posters.h"
#include "ui/models/loader_image_source.h"
#include "ui/screens/library/bucket_rails.h"
#include "ui/screens/library/latest_list.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/tmdb_poster.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kRecentlyWatchedSeriesLimit = 20;
}  // namespace

SeriesScreen::SeriesScreen(ProviderContainer &container, QWidget *parent, ImageSource *images)
    : QWidget(parent)
    , m_watch(container)
{
    setObjectName(QStringLiteral("seriesScreen"));
    m_posters = pagePosters(container, images, m_ownImages, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frame = new LibraryFrame({.title = QStringLiteral("Series"),
                                .emptyMessage = QStringLiteral("Add an Emby, Jellyfin or Plex provider to see series here.")},
                               {.onSource = [this](const std::optional<QString> &id) { m_source = id; refreshLibrary(); },
                                .onSearch = [this](const QString &text) { m_filter.search = text; refreshGrid(); },
                                .onSort = [this](LibrarySort sort) { m_filter.sort = sort; refreshGrid(); }},
                               this);
    m_body = m_frame->body();
    layout->addWidget(m_frame);
    buildSections();
    watchProviders();
}

SeriesScreen::~SeriesScreen() = default;

PosterRail *SeriesScreen::addSeriesRail(const QString &title, std::function<void()> onHeaderTap)
{
    auto *rail = new PosterRail(title, m_posters, std::move(onHeaderTap), m_body->column());
    connect(rail, &PosterRail::tileChosen, this, [this, rail](int row) {
        const SeriesEntries entries = m_railEntries.value(rail);
        if (row >= 0 && row < entries.size())
            openSeries(entries[row]);
    });
    return rail;
}

void SeriesScreen::buildSections()
{
    m_filterBar = new FilterBar({.onGenre = [this](const auto &genre) { m_filter.genre = genre; refreshLibrary(); },
                                 .onYear = [this](const auto &year) { m_filter.year = year; refreshLibrary(); },
                                 .onUnwatched = [this](bool on) { m_filter.unwatchedOnly = on; refreshGrid(); },
                                 .onFavorites = [this](bool on) { m_filter.favoritesOnly = on; refreshLibrary(); },
                                 .onShuffle = [this] { shuffle(); }},
                                m_body->column());
    m_body->addSection(m_filterBar);
    m_continue = new ContinueRail(m_posters, [this](const ContinueItem &item) { openContinue(item); },
                                  [this](const ContinueItem &item) { removeContinue(item); }, m_body->column());
    m_body->addSection(m_continue);
    m_recentlyAdded = addSeriesRail(QStringLiteral("Recently added"));
    m_recentlyWatched = addSeriesRail(QStringLiteral("Recently watched"));
    m_favorites = addSeriesRail(QStringLiteral("Favorites"));
    for (PosterRail *rail : {m_recentlyAdded, m_recentlyWatched, m_favorites})
        m_body->addSection(rail);
    m_allHeader = new RailHeader(QStringLiteral("All series"), {}, m_body->column());
    m_body->addSection(m_allHeader);
    m_bucketRails = std::make_unique<BucketRails>(m_body, m_allHeader, [this](const QString &title, std::function<void()> onHeaderTap) {
        return addSeriesRail(title, std::move(onHeaderTap));
    });
    m_grid = new PosterGrid(m_posters, m_body->column());
    connect(m_grid, &TileGridView::tileActivated, this, [this](const QModelIndex &index) {
        if (index.row() < m_gridEntries.size())
            openSeries(m_gridEntries[index.row()]);
    });
    m_body->addSection(m_grid);
    m_gridEmpty = new QLabel(QStringLiteral("No series match."), m_body->column());
    m_gridEmpty->setObjectName(QStringLiteral("libraryGridEmpty"));
    m_gridEmpty->hide();
    m_body->addSection(m_gridEmpty);
}

void SeriesScreen::watchProviders()
{
    m_watch(ratingCapProvider, [this](const RatingCap &cap) {
        m_lists.cap = cap;
        refreshLibrary();
    });
    m_watch(catalogue::favoritesProvider, [this](const catalogue::FavoriteOverrides &favorites) {
        m_lists.favorites = favorites;
        refreshLibrary();
    });
    m_watch(continueWatchingProvider, [this](const AsyncValue<ContinueItems> &state) {
        keepLatest(m_lists.continueItems, state);
        refreshFixedRails();
    });
    m_watch(recentlyAddedSeriesProvider, [this](const AsyncValue<SeriesEntries> &state) {
        keepLatest(m_lists.recentlyAdded, state);
        refreshFixedRails();
    });
    m_watch(recentlyWatchedSeriesProvider(kRecentlyWatchedSeriesLimit), [this](const AsyncValue<SeriesEntries> &state) {
        keepLatest(m_lists.recentlyWatched, state);
        refreshFixedRails();
    });
    m_watch(allSeriesProvider, [this](const AsyncValue<SeriesEntries> &state) {
        m_lists.catalogueStatus = state.status();
        m_lists.catalogueError = state.errorMessage();
        if (const SeriesEntries *series = state.valueOrNull())
            m_lists.catalogue = *series;
        showCatalogue();
    });
}

void SeriesScreen::showCatalogue()
{
    if (m_lists.catalogueStatus == AsyncStatus::Loading && m_lists.catalogue.isEmpty()) {
        m_frame->showSkeleton();
        return;
    }
    if (m_lists.catalogueStatus == AsyncStatus::Error) {
        m_frame->showFailure(m_lists.catalogueError);
        return;
    }
    refreshLibrary();
}

}  // namespace velmora
