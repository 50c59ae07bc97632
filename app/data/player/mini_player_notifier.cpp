#include "data/player/mini_player_notifier.h"

namespace velmora {

const NotifierProvider<MiniPlayerNotifier> miniPlayerProvider({.name = "miniPlayerProvider"});

}  // namespace velmora
