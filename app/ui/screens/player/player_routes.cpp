#include "ui/screens/player/player_routes.h"

#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/placeholder_screen.h"
#include "ui/screens/player/player_screen.h"

namespace velmora {

void registerPlayerRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::play, [&container](const Channel &channel) { return new PlayerScreen(container, channel); });
    registry.add(routes::quad, [](const QuadViewArgs &args) {
        return new PlaceholderScreen(QStringLiteral("QuadViewScreen"), QStringLiteral("%1 channels, start %2")
                                                                           .arg(args.channels.size())
                                                                           .arg(args.initialIndex));
    });
}

}  // namespace velmora
