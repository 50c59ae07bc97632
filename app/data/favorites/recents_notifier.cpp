#include "data/favorites/recents_notifier.h"

#include "data/favorites/channel_outbox.h"
#include "data/favorites/cloud_merge.h"
#include "data/favorites/favorites_cloud.h"
#include "data/profiles/profile_entries.h"
#include "platform/state/instantiate.h"
#include "platform/state/run_detached.h"

namespace velmora {

namespace {

QCoro::Task<> sendPlay(SyncRepo &repo, OutboxEntry entry)
{
    return repo.area<RecentsCloud>().confirmPlayed(entry.itemId, entry.atMs);
}

}  // namespace

QCoro::Task<QStringList> RecentsNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    m_folds = co_await ref.watchAsync(sourceFoldsProvider);
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::recents);
    // A longer list written by an older version is only cut by the next change or merge.
    QStringList ids = readStoredIdList(*deps.prefs, key);
    const quint64 epoch = ++m_epoch;
    bindChannelOutbox(ref, deps, m_outbox, prefkeys::recentsOutbox, QStringLiteral("recently watched channels"),
                      sendPlay);
    // A channel of a copy folded away moves to the copy kept, in its place; a play of it still waiting goes
    // to the account as a play of the kept copy's channel, at the time it was played.
    QList<MovedId> moved;
    const QStringList folded = foldItemIds(ids, m_folds, &moved);
    if (!moved.isEmpty()) {
        ids = folded;
        writeStoredIdList(*deps.prefs, key, ids);
        if (auto sync = travellingSync(deps)) {
            const QList<OutboxEntry> waiting = m_outbox->entries();
            for (const OutboxEntry &entry : waiting)
                if (entry.op == OutboxEntry::Op::Played && m_folds.itemId(entry.itemId) != entry.itemId)
                    m_outbox->post({OutboxEntry::Op::Played, m_folds.itemId(entry.itemId), entry.atMs});
        }
    }
    std::weak_ptr<AsyncNotifier<QStringList>> weak = weak_from_this();
    mergeAfterBuild(deps, [weak, epoch](std::shared_ptr<SyncRepo> cloud) {
        if (auto self = weak.lock())
            runDetached(static_cast<RecentsNotifier &>(*self).mergeCloud(epoch, std::move(cloud)), {});
    });
    co_return ids;
}

QCoro::Task<> RecentsNotifier::mergeCloud(quint64 epoch, std::shared_ptr<SyncRepo> cloud)
{
    auto self = keepAlive();
    // The pull may or may not hold the plays waiting as it starts: they count as waiting either way.
    const QList<OutboxEntry> waitingBefore = m_outbox->entries();
    QList<RecentPlay> pulled;
    QStringList local;
    try {
        pulled = co_await cloud->area<RecentsCloud>().pullPlays();
        local = co_await future();
    } catch (...) {
        co_return;  // the local list stands
    }
    if (epoch != m_epoch)
        co_return;
    const QList<RecentPlay> plays = foldPlays(pulled);
    const SourceFolds folds = m_folds;
    const ChannelMerge merge = [plays, waitingBefore, folds](const QStringList &current,
                                                             const QList<OutboxEntry> &now) {
        return foldItemIds(mergeRecents(current, plays, waitingBefore + now, kLimit), folds);
    };
    const PreparedMerge prepared = co_await prepareMerge("recents merge", pulled.size(), local, m_outbox, merge);
    const Change change = [&](QStringList current) -> std::optional<QStringList> {
        if (epoch != m_epoch)
            return std::nullopt;
        return settleMerge(prepared, current, *m_outbox, merge);
    };
    co_await mutate(change);
}

QList<RecentPlay> RecentsNotifier::foldPlays(const QList<RecentPlay> &pulled)
{
    if (m_folds.isEmpty())
        return pulled;
    QHash<QString, qint64> latest;
    for (const RecentPlay &play : pulled)
        latest.insert(play.channelId, std::max(play.watchedMs, latest.value(play.channelId)));
    QList<RecentPlay> plays;
    plays.reserve(pulled.size());
    auto sync = travellingSync(m_deps);
    for (const RecentPlay &play : pulled) {
        const QString kept = m_folds.itemId(play.channelId);
        // The account learns the play under the kept copy's channel once, at the time it was played.
        if (kept != play.channelId && sync && latest.value(kept, -1) < play.watchedMs) {
            m_outbox->post({OutboxEntry::Op::Played, kept, play.watchedMs});
            latest.insert(kept, play.watchedMs);
        }
        plays.append({kept, play.watchedMs});
    }
    return plays;
}

QCoro::Task<> RecentsNotifier::persist(QStringList ids)
{
    writeStoredIdList(*m_deps.prefs, m_deps.profileKey(prefkeys::recents), ids);
    co_return;
}

QCoro::Task<> RecentsNotifier::push(QString channelId, std::optional<QString> forProfile)
{
    // The profile is read as the change applies: the store may have been built for another one since.
    const Change change = [this, channelId, forProfile](const QStringList &current) -> std::optional<QStringList> {
        if (!m_deps.serves(forProfile))
            return std::nullopt;
        QStringList ids{channelId};
        for (const QString &id : current)
            if (id != channelId)
                ids.append(id);
        return ids.mid(0, kLimit);
    };
    const Push queue = [this, channelId](const QStringList &) -> std::optional<QCoro::Task<>> {
        // Queued, not sent: nothing here waits on the server.
        if (auto sync = travellingSync(m_deps))
            m_outbox->post({OutboxEntry::Op::Played, channelId, sync->nextStampMs()});
        return std::nullopt;
    };
    co_await mutate(change, queue);
}

const AsyncNotifierProvider<RecentsNotifier> recentsProvider({.name = "recentsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, RecentsNotifier);

}  // namespace velmora
