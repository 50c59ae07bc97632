#pragma once

// A pause that a cancel token cuts short, for polls and retries that must stop when their owner goes.

#include "platform/net/cancel_token.h"

#include <QCoroTask>

#include <chrono>

namespace velmora {

// Waits for the interval, or less when the token is cancelled meanwhile; at once when it already is.
[[nodiscard]] QCoro::Task<> waitOrCancel(std::chrono::milliseconds interval, CancelToken cancel);

}  // namespace velmora
