#include "data/favorites/cloud_merge.h"

#include <QHash>

#include <algorithm>

namespace velmora {

QStringList mergeFavorites(const QStringList &local, const QSet<QString> &cloud,
                           const std::optional<QSet<QString>> &base, const QList<OutboxEntry> &pending)
{
    // The last waiting change of each channel decides: true for an add.
    QHash<QString, bool> waiting;
    waiting.reserve(pending.size());
    for (const OutboxEntry &entry : pending)
        if (entry.op != OutboxEntry::Op::Played)
            waiting.insert(entry.itemId, entry.op == OutboxEntry::Op::Add);
    const auto knownBefore = [&base](const QString &id) { return base && base->contains(id); };

    QStringList merged;
    merged.reserve(local.size() + cloud.size());
    QSet<QString> seen;
    seen.reserve(local.size() + cloud.size());
    for (const QString &id : local) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const auto change = waiting.constFind(id);
        const bool stays = change != waiting.cend() ? *change : cloud.contains(id) || !knownBefore(id);
        if (stays)
            merged.append(id);
    }
    QStringList extra;
    for (const QString &id : cloud) {
        if (seen.contains(id))
            continue;
        const auto change = waiting.constFind(id);
        const bool comes = change != waiting.cend() ? *change : !knownBefore(id);
        if (comes)
            extra.append(id);
    }
    // The account's copy has no order; keep the merge stable from one load to the next.
    std::sort(extra.begin(), extra.end());
    merged += extra;
    return merged;
}

QStringList mergeRecents(const QStringList &local, const QList<RecentPlay> &cloud, const QList<OutboxEntry> &pending,
                         qsizetype limit)
{
    QHash<QString, qint64> waiting;
    for (const OutboxEntry &entry : pending)
        if (entry.op == OutboxEntry::Op::Played)
            waiting.insert(entry.itemId, std::max(entry.atMs, waiting.value(entry.itemId)));
    QHash<QString, qint64> cloudTimes;
    cloudTimes.reserve(cloud.size());
    for (const RecentPlay &play : cloud)
        if (!cloudTimes.contains(play.channelId))
            cloudTimes.insert(play.channelId, play.watchedMs);

    // A waiting play moves its channel only when it is later than the account's.
    QList<RecentPlay> moved;
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        const auto known = cloudTimes.constFind(it.key());
        if (known == cloudTimes.cend() || *known < it.value())
            moved.append({it.key(), it.value()});
    }
    std::sort(moved.begin(), moved.end(), [](const RecentPlay &a, const RecentPlay &b) {
        return a.watchedMs != b.watchedMs ? a.watchedMs > b.watchedMs : a.channelId < b.channelId;
    });
    QSet<QString> movedIds;
    for (const RecentPlay &play : moved)
        movedIds.insert(play.channelId);

    QStringList merged;
    QSet<QString> seen;
    const auto take = [&](const QString &id) {
        if (merged.size() < limit && !seen.contains(id)) {
            seen.insert(id);
            merged.append(id);
        }
    };
    // Both runs are newest first: one pass in step.
    qsizetype m = 0;
    for (const RecentPlay &play : cloud) {
        if (movedIds.contains(play.channelId))
            continue;
        while (m < moved.size() && moved[m].watchedMs > play.watchedMs)
            take(moved[m++].channelId);
        take(play.channelId);
    }
    while (m < moved.size())
        take(moved[m++].channelId);
    for (const QString &id : local)
        take(id);
    return merged;
}

}  // namespace velmora
