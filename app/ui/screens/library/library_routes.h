/*
 * Declares the call that gives a route registry the library's screens.
 */
#pragma once

namespace velmora {

class ProviderContainer;
class RouteRegistry;

void registerLibraryRoutes(RouteRegistry &registry, ProviderContainer &container);

}  // namespace velmora
