#pragma once

// The films library on "/movies": a filter bar, rails (continue watching, recently added and watched, the
// Plex watchlist, favourites, recommendations, collections, the largest genres, decades and studios) and
// the grid of every film that passes the filters, all in one scrolling column beside the source sidebar
// (wide windows) or under the source chips (narrow). Every film opens its detail page. The profile's
// rating cap applies to every list.

#include "data/catalogue/catalogue_records.h"
#include "data/library/catalogue_favorites.h"
#include "data/library/library_engine.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "ui/models/tile_list_model.h"
#include "platform/state/watch.h"
#include "ui/screens/library/library_frame.h"
#include "ui/screens/library/library_layout.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QLabel;

namespace velmora {

class BucketRails;
class ContinueRail;
class ImageSource;
class LoaderImageSource;
class PosterGrid;
class PosterRail;
class TmdbPoster;

class MoviesScreen : public QWidget
{
    Q_OBJECT
public:
    // images: where pictures come from; none: the application's image loader.
    explicit MoviesScreen(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~MoviesScreen() override;

    [[nodiscard]] LibraryBody *body() const { return m_body; }
    [[nodiscard]] FilterBar *filterBar() const { return m_filterBar; }
    [[nodiscard]] PosterGrid *grid() const { return m_grid; }
    [[nodiscard]] ProviderSidebar *sidebar() const { return m_frame->sidebar(); }
    [[nodiscard]] ProviderChips *chips() const { return m_frame->chips(); }
    [[nodiscard]] LibrarySortButton *sortButton() const { return m_frame->sortButton(); }
    [[nodiscard]] QLabel *failureLabel() const { return m_frame->failureLabel(); }
    [[nodiscard]] LibraryEmptyState *emptyState() const { return m_frame->emptyState(); }
    [[nodiscard]] QLabel *gridEmptyLabel() const { return m_gridEmpty; }
    [[nodiscard]] TmdbPoster *posters() const { return m_posters; }
    [[nodiscard]] bool isWideLayout() const { return m_frame->isWideLayout(); }
    // The rails shown, in page order (the continue-watching rail included).
    [[nodiscard]] QList<PosterRail *> shownRails() const { return m_frame->shownRails(); }
    // The films the grid shows, in its order.
    [[nodiscard]] MovieEntries gridEntries() const;
    [[nodiscard]] qsizetype gridCount() const { return qsizetype(m_gridRows.size()); }
    [[nodiscard]] QWidget *currentView() const { return m_frame->currentView(); }

private:
    struct Lists;

    void buildSections();
    PosterRail *addFilmRail(const QString &title, std::function<void()> onHeaderTap = {});
    void watchProviders();

    void showCatalogue();
    void refreshLibrary();
    void refreshGrid();
    void refreshFixedRails();
    void refreshBucketRails();
    void prefetchOnce();

    void setFilmRail(PosterRail *rail, const MovieEntries &entries);
    void openFilm(const MovieEntry &entry);
    void openGridRow(qsizetype row);
    void openContinue(const ContinueItem &item);
    void removeContinue(const ContinueItem &item);
    void shuffle();
    [[nodiscard]] IptvProviderPtr sourceById(const QString &id) const;

    Watch m_watch;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    std::unique_ptr<Lists> m_lists;

    // What the page's controls chose; forgotten when the page goes.
    std::optional<QString> m_source;
    LibraryFilter m_filter;
    bool m_prefetched = false;

    MovieEntries m_films;  // the page's films: capped and of the chosen source, in catalogue order
    PreparedLibrary<VodItem> m_prepared;
    QStringList m_genreOptions;
    QStringList m_yearOptions;
    std::optional<FilterBarValues> m_barValues;
    // The grid's films as places in m_prepared's entries, and each entry's tile at the same place.
    std::vector<qsizetype> m_gridRows;
    QList<Tile> m_gridTiles;
    QHash<PosterRail *, MovieEntries> m_railEntries;

    LibraryFrame *m_frame = nullptr;
    LibraryBody *m_body = nullptr;
    FilterBar *m_filterBar = nullptr;
    ContinueRail *m_continue = nullptr;
    PosterRail *m_recentlyAdded = nullptr;
    PosterRail *m_recentlyWatched = nullptr;
    PosterRail *m_watchlist = nullptr;
    PosterRail *m_favorites = nullptr;
    PosterRail *m_recommended = nullptr;
    PosterRail *m_collections = nullptr;
    std::unique_ptr<BucketRails> m_bucketRails;
    RailHeader *m_allHeader = nullptr;
    PosterGrid *m_grid = nullptr;
    QLabel *m_gridEmpty = nullptr;
};

}  // namespace velmora
