#pragma once

// The channels of a source that the screens list: adult channels never, the rest through the source's
// line-up filters. Recomputed when either the channels or the filters change.

#include "data/line_up.h"
#include "data/sources/iptv_provider.h"
#include "data/live/channel_prefs.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QList>

namespace velmora {

[[nodiscard]] LineUp visibleChannels(const LineUp &channels, const ChannelPrefs &prefs);

[[nodiscard]] QCoro::Task<LineUp> buildVisibleChannels(Ref ref, IptvProviderPtr source);

extern const FutureProviderFamily<IptvProviderPtr, LineUp> visibleChannelsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, LineUp);

}  // namespace velmora
