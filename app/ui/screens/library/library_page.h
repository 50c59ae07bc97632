#pragma once

// The body the films and series pages share, in one LibraryFrame: a filter bar, the continue-watching rail,
// "Recently added", "Recently watched", "Favorites", the largest genres, decades and studios, and the grid of
// every title that passes the filters. The profile's rating cap applies to every list. A key press filters
// the prepared library into places, so it copies no record. LibraryPageKind<Item> holds what tells the two
// kinds apart; a page adds rails of its own through the hooks.

#include "data/catalogue/catalogue_records.h"
#include "data/library/catalogue_favorites.h"
#include "data/library/continue_watching.h"
#include "data/library/library_engine.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "platform/state/watch.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/library/library_frame.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace velmora {

class BucketRails;
class ContinueRail;
class ImageSource;
class LoaderImageSource;
class PosterGrid;
class PosterRail;
class TmdbPoster;

// Specialised for VodItem and SeriesItem in library_page_kinds.h.
template <typename Item>
struct LibraryPageKind;

template <typename Item>
class LibraryPage : public QWidget
{
public:
    using Entry = LibraryEntry<Item>;
    using Entries = QList<Entry>;

    ~LibraryPage() override;

    [[nodiscard]] LibraryFrame *frame() const { return m_frame; }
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
    [[nodiscard]] QWidget *currentView() const { return m_frame->currentView(); }
    // The rails shown, in page order (the continue-watching rail included).
    [[nodiscard]] QList<PosterRail *> shownRails() const { return m_frame->shownRails(); }
    // The titles the grid shows, in its order.
    [[nodiscard]] Entries gridEntries() const;
    [[nodiscard]] qsizetype gridCount() const { return qsizetype(m_gridRows.size()); }

protected:
    // images: where pictures come from; none: the application's image loader.
    LibraryPage(ProviderContainer &container, QWidget *parent, ImageSource *images);
    // Fills the body and starts watching; the page's own constructor calls it, so the hooks are its own.
    void build();

    // The page's own rails: made and added before "Favorites" and after it, watched after the shared
    // lists, filled whenever the shared rails are.
    virtual void addRailsBeforeFavorites() {}
    virtual void addRailsAfterFavorites() {}
    virtual void watchOwnProviders() {}
    virtual void refreshOwnRails() {}
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A rail in the body's column whose tiles open their titles.
    PosterRail *addTitleRail(const QString &title, std::function<void()> onHeaderTap = {});
    void setTitleRail(PosterRail *rail, const Entries &entries);
    void refreshFixedRails();

    [[nodiscard]] Watch &watcher() { return m_watch; }
    [[nodiscard]] const RatingCap &cap() const { return m_lists.cap; }
    // The sources of the capped catalogue.
    [[nodiscard]] const QList<IptvProviderPtr> &sources() const { return m_lists.sources; }

private:
    using Kind = LibraryPageKind<Item>;

    struct Lists
    {
        AsyncStatus catalogueStatus = AsyncStatus::Loading;
        QString catalogueError;
        Entries catalogue;
        RatingCap cap;
        catalogue::FavoriteOverrides favorites;
        std::optional<ContinueItems> continueItems;
        std::optional<Entries> recentlyAdded;
        std::optional<Entries> recentlyWatched;
        QList<IptvProviderPtr> sources;
        QStringList failedSources;  // left out of the catalogue, in words
    };

    void buildSections();
    void watchProviders();

    void showCatalogue();
    void refreshLibrary();
    void refreshGrid();
    // Scrolls the "All" heading to the top, so the results of a search are on screen.
    void revealGrid();
    // Enter or Down in the search field: into the first result.
    void focusFirstResult();
    void refreshBucketRails();
    void prefetchOnce();

    void openGridRow(qsizetype row);
    void openContinue(const ContinueItem &item);
    void removeContinue(const ContinueItem &item);
    void shuffle();

    Watch m_watch;
    std::unique_ptr<LoaderImageSource> m_ownImages;
    TmdbPoster *m_posters = nullptr;
    Lists m_lists;

    // What the page's controls chose; forgotten when the page goes.
    std::optional<QString> m_source;
    LibraryFilter m_filter;
    bool m_prefetched = false;

    Entries m_titles;  // the page's titles: capped and of the chosen source, in catalogue order
    PreparedLibrary<Item> m_prepared;
    QStringList m_genreOptions;
    QStringList m_yearOptions;
    std::optional<FilterBarValues> m_barValues;
    // The grid's titles as places in m_prepared's entries, and each entry's tile at the same place.
    std::vector<qsizetype> m_gridRows;
    QList<Tile> m_gridTiles;
    QHash<PosterRail *, Entries> m_railEntries;

    LibraryFrame *m_frame = nullptr;
    LibraryBody *m_body = nullptr;
    FilterBar *m_filterBar = nullptr;
    ContinueRail *m_continue = nullptr;
    PosterRail *m_recentlyAdded = nullptr;
    PosterRail *m_recentlyWatched = nullptr;
    PosterRail *m_favorites = nullptr;
    std::unique_ptr<BucketRails> m_bucketRails;
    RailHeader *m_allHeader = nullptr;
    PosterGrid *m_grid = nullptr;
    QLabel *m_gridEmpty = nullptr;
};

extern template class LibraryPage<VodItem>;
extern template class LibraryPage<SeriesItem>;

}  // namespace velmora
