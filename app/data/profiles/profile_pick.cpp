#include "data/profiles/profile_pick.h"

#include "platform/state/instantiate.h"

namespace velmora {

const NotifierProvider<ProfilePickNotifier> profilePickProvider({.name = "profilePickProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, ProfilePickNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, ProfilePickNotifier);

}  // namespace velmora
