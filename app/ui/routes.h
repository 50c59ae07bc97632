/*
 * Ties each path to the type of argument its page takes, and lists the paths for the route table.
 * The typed overloads of Router read that type from the constant, so a wrong argument fails at
 * compile time. A new route needs its constant here, its path in tableOrder() and a registration:
 * RouteRegistry throws for a path outside the order it was given, and for a listed one without a
 * page.
 */
#pragma once

// The 29 routes of the application, each with the type of its argument. Navigate with these, never with
// a path typed at the call site:  Router::of(this)->push(routes::play, channel);

#include "data/catalogue/catalogue_keys.h"
#include "data/channel.h"
#include "data/player/quad_view_args.h"
#include "data/sources/iptv_provider.h"
#include "ui/router/route_path.h"

#include <memory>
#include <vector>

namespace velmora::routes {

using Source = std::shared_ptr<const IptvProvider>;
inline constexpr PlainRoute root{"/"};
inline constexpr PlainRoute live{"/live"};
inline constexpr PlainRoute addProvider{"/add"};
inline constexpr RequiredRoute<Channel> play{"/play"};
inline constexpr OptionalRoute<QuadViewArgs> quad{"/quad"};
// The router matches the argument by exact type. A typed push converts a pointer to a non-const
// provider into Source, but a std::any holding that other pointer type would not match.
inline constexpr RequiredRoute<Source> epg{"/epg"};
inline constexpr PlainRoute movies{"/movies"};
inline constexpr PlainRoute series{"/series"};
inline constexpr RequiredRoute<SeriesDetailKey> seriesDetail{"/series-detail"};
inline constexpr RequiredRoute<MovieDetailKey> movieDetail{"/movie-detail"};
inline constexpr OptionalRoute<QString> person{"/person"};
inline constexpr RequiredRoute<BucketKey> bucket{"/bucket"};
inline constexpr RequiredRoute<CollectionKey> collection{"/collection"};
inline constexpr RequiredRoute<Source> search{"/search"};
inline constexpr PlainRoute settings{"/settings"};
inline constexpr PlainRoute devices{"/devices"};
inline constexpr PlainRoute recordings{"/recordings"};
inline constexpr PlainRoute profiles{"/profiles"};
inline constexpr PlainRoute manageProviders{"/providers/manage"};
inline constexpr PlainRoute plexWatchlist{"/plex/watchlist"};
inline constexpr PlainRoute continueWatching{"/continue"};
inline constexpr PlainRoute tonight{"/tonight"};
inline constexpr PlainRoute downloads{"/downloads"};
inline constexpr PlainRoute history{"/history"};
inline constexpr PlainRoute channelOverrides{"/channel-overrides"};
inline constexpr PlainRoute exportData{"/export"};
inline constexpr PlainRoute login{"/login"};
inline constexpr PlainRoute pairTv{"/pair-tv"};
// Paths are compared whole, so "/pair" does not catch "/pair-tv". For "/pair?code=x" the query is
// cut off before matching.
inline constexpr PlainRoute pair{"/pair"};

// The table's order.
[[nodiscard]] inline std::vector<const char *> tableOrder()
{
    // Each constant above stands here once. A path listed twice would leave its second slot empty,
    // since place() fills the first match.
    return {root.path,          live.path,        addProvider.path,     play.path,        quad.path,
            epg.path,           movies.path,      series.path,          seriesDetail.path, movieDetail.path,
            person.path,        bucket.path,      collection.path,      search.path,      settings.path,
            devices.path,       recordings.path,  profiles.path,        manageProviders.path, plexWatchlist.path,
            continueWatching.path, tonight.path,  downloads.path,       history.path,     channelOverrides.path,
            exportData.path,    login.path,       pairTv.path,          pair.path};
}

}  // namespace velmora::routes
