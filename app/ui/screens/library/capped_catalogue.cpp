/*
 * Stores the latest cap and both uncapped lists, each before the page's callback runs, so films()
 * and series() already reflect the change.
 */
#include "ui/screens/library/capped_catalogue.h"

#include "platform/state/watch.h"

namespace velmora {

void CappedCatalogue::watch(Watch &watch, std::function<void()> changed)
{
    // The callbacks hold this, so the catalogue must stay alive while they are watched.
    watch(ratingCapProvider, [this, changed](const RatingCap &cap) {
        m_cap = cap;
        changed();
    });
    watch(allMoviesProvider, [this, changed](const AsyncValue<MovieEntries> &state) {
        m_films = state.valueOrNull() ? *state.valueOrNull() : MovieEntries();
        changed();
    });
    watch(allSeriesProvider, [this, changed](const AsyncValue<SeriesEntries> &state) {
        m_series = state.valueOrNull() ? *state.valueOrNull() : SeriesEntries();
        changed();
    });
}

}  // namespace velmora
