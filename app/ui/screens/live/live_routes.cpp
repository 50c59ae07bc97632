#include "ui/screens/live/live_routes.h"

#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/guide/epg_screen.h"
#include "ui/screens/placeholder_screen.h"

namespace velmora {

void registerLiveRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::live, placeholderPage("HomeScreen"));
    registry.add(routes::epg, [&container](const routes::Source &source) -> QWidget * {
        return source ? new EpgScreen(container, source) : makeNotFoundPage(routes::epg.path);
    });
    registry.add(routes::channelOverrides, placeholderPage("ChannelOverridesScreen"));
}

}  // namespace velmora
