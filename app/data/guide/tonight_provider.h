#pragma once

// The tonight list: programmes starting within the next four hours across every Xtream source.

#include "data/channel.h"
#include "data/guide/epg_programme.h"
#include "data/iptv_provider.h"
#include "platform/state/state.h"

#include <QList>

namespace velmora {

struct TonightItem
{
    EpgProgramme programme;
    Channel channel;  // the live channel that carries it
};

// The channel list of a source as the tonight list reads it. The application points this at the live
// channel loader; until then a source contributes no channels.
inline const FutureProviderFamily<IptvProviderPtr, QList<Channel>> tonightChannelsProvider(
    [](Ref, IptvProviderPtr) -> QCoro::Task<QList<Channel>> { co_return QList<Channel>{}; },
    {.autoDispose = true, .name = "tonightChannelsProvider"});

[[nodiscard]] QCoro::Task<QList<TonightItem>> buildTonight(Ref ref);

// Watches the source list, the current profile, and each Xtream source's guide and channels; fails when
// any of those fails.
inline const FutureProvider<QList<TonightItem>> tonightProvider([](Ref ref) { return buildTonight(std::move(ref)); },
                                                                {.autoDispose = true, .name = "tonightProvider"});

}  // namespace velmora
