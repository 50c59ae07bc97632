/*
 * Declares the function that adds the live pages' routes to a registry.
 */
#pragma once

namespace velmora {

class ProviderContainer;
class RouteRegistry;

void registerLiveRoutes(RouteRegistry &registry, ProviderContainer &container);

}  // namespace velmora
