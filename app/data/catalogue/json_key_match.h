#pragma once

// Field names of a server's reply matched as bytes: a reader sorts a key by its length first (a switch), then
// compares it with the one or two names of that length, each a compare of a size known when compiling.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace velmora::server_json {

template <std::size_t N>
[[nodiscard]] inline bool isKey(std::string_view key, const char (&name)[N])
{
    return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
}

}  // namespace velmora::server_json
