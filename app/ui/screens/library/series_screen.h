#pragma once

// The series library on "/series": the films page's frame and engine over series. A filter bar with the
// "Unwatched" chip, rails (continue watching of episodes, recently added and watched, favourites, the
// largest genres, decades and studios) and the grid of every series that passes the filters. Every series
// opens its detail page. The profile's rating cap applies to every list.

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

#include <memory>
#include <optional>

class QLabel;

namespace velmora {

class BucketRails;
class ContinueRail;
class ImageSource;
class LoaderImageSource;
class PosterGrid;
class PosterRail;
class TmdbPoster;

class SeriesScreen : public QWidget
{
    Q_OBJECT
public:
    // images: where pictures come from; none: the application's image loader.
    explicit SeriesScreen(ProviderContainer &container, QWidget *parent = nullptr, ImageSource *images = nullptr);
    ~SeriesScreen() override;

    [[nodiscard]] LibraryFrame *frame() const { return m_frame; }
    [[nodiscard]] LibraryBody *body() const { return m_body; }
    [[nodiscard]] FilterBar *filterBar() const { return m_filterBar; }
    [[nodiscard]] PosterGrid *grid() const { return m_grid; }
    [[nodiscard]] QLabel *gridEmptyLabel() const { return m_gridEmpty; }
    [[nodiscard]] TmdbPoster *posters() const { return m_posters; }
    [[nodiscard]] const SeriesEntries &gridEntries() const { return m_gridEntries; }

private:
    struct Lists
    {
        AsyncStatus catalogueStatus = AsyncStatus::Loading;
        QString catalogueError;
        SeriesEntries catalogue;
        RatingCap cap;
        catalogue::FavoriteOverrides favorites;
        std::optional<ContinueItems> continueItems;
        std::optional<SeriesEntries> recentlyAdded;
        std::optional<SeriesEntries> recentlyWatched;
        QList<IptvProviderPtr> sources;  // of the capped catalogue
    };

    void buildSections();
    PosterRail *addSeriesRail(const QString &title, std::function<void()> onHeaderTap = {});
    void watchProviders();

    void showCatalogue();
    void refreshLibrary();
    void refreshGrid();
    void refreshFixedRails();
    void refreshBucketRails();
    void prefetchOnce();

    void setSeriesRail(PosterRail *rail, const SeriesEntries &entries);
    void openSeries(const SeriesEntry &entry);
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

    SeriesEntries m_series;  // the page's series: capped and of the chosen source, in catalogue order
    PreparedLibrary<SeriesItem> m_prepared;
    QStringList m_genreOptions;
    QStringList m_yearOptions;
    std::optional<FilterBarValues> m_barValues;
    SeriesEntries m_gridEntries;
    QHash<QString, Tile> m_gridTiles;
    QHash<PosterRail *, SeriesEntries> m_railEntries;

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

}  // namespace velmora
