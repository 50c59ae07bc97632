/*
 * Gives the route registry one builder for each library route and for search. Each builder is a
 * lambda that makes a new screen when it runs, so the cost of a screen falls on opening it and not
 * on registering it. Routes with a key take it as the lambda's parameter and pass it to the screen
 * together with the provider container.
 */
#include "ui/screens/library/library_routes.h"

#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/library/bucket_screen.h"
#include "ui/screens/library/collection_screen.h"
#include "ui/screens/library/continue_screen.h"
#include "ui/screens/library/detail/movie_detail_screen.h"
#include "ui/screens/library/detail/series_detail_screen.h"
#include "ui/screens/library/history_screen.h"
#include "ui/screens/library/movies_screen.h"
#include "ui/screens/library/person_screen.h"
#include "ui/screens/library/series_screen.h"
#include "ui/screens/library/tonight_screen.h"
#include "ui/screens/library/watchlist_screen.h"
#include "ui/screens/search/search_screen.h"

namespace velmora {

// The lambdas hold container by reference, so it has to outlive every later call of a builder.
void registerLibraryRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::movies, [&container] { return new MoviesScreen(container); });
    registry.add(routes::series, [&container] { return new SeriesScreen(container); });
    registry.add(routes::seriesDetail, [&container](const SeriesDetailKey &key) { return new SeriesDetailScreen(container, key); });
    registry.add(routes::movieDetail, [&container](const MovieDetailKey &key) { return new MovieDetailScreen(container, key); });
    registry.add(routes::person, [&container](const QString &name) { return new PersonScreen(container, name); });
    registry.add(routes::bucket, [&container](const BucketKey &key) { return new BucketScreen(container, key); });
    registry.add(routes::collection, [&container](const CollectionKey &key) { return new CollectionScreen(container, key); });
    // Search needs a source: without one the builder returns nullptr instead of a screen. The
    // written return type makes the result a plain QWidget pointer in both cases.
    registry.add(routes::search, [&container](const routes::Source &source) -> QWidget * {
        return source ? new SearchScreen(container, source) : nullptr;
    });
    registry.add(routes::plexWatchlist, [&container] { return new PlexWatchlistScreen(container); });
    registry.add(routes::continueWatching, [&container] { return new ContinueWatchingScreen(container); });
    registry.add(routes::tonight, [&container] { return new TonightScreen(container); });
    registry.add(routes::history, [&container] { return new HistoryScreen(container); });
}

}  // namespace velmora
