#pragma once

// How long a refused reply asks to be left alone: its Retry-After, in seconds or as an HTTP date.

#include "platform/net/http_exception.h"

#include <chrono>
#include <optional>

namespace velmora {

// None without the header or with one that cannot be read; at most a day.
[[nodiscard]] std::optional<std::chrono::milliseconds> retryAfterOf(const HttpException &failure);

}  // namespace velmora
