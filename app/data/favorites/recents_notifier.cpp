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
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::recents);
    // A longer list written by an older version is only cut by the next change or merge.
    QStringList ids = readStoredIdList(*deps.prefs, key);
    const quint64 epoch = ++m_epoch;
    bindChannelOutbox(ref, deps, m_outbox, prefkeys::recentsOutbox, QStringLiteral("recently watched channels"),
                      sendPlay);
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
    const ChannelMerge merge = [pulled, waitingBefore](const QStringList &current, const QList<OutboxEntry> &now) {
        return mergeRecents(current, pulled, waitingBefore + now, kLimit);
    };
    const PreparedMerge prepared = co_await prepareMerge("recents merge", pulled.size(), local, m_outbox, merge);
    const Change change = [&](QStringList current) -> std::optional<QStringList> {
        if (epoch != m_epoch)
            return std::nullopt;
        return settleMerge(prepared, current, *m_outbox, merge);
    };
    co_await mutate(change);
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
