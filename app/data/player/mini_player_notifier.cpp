#include "data/player/mini_player_notifier.h"

#include "platform/state/instantiate.h"

namespace velmora {

const NotifierProvider<MiniPlayerNotifier> miniPlayerProvider({.name = "miniPlayerProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, MiniPlayerNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, MiniPlayerNotifier);

}  // namespace velmora
