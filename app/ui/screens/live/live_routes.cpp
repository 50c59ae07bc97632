/*
 * Ties the live, guide and channel override routes to factories that build their screens. The
 * factories hold the container by reference, so it must outlive them.
 */
#include "ui/screens/live/live_routes.h"

#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/live/channel_overrides_screen.h"
#include "ui/screens/live/home_screen.h"
#include "ui/screens/guide/epg_screen.h"
#include "ui/screens/placeholder_screen.h"

namespace velmora {

void registerLiveRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::live, [&container] { return new HomeScreen(container); });
    // The guide cannot be built without a source; a null one yields no widget.
    registry.add(routes::epg, [&container](const routes::Source &source) -> QWidget * {
        return source ? new EpgScreen(container, source) : nullptr;
    });
    registry.add(routes::channelOverrides, [&container] { return new ChannelOverridesScreen(container); });
}

}  // namespace velmora
