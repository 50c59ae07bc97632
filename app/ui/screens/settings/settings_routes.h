#pragma once

namespace velmora {

class ProviderContainer;
class RouteRegistry;

void registerSettingsRoutes(RouteRegistry &registry, ProviderContainer &container);

}  // namespace velmora
