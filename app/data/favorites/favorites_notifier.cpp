#include "data/favorites/favorites_notifier.h"

#include "data/favorites/favorites_cloud.h"
#include "data/profiles/profile_entries.h"
#include "platform/state/instantiate.h"

#include <algorithm>

namespace velmora {

QCoro::Task<QStringList> FavoritesNotifier::build(Ref ref)
{
    m_deps = co_await StoreDeps::watch(ref, StoreDeps::Needs::ProfilePrefsAndSync);
    const StoreDeps deps = m_deps;
    const QString key = deps.profileEntry(prefkeys::favorites);
    QStringList ids = readStoredIdList(*deps.prefs, key);
    ids.removeDuplicates();
    if (auto cloud = deps.profileCloud()) {
        try {
            const QSet<QString> pulled = co_await cloud->area<FavoritesCloud>().pull();
            QStringList extra;
            for (const QString &id : pulled)
                if (!ids.contains(id))
                    extra.append(id);
            // The cloud copy has no order; keep the merge stable from one load to the next.
            std::sort(extra.begin(), extra.end());
            ids += extra;
            writeStoredIdList(*deps.prefs, key, ids);
        } catch (...) {
            // The local set stands.
        }
    }
    co_return ids;
}

QCoro::Task<> FavoritesNotifier::persist(QStringList ids)
{
    writeStoredIdList(*m_deps.prefs, m_deps.profileKey(prefkeys::favorites), ids);
    co_return;
}

QCoro::Task<> FavoritesNotifier::toggle(QString channelId)
{
    const Change change = [channelId](QStringList ids) -> std::optional<QStringList> {
        if (!ids.removeAll(channelId))
            ids.append(channelId);
        return ids;
    };
    const Push push = [this, channelId](const QStringList &ids) -> std::optional<QCoro::Task<>> {
        auto sync = m_deps.profileSync();
        if (!sync)
            return std::nullopt;
        if (ids.contains(channelId))
            return sync->area<FavoritesCloud>().add(channelId);
        return sync->area<FavoritesCloud>().remove(channelId);
    };
    co_await mutate(change, push);
}

const AsyncNotifierProvider<FavoritesNotifier> favoritesProvider({.name = "favoritesProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, FavoritesNotifier::State);  // also RecentsNotifier's
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, FavoritesNotifier);

}  // namespace velmora
