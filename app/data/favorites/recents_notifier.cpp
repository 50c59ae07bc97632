#include "data/favorites/recents_notifier.h"

#include "platform/store/best_effort.h"
#include "data/profiles/profile_entries.h"
#include "data/profiles/profiles_notifier.h"

namespace velmora {

namespace {

const QString kPrefix = QStringLiteral("recents");

}  // namespace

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
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    m_profileId = ref.watch(currentProfileIdProvider);
    auto prefs = m_prefs;
    auto sync = m_sync;
    const QString profileId = m_profileId;
    const QString key = profileEntryKey(kPrefix, profileId);

    moveLegacyEntry(*prefs, kPrefix, profileId);
    // A longer list written by an older version is only cut by the next change or merge.
    QStringList ids = readStoredIdList(*prefs, key);
    if (isSyncedProfile(profileId) && sync->isSignedIn()) {
        try {
            const QStringList cloud = co_await sync->pullRecents();
            ids = mergeCloud(ids, cloud);
            writeStoredIdList(*prefs, key, ids);
        } catch (...) {
            // The local list stands.
        }
    }
    co_return ids;
}

QCoro::Task<> RecentsNotifier::push(QString channelId)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    const QStringList current = co_await future();
    QStringList ids{channelId};
    for (const QString &id : current)
        if (id != channelId)
            ids.append(id);
    ids = ids.mid(0, kLimit);
    writeStoredIdList(*m_prefs, profileEntryKey(kPrefix, m_profileId), ids);
    setData(ids);
    if (isSyncedProfile(m_profileId)) {
        auto sync = m_sync;
        co_await bestEffort(sync->pushRecent(channelId));
    }
}

const AsyncNotifierProvider<RecentsNotifier> recentsProvider({.name = "recentsProvider"});

}  // namespace velmora
