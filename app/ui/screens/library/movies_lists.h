#pragma once

// What the films page keeps of the providers it watches, shared by its two source files.

#include "data/catalogue/collections_provider.h"
#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/library/plex_watchlist.h"
#include "data/library/recommendations.h"
#include "ui/screens/library/movies_screen.h"

#include <optional>

namespace velmora {

// Posters looked up ahead of the screen.
inline constexpr int kPrefetchLimit = 60;

struct MoviesScreen::Lists
{
    AsyncStatus catalogueStatus = AsyncStatus::Loading;
    QString catalogueError;
    MovieEntries catalogue;
    RatingCap cap;
    catalogue::FavoriteOverrides favorites;
    std::optional<ContinueItems> continueItems;
    std::optional<MovieEntries> recentlyAdded;
    std::optional<MovieEntries> recentlyWatched;
    std::optional<MovieEntries> recommended;
    std::optional<QList<WatchlistEntry>> watchlist;
    std::optional<QList<CollectionEntry>> collections;
    QList<IptvProviderPtr> sources;  // of the capped catalogue
};

}  // namespace velmora
