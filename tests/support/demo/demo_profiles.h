#pragma once

// The demo household: the built-in profile and two more, one of them behind a PIN, so the launch picker and
// the profiles page have something to show.

#include "platform/state/provider_container.h"

#include <QCoroTask>

namespace velmora::demo {

inline constexpr const char *kDemoProfilePin = "1234";

// Adds the two profiles while only the built-in one exists; the PIN goes on "Kids".
QCoro::Task<> seedProfiles(ProviderContainer &container);

}  // namespace velmora::demo
