#pragma once

// Which channel the floating mini player shows; absent means it is closed. Set by its users (the full
// player's minimise action, a long press in the live-TV home); cleared by the mini player itself, and by a
// switch of profile, so that one profile's stream never plays on under another.

#include "data/channel.h"
#include "platform/state/state.h"

#include <optional>

namespace velmora {

class MiniPlayerNotifier : public Notifier<std::optional<Channel>>
{
public:
    std::optional<Channel> build(Ref ref);
    void show(Channel channel) { setState(std::move(channel)); }
    void clear() { setState(std::nullopt); }
};

extern const NotifierProvider<MiniPlayerNotifier> miniPlayerProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, MiniPlayerNotifier::State);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, MiniPlayerNotifier);

}  // namespace velmora
