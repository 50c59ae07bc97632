#include "data/favorites/recents_notifier.h"

#include "data/favorites/favorites_cloud.h"
#include "data/profiles/profile_entries.h"
#include "platform/state/instantiate.h"

namespace velmora {

QStringList RecentsNotifier::mergeCloud(const QStringList &local, const QStringList &cloud)
{
    QStringList merged;
    for (const QString &id : cloud + local)
        if (!merged.contains(id))
            merged.append(id);
    return merged.mid(0, kLimit);
}

QCoro::Task<QStringList> RecentsNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::recents);
    // A longer list written by an older version is only cut by the next change or merge.
    QStringList ids = readStoredIdList(*deps.prefs, key);
    if (auto cloud = deps.profileCloud()) {
        try {
            const QStringList pulled = co_await cloud->area<RecentsCloud>().pull();
            ids = mergeCloud(ids, pulled);
            writeStoredIdList(*deps.prefs, key, ids);
        } catch (...) {
            // The local list stands.
        }
    }
    co_return ids;
}

QCoro::Task<> RecentsNotifier::persist(QStringList ids)
{
    writeStoredIdList(*m_deps.prefs, m_deps.profileKey(prefkeys::recents), ids);
    co_return;
}

QCoro::Task<> RecentsNotifier::push(QString channelId)
{
    const Change change = [channelId](const QStringList &current) -> std::optional<QStringList> {
        QStringList ids{channelId};
        for (const QString &id : current)
            if (id != channelId)
                ids.append(id);
        return ids.mid(0, kLimit);
    };
    const Push mirror = [this, channelId](const QStringList &) -> std::optional<QCoro::Task<>> {
        if (auto sync = m_deps.profileSync())
            return sync->area<RecentsCloud>().push(channelId);
        return std::nullopt;
    };
    co_await mutate(change, mirror);
}

const AsyncNotifierProvider<RecentsNotifier> recentsProvider({.name = "recentsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, RecentsNotifier);

}  // namespace velmora
