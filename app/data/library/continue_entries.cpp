#include "data/library/continue_entries.h"

#include <QHash>

#include <algorithm>

namespace velmora {

QList<ContinueItem> continuePageEntries(const QList<ContinueItem> &items, const RatingCap &cap)
{
    QList<ContinueItem> kept;
    QList<ContinueItem> latestEpisodes;  // one per series, in the order each series was first met
    QHash<QString, qsizetype> placeOfSeries;
    for (const ContinueItem &item : cap.keep(items)) {
        if (item.kind != ContinueKind::episode || !item.series) {
            kept.append(item);
            continue;
        }
        const auto place = placeOfSeries.constFind(item.series->id);
        if (place == placeOfSeries.constEnd()) {
            placeOfSeries.insert(item.series->id, latestEpisodes.size());
            latestEpisodes.append(item);
        } else if (item.lastPlayedMs > latestEpisodes[*place].lastPlayedMs) {
            latestEpisodes[*place] = item;
        }
    }
    kept += latestEpisodes;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ContinueItem &a, const ContinueItem &b) { return a.lastPlayedMs > b.lastPlayedMs; });
    return kept;
}

QString continueResumeKey(const ContinueItem &item)
{
    if (item.kind == ContinueKind::episode && item.episode)
        return catalogue_ids::episode(item.provider ? item.provider->id : QString(), item.episode->nativeId);
    if (item.movie)
        return item.movie->id;
    return item.title;
}

}  // namespace velmora
