#pragma once

// How the settings page's Plex link waits for the account token: every 2 s, 150 times, unless a test
// container replaces it with a quicker pace.

#include "data/servers/plex_client.h"
#include "platform/state/state.h"

namespace velmora {

extern const Provider<PlexPinTiming> plexPinTimingProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, PlexPinTiming);

}  // namespace velmora
