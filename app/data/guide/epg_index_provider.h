#pragma once

// The guide of each source, loaded on first use and kept while its source record is listed.

#include "data/guide/epg_index.h"
#include "data/sources/iptv_provider.h"
#include "platform/state/state.h"

#include <chrono>

namespace velmora {

inline constexpr std::chrono::seconds kGuideConnectTimeout{30};
inline constexpr std::chrono::seconds kGuideReceiveTimeout{120};

// Sources other than Xtream have no guide (the empty index). Download and parse failures give the empty
// index too; an Xtream source without its server, user name or password fails before any request.
// Kept after its last watcher goes, until invalidated, while the record is in the provider list; once the
// list no longer holds the record, the guide goes with its last watcher.
[[nodiscard]] QCoro::Task<EpgIndex> loadEpgIndex(Ref ref, IptvProviderPtr source);

extern const FutureProviderFamily<IptvProviderPtr, EpgIndex> epgIndexProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, EpgIndex);

}  // namespace velmora
