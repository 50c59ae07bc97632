#include "ui/route_table.h"

#include "data/channel.h"
#include "data/sources/iptv_provider.h"
#include "data/player/quad_view_args.h"
#include "ui/root_screen.h"
#include "ui/screens/placeholder_screen.h"

#include <memory>

namespace velmora {

namespace {

using Argument = std::shared_ptr<const IptvProvider>;

Route plain(const char *path, const char *screen)
{
    return Route{QString::fromLatin1(path),
                 [name = QString::fromLatin1(screen)](const std::any &) { return new PlaceholderScreen(name); },
                 {}};
}

// A route whose page needs an argument of type T; nullptr (Page not found) when it is missing or of
// another type.
template<typename T>
Route requiring(const char *path, const char *screen, QString (*describe)(const T &))
{
    return Route{QString::fromLatin1(path),
                 [name = QString::fromLatin1(screen), describe](const std::any &argument) -> QWidget * {
                     const T *value = routeArgument<T>(argument);
                     if (!value)
                         return nullptr;
                     return new PlaceholderScreen(name, describe(*value));
                 },
                 {}};
}

// Library keys are defined by the library screens; until they exist, any argument object stands for one.
Route requiringAny(const char *path, const char *screen)
{
    return Route{QString::fromLatin1(path),
                 [name = QString::fromLatin1(screen)](const std::any &argument) -> QWidget * {
                     if (!argument.has_value())
                         return nullptr;
                     return new PlaceholderScreen(name);
                 },
                 {}};
}

QString describeChannel(const Channel &channel)
{
    return channel.name;
}

QString describeSource(const Argument &source)
{
    return source ? source->name : QString();
}

}  // namespace

std::vector<Route> makeRouteTable(ProviderContainer &container)
{
    ProviderContainer *c = &container;
    std::vector<Route> routes;
    routes.push_back({QStringLiteral("/"), [c](const std::any &) { return new RootScreen(*c); }, {}});
    routes.push_back(plain("/live", "HomeScreen"));
    routes.push_back(plain("/add", "AddProviderScreen"));
    routes.push_back(requiring<Channel>("/play", "PlayerScreen", describeChannel));
    routes.push_back({QStringLiteral("/quad"),
                      [](const std::any &argument) {
                          const QuadViewArgs *given = routeArgument<QuadViewArgs>(argument);
                          const QuadViewArgs args = given ? *given : QuadViewArgs{};
                          return new PlaceholderScreen(QStringLiteral("QuadViewScreen"),
                                                       QStringLiteral("%1 channels, start %2")
                                                           .arg(args.channels.size())
                                                           .arg(args.initialIndex));
                      },
                      {}});
    routes.push_back(requiring<Argument>("/epg", "EpgScreen", describeSource));
    routes.push_back(plain("/movies", "MoviesScreen"));
    routes.push_back(plain("/series", "SeriesScreen"));
    routes.push_back(requiringAny("/series-detail", "SeriesDetailScreen"));
    routes.push_back(requiringAny("/movie-detail", "MovieDetailScreen"));
    routes.push_back({QStringLiteral("/person"),
                      [](const std::any &argument) {
                          const QString *name = routeArgument<QString>(argument);
                          return new PlaceholderScreen(QStringLiteral("PersonScreen"), name ? *name : QString());
                      },
                      {}});
    routes.push_back(requiringAny("/bucket", "BucketScreen"));
    routes.push_back(requiringAny("/collection", "CollectionScreen"));
    routes.push_back(requiring<Argument>("/search", "SearchScreen", describeSource));
    routes.push_back(plain("/settings", "SettingsScreen"));
    routes.push_back(plain("/devices", "DevicesScreen"));
    routes.push_back(plain("/recordings", "RecordingsScreen"));
    routes.push_back(plain("/profiles", "ProfilesScreen"));
    routes.push_back(plain("/providers/manage", "ManageProvidersScreen"));
    routes.push_back(plain("/plex/watchlist", "PlexWatchlistScreen"));
    routes.push_back(plain("/continue", "ContinueWatchingScreen"));
    routes.push_back(plain("/tonight", "TonightScreen"));
    routes.push_back(plain("/downloads", "DownloadsScreen"));
    routes.push_back(plain("/history", "HistoryScreen"));
    routes.push_back(plain("/channel-overrides", "ChannelOverridesScreen"));
    routes.push_back(plain("/export", "ExportDataScreen"));
    routes.push_back(plain("/login", "LoginScreen"));
    routes.push_back(plain("/pair-tv", "PairTvScreen"));
    routes.push_back({QStringLiteral("/pair"), {}, QStringLiteral("/")});
    return routes;
}

}  // namespace velmora
