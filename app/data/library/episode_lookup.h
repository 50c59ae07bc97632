#pragma once

// Finding an episode in a series' seasons, and the one after it in the play order.

#include "data/catalogue/catalogue_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// The episode's server id in an item id: the text after the last ":episode:" (none without one).
[[nodiscard]] std::optional<QString> episodeNativeIdOf(const QString &itemId);
// The first episode with the id, season after season in the detail's order.
[[nodiscard]] std::optional<Episode> findEpisode(const SeriesDetail &detail, const QString &nativeId);
// The episode a name such as "Show · S2E5 · Title" points at (either case, leading zeros allowed): the first
// of that season numbered so; none for numbers too large for an integer.
[[nodiscard]] std::optional<Episode> findEpisodeByName(const SeriesDetail &detail, const QString &name);
// Seasons by number, each season's episodes by number.
[[nodiscard]] QList<Episode> playOrder(const SeriesDetail &detail);
// The episode after current in the play order; none after the last one.
[[nodiscard]] std::optional<Episode> episodeAfter(const SeriesDetail &detail, const Episode &current);

}  // namespace velmora
