#include "data/favorites/favorites_notifier.h"

#include "platform/store/best_effort.h"
#include "data/profiles/profile_entries.h"
#include "data/profiles/profiles_notifier.h"

#include <algorithm>

namespace velmora {

namespace {

const QString kPrefix = QStringLiteral("favorites");

}  // namespace

QCoro::Task<QStringList> FavoritesNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_sync = co_await ref.watchAsync(syncRepoProvider);
    m_profileId = ref.watch(currentProfileIdProvider);
    auto prefs = m_prefs;
    auto sync = m_sync;
    const QString profileId = m_profileId;
    const QString key = profileEntryKey(kPrefix, profileId);

    moveLegacyEntry(*prefs, kPrefix, profileId);
    QStringList ids = readStoredIdList(*prefs, key);
    ids.removeDuplicates();
    if (isSyncedProfile(profileId) && sync->isSignedIn()) {
        try {
            const QSet<QString> cloud = co_await sync->pullFavorites();
            QStringList extra;
            for (const QString &id : cloud)
                if (!ids.contains(id))
                    extra.append(id);
            // The cloud copy has no order; keep the merge stable from one load to the next.
            std::sort(extra.begin(), extra.end());
            ids += extra;
            writeStoredIdList(*prefs, key, ids);
        } catch (...) {
            // The local set stands.
        }
    }
    co_return ids;
}

QCoro::Task<> FavoritesNotifier::toggle(QString channelId)
{
    auto self = keepAlive();
    auto turn = co_await m_mutations.acquire();
    QStringList ids = co_await future();
    const bool removing = ids.contains(channelId);
    if (removing)
        ids.removeAll(channelId);
    else
        ids.append(channelId);
    writeStoredIdList(*m_prefs, profileEntryKey(kPrefix, m_profileId), ids);
    setData(ids);
    if (!isSyncedProfile(m_profileId))
        co_return;
    auto sync = m_sync;
    if (removing)
        co_await bestEffort(sync->pushFavoriteRemove(channelId));
    else
        co_await bestEffort(sync->pushFavoriteAdd(channelId));
}

const AsyncNotifierProvider<FavoritesNotifier> favoritesProvider({.name = "favoritesProvider"});

}  // namespace velmora
