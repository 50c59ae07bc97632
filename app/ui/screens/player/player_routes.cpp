#include "ui/screens/player/player_routes.h"

#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/quad/quad_view_screen.h"

namespace velmora {

void registerPlayerRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::play, [&container](const Channel &channel) { return new PlayerScreen(container, channel); });
    registry.add(routes::quad, [&container](const QuadViewArgs &args) { return new QuadViewScreen(container, args); });
}

}  // namespace velmora
