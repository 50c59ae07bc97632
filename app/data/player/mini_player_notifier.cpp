/*
 * Starts the mini player closed and closes it again when the current profile changes, because
 * build watches the profile id and returns no channel.
 */
#include "data/player/mini_player_notifier.h"

#include "data/profiles/profiles_notifier.h"
#include "platform/state/instantiate.h"

namespace velmora {

std::optional<Channel> MiniPlayerNotifier::build(Ref ref)
{
    ref.watch(currentProfileIdProvider);
    return std::nullopt;
}

const NotifierProvider<MiniPlayerNotifier> miniPlayerProvider({.name = "miniPlayerProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, MiniPlayerNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, MiniPlayerNotifier);

}  // namespace velmora
