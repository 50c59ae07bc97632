/*
 * Gives the app the default-constructed PlexPinTiming through a provider, and instantiates that
 * provider's element templates here.
 */
#include "data/servers/plex_pin_timing.h"

#include "platform/state/instantiate.h"

namespace velmora {

const Provider<PlexPinTiming> plexPinTimingProvider([](Ref) { return PlexPinTiming{}; },
                                                    {.name = "plexPinTimingProvider"});
VELMORA_INSTANTIATE_ELEMENTS(VALUE, PlexPinTiming);

}  // namespace velmora
