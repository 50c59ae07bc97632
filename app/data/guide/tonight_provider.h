#pragma once

// The tonight list: programmes starting within the next four hours across every Xtream source.

#include "data/channel.h"
#include "data/guide/epg_programme.h"
#include "data/sources/iptv_provider.h"
#include "platform/state/state.h"

#include <QList>

namespace velmora {

struct TonightItem
{
    EpgProgramme programme;
    Channel channel;  // the live channel that carries it
};

[[nodiscard]] QCoro::Task<QList<TonightItem>> buildTonight(Ref ref);

// Watches the source list, the current profile, and each Xtream source's guide and channels; fails when
// any of those fails.
extern const FutureProvider<QList<TonightItem>> tonightProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<TonightItem>);

}  // namespace velmora
