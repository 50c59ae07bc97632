#include "ui/screens/settings/settings_routes.h"

#include "ui/router/route_registry.h"
#include "ui/routes.h"
#include "ui/screens/account/devices_screen.h"
#include "ui/screens/account/pair_tv_screen.h"
#include "ui/screens/downloads/downloads_screen.h"
#include "ui/screens/downloads/recordings_screen.h"
#include "ui/screens/export/export_data_screen.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/sources/add_provider_screen.h"
#include "ui/screens/sources/login_screen.h"
#include "ui/screens/sources/manage_providers_screen.h"

namespace velmora {

void registerSettingsRoutes(RouteRegistry &registry, ProviderContainer &container)
{
    registry.add(routes::addProvider, [&container] { return new AddProviderScreen(container); });
    registry.add(routes::settings, [&container] { return new SettingsScreen(container); });
    registry.add(routes::devices, [&container] { return new DevicesScreen(container); });
    registry.add(routes::recordings, [&container] { return new RecordingsScreen(container); });
    registry.add(routes::profiles, [&container] { return new ProfilesScreen(container, true); });
    registry.add(routes::manageProviders, [&container] { return new ManageProvidersScreen(container); });
    registry.add(routes::downloads, [&container] { return new DownloadsScreen(container); });
    registry.add(routes::exportData, [&container] { return new ExportDataScreen(container); });
    registry.add(routes::login, [&container] { return new LoginScreen(container); });
    registry.add(routes::pairTv, [&container] { return new PairTvScreen(container); });
}

}  // namespace velmora
