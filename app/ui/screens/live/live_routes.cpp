#include "ui/screens/live/live_routes.h"

#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/live/channel_overrides_screen.h"
#include "ui/screens/live/home_screen.h"
#include "ui/screens/placeholder_screen.h"

namespace velmora {

void registerLiveRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::live, [&container] { return new HomeScreen(container); });
    registry.add(routes::epg, [](const routes::Source &source) {
        return new PlaceholderScreen(QStringLiteral("EpgScreen"), source ? source->name : QString());
    });
    registry.add(routes::channelOverrides, [&container] { return new ChannelOverridesScreen(container); });
}

}  // namespace velmora
