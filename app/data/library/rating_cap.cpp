/*
 * Decides whether a maximum rating admits a title. The overloads for richer records pick out the
 * rating texts to judge and hand them to the text overload, which passes everything when no cap is
 * set.
 */
#include "data/library/rating_cap.h"

#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "platform/state/instantiate.h"

namespace velmora {

// m_limits reads the member because the parameter has been moved from, so m_maximum must stay
// declared first.
RatingCap::RatingCap(std::optional<QString> maximum)
    : m_maximum(std::move(maximum)), m_limits(m_maximum && !m_maximum->trimmed().isEmpty())
{
}

bool RatingCap::allows(const std::optional<QString> &ageRating) const
{
    return !m_limits || isRatingAllowed(ageRating, m_maximum);
}

bool RatingCap::allows(const ContinueItem &item) const
{
    if (item.movie)
        return allows(*item.movie);
    // An unrated series does not settle it: the episode's own rating is judged instead.
    if (item.series && item.series->ageRating)
        return allows(*item.series);
    if (item.episode)
        return allows(item.episode->ageRating);
    return true;
}

bool RatingCap::allows(const WatchlistEntry &entry) const
{
    return (!entry.match || allows(*entry.match)) && (!entry.seriesMatch || allows(*entry.seriesMatch));
}

const Provider<RatingCap> ratingCapProvider(
    [](Ref ref) { return RatingCap(ref.watch(currentProfileProvider).maxRating); }, {.name = "ratingCapProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, RatingCap);

}  // namespace velmora
