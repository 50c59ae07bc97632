#pragma once

namespace velmora {

class ProviderContainer;
class RouteRegistry;

void registerPlayerRoutes(RouteRegistry &registry, ProviderContainer &container);

}  // namespace velmora
