#pragma once

// Reloads the Xtream guides every few hours while somebody watches it (the live-TV home does).

#include "platform/state/state.h"

#include <chrono>
#include <variant>

namespace velmora {

inline constexpr std::chrono::milliseconds kGuideRefreshPeriod = std::chrono::hours(6);

// The refresh period; tests shorten it.
extern const Provider<std::chrono::milliseconds> epgRefreshPeriodProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::chrono::milliseconds);

// No value. The first tick comes one period after the first watch; every tick invalidates the guide of
// every Xtream source of the current list. The ticks stop when the last watcher goes.
[[nodiscard]] std::monostate startEpgAutoRefresh(Ref ref);

extern const Provider<std::monostate> epgAutoRefreshProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::monostate);

}  // namespace velmora
