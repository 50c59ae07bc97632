#pragma once

// "Recommended for you": library films ranked by how often TMDB names them as similar to the user's first
// ten favourite films. TMDB misses and failures only lower the counts.

#include "data/library/library_lists.h"
#include "platform/state/state.h"

namespace velmora {

// At most 20, most recommended first; never a seed itself.
extern const FutureProvider<MovieEntries> recommendedMoviesProvider;

}  // namespace velmora
