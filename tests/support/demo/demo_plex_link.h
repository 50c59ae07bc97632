#pragma once

// The demo's Plex account linked as Settings would leave it, so the watchlist page and the films page's
// watchlist rail have the demo account's watchlist from the start.

#include "platform/state/provider_container.h"

#include <QCoroTask>

namespace velmora::demo {

// Links the demo Plex account while no Plex account is linked.
QCoro::Task<> linkDemoPlexAccount(ProviderContainer &container);

}  // namespace velmora::demo
