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
#include "ui/screens/library/library_layout.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;

namespace velmora {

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
    [[nodiscard]] ProviderSidebar *sidebar() const { return m_sidebar; }
    [[nodiscard]] ProviderChips *chips() const { return m_chips; }
    [[nodiscard]] LibrarySortButton *sortButton() const { return m_sort; }
    [[nodiscard]] QLabel *failureLabel() const { return m_failure; }
    [[nodiscard]] LibraryEmptyState *emptyState() const { return m_empty; }
    [[nodiscard]] QLabel *gridEmptyLabel() const { return m_gridEmpty; }
    [[nodiscard]] TmdbPoster *posters() const { return m_posters; }
    [[nodiscard]] bool isWideLayout() const { return m_wide; }
    // The rails shown, in page order (the continue-watching rail included).
    [[nodiscard]] QList<PosterRail *> shownRails() const;
    // The films the grid shows, in its order.
    [[nodiscard]] MovieEntries gridEntries() const;
    [[nodiscard]] qsizetype gridCount() const { return qsizetype(m_gridRows.size()); }
    [[nodiscard]] QWidget *currentView() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Lists;

    void buildBar();
    QWidget *buildLibrary();
    void buildSections();
    PosterRail *addFilmRail(const QString &title, std::function<void()> onHeaderTap = {});
    void watchProviders();

    void showCatalogue();
    void refreshLibrary();
    void refreshGrid();
    void refreshFixedRails();
    void refreshBucketRails();
    void prefetchOnce();
    void chooseLayout();

    void setFilmRail(PosterRail *rail, const MovieEntries &entries);
    void openFilm(const MovieEntry &entry);
    void openGridRow(qsizetype row);
    void openContinue(const ContinueItem &item);
    void removeContinue(const ContinueItem &item);
    void shuffle();
    void pushBucket(int kind, const QString &value);
    [[nodiscard]] IptvProviderPtr sourceById(const QString &id) const;

    Watch m_watch;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    std::unique_ptr<Lists> m_lists;

    // What the page's controls chose; forgotten when the page goes.
    std::optional<QString> m_source;
    LibraryFilter m_filter;
    bool m_prefetched = false;
    bool m_wide = true;

    MovieEntries m_films;  // the page's films: capped and of the chosen source, in catalogue order
    PreparedLibrary<VodItem> m_prepared;
    QStringList m_genreOptions;
    QStringList m_yearOptions;
    std::optional<FilterBarValues> m_barValues;
    // The grid's films as places in m_prepared's entries, and each entry's tile at the same place.
    std::vector<qsizetype> m_gridRows;
    QList<Tile> m_gridTiles;
    QHash<PosterRail *, MovieEntries> m_railEntries;

    QStackedWidget *m_states = nullptr;
    QLabel *m_failure = nullptr;
    LibraryEmptyState *m_empty = nullptr;
    QWidget *m_library = nullptr;
    QWidget *m_skeleton = nullptr;
    LibrarySortButton *m_sort = nullptr;
    ProviderSidebar *m_sidebar = nullptr;
    QWidget *m_sideDivider = nullptr;
    ProviderChips *m_chips = nullptr;
    QWidget *m_chipsDivider = nullptr;
    LibraryBody *m_body = nullptr;
    FilterBar *m_filterBar = nullptr;
    ContinueRail *m_continue = nullptr;
    PosterRail *m_recentlyAdded = nullptr;
    PosterRail *m_recentlyWatched = nullptr;
    PosterRail *m_watchlist = nullptr;
    PosterRail *m_favorites = nullptr;
    PosterRail *m_recommended = nullptr;
    PosterRail *m_collections = nullptr;
    QList<PosterRail *> m_bucketRails;
    QStringList m_bucketKeys;
    RailHeader *m_allHeader = nullptr;
    PosterGrid *m_grid = nullptr;
    QLabel *m_gridEmpty = nullptr;
};

}  // namespace velmora
