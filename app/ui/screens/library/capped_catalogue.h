#pragma once

// The films and series a bucket or person page lists: the whole library after the profile's rating cap.
// A list that is loading or failed counts as empty, so the page fills in once it arrives.

#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"

#include <functional>

namespace velmora {

class Watch;

class CappedCatalogue
{
public:
    // changed runs after every change of the cap or either list.
    void watch(Watch &watch, std::function<void()> changed);

    [[nodiscard]] MovieEntries films() const { return m_cap.keep(m_films); }
    [[nodiscard]] SeriesEntries series() const { return m_cap.keep(m_series); }

private:
    RatingCap m_cap;
    MovieEntries m_films;
    SeriesEntries m_series;
};

}  // namespace velmora
