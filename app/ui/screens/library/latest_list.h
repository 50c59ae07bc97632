#pragma once

// A library page's copy of a list it watches: the latest list the provider had, kept while it reloads or
// after a failed reload; none until the first list arrives.

#include <optional>

namespace velmora {

template <typename T, typename State>
void keepLatest(std::optional<T> &slot, const State &state)
{
    if (const auto *value = state.valueOrNull())
        slot = *value;
}

}  // namespace velmora
