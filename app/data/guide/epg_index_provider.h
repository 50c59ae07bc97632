#pragma once

// The guide of each source, loaded on first use and kept while its source record is listed.

#include "data/guide/epg_index.h"
#include "data/sources/iptv_provider.h"
#include "platform/net/http_options.h"
#include "platform/state/state.h"

#include <chrono>

namespace velmora {

inline constexpr std::chrono::seconds kGuideConnectTimeout{30};
inline constexpr std::chrono::seconds kGuideReceiveTimeout{120};

// How much of a feed is read, and for how long; tests lower them.
struct GuideDownloadLimits
{
    qint64 maxBytes = 1'000'000'000;
    std::chrono::milliseconds deadline = kListDeadline;
};
extern const Provider<GuideDownloadLimits> guideDownloadLimitsProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, GuideDownloadLimits);

// Sources other than Xtream have no guide (the empty index). Download and parse failures give the empty
// index too, carrying why (EpgIndex::failure, redacted) for the screens to say; an Xtream source without
// its server, user name or password fails before any request.
// Kept after its last watcher goes, until invalidated, while the record is in the provider list; once the
// list no longer holds the record, the guide goes with its last watcher.
[[nodiscard]] QCoro::Task<EpgIndex> loadEpgIndex(Ref ref, IptvProviderPtr source);

extern const FutureProviderFamily<IptvProviderPtr, EpgIndex> epgIndexProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, EpgIndex);

}  // namespace velmora
