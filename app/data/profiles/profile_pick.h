#pragma once

// Whether the window waits for a profile to be picked before it shows any page. At launch the root view
// decides by the profile list; a pick ends the wait for the rest of the run. It is required again when the
// profile in use was deleted and the one that took its place is not entered (its PIN was refused): then the
// picker shows whatever the list holds.

#include "platform/state/state.h"

namespace velmora {

enum class ProfilePick { AtLaunch, Picked, Required };

class ProfilePickNotifier : public Notifier<ProfilePick>
{
public:
    ProfilePick build(Ref) { return ProfilePick::AtLaunch; }
    void markPicked() { setState(ProfilePick::Picked); }
    void require() { setState(ProfilePick::Required); }
};

extern const NotifierProvider<ProfilePickNotifier> profilePickProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, ProfilePickNotifier::State);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, ProfilePickNotifier);

}  // namespace velmora
