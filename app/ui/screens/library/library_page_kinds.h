#pragma once

// What tells the films page from the series page, for the body both use: texts, the lists it watches, its
// tiles, and how a continue-watching entry opens and is removed. Each page's source file defines its kind.

#include "data/catalogue/catalogue_records.h"
#include "data/library/library_lists.h"
#include "data/tmdb/tmdb_records.h"
#include "ui/screens/library/library_frame.h"
#include "ui/screens/library/library_page.h"
#include "ui/screens/library/movie_tiles.h"
#include "ui/screens/library/series_tiles.h"

#include <optional>

namespace velmora {

struct LibraryPageTexts
{
    QString objectName;
    LibraryFrameTexts frame;
    QString allHeading;  // over the grid
    QString noneMatch;   // in place of the grid
};

template <>
struct LibraryPageKind<VodItem>
{
    static constexpr ContinueKind continueKind = ContinueKind::movie;
    static constexpr CatalogueList catalogueList = CatalogueList::films;
    static constexpr bool unwatchedChip = false;
    static constexpr const FutureProvider<MovieEntries> &allTitles = allMoviesProvider;
    static constexpr const FutureProvider<QStringList> &failedSources = failedMovieSourcesProvider;
    static constexpr const FutureProvider<MovieEntries> &recentlyAdded = recentlyAddedMoviesProvider;
    static constexpr const FutureProviderFamily<int, MovieEntries> &recentlyWatched = recentlyWatchedMoviesProvider;
    static constexpr Tile (*railTile)(const MovieEntry &) = filmRailTile;
    static constexpr Tile (*gridTile)(const MovieEntry &) = filmGridTile;

    [[nodiscard]] static LibraryPageTexts texts();
    // What a film without a poster of its own is looked up by.
    [[nodiscard]] static TmdbQuery posterQuery(const VodItem &film);
    [[nodiscard]] static std::optional<MovieEntry> continueTitle(const ContinueItem &item);
    // The key the player keeps the entry's resume position under.
    [[nodiscard]] static std::optional<QString> resumeKey(const ContinueItem &item);
};

template <>
struct LibraryPageKind<SeriesItem>
{
    static constexpr ContinueKind continueKind = ContinueKind::episode;
    static constexpr CatalogueList catalogueList = CatalogueList::series;
    static constexpr bool unwatchedChip = true;
    static constexpr const FutureProvider<SeriesEntries> &allTitles = allSeriesProvider;
    static constexpr const FutureProvider<QStringList> &failedSources = failedSeriesSourcesProvider;
    static constexpr const FutureProvider<SeriesEntries> &recentlyAdded = recentlyAddedSeriesProvider;
    static constexpr const FutureProviderFamily<int, SeriesEntries> &recentlyWatched = recentlyWatchedSeriesProvider;
    static constexpr Tile (*railTile)(const SeriesEntry &) = seriesRailTile;
    static constexpr Tile (*gridTile)(const SeriesEntry &) = seriesGridTile;

    [[nodiscard]] static LibraryPageTexts texts();
    [[nodiscard]] static TmdbQuery posterQuery(const SeriesItem &series);
    [[nodiscard]] static std::optional<SeriesEntry> continueTitle(const ContinueItem &item);
    [[nodiscard]] static std::optional<QString> resumeKey(const ContinueItem &item);
};

}  // namespace velmora
