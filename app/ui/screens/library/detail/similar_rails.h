#pragma once

// "More like this" under a film or a series: what its server finds similar, within the profile's rating
// cap, as one rail of poster tiles. Hidden while it loads, when it fails and when nothing is similar.

#include "data/catalogue/catalogue_records.h"
#include "data/library/rating_cap.h"
#include "platform/state/watch.h"
#include "ui/screens/library/poster_lists.h"

#include <functional>

namespace velmora {

class SimilarMoviesRail : public PosterRail
{
    Q_OBJECT
public:
    SimilarMoviesRail(ProviderContainer &container, PosterSource *posters, IptvProviderPtr provider, QString nativeId,
                      std::function<void(const VodItem &)> onChoose, QWidget *parent = nullptr);
    [[nodiscard]] const QList<VodItem> &films() const { return m_shown; }

private:
    Watch m_watch;
    QList<VodItem> m_shown;
};

class SimilarSeriesRail : public PosterRail
{
    Q_OBJECT
public:
    SimilarSeriesRail(ProviderContainer &container, PosterSource *posters, IptvProviderPtr provider, QString nativeId,
                      std::function<void(const SeriesItem &)> onChoose, QWidget *parent = nullptr);
    [[nodiscard]] const QList<SeriesItem> &series() const { return m_shown; }

private:
    Watch m_watch;
    QList<SeriesItem> m_shown;
};

}  // namespace velmora
