#include "ui/screens/live/live_routes.h"

#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/placeholder_screen.h"

namespace velmora {

void registerLiveRoutes(RouteRegistry &registry, ProviderContainer &)
{
    registry.add(routes::live, placeholderPage("HomeScreen"));
    registry.add(routes::epg, [](const routes::Source &source) {
        return new PlaceholderScreen(QStringLiteral("EpgScreen"), source ? source->name : QString());
    });
    registry.add(routes::channelOverrides, placeholderPage("ChannelOverridesScreen"));
}

}  // namespace velmora
