#include "data/store/store_deps.h"

#include "data/account/sync/sync_repo.h"
#include "data/profiles/profile_entries.h"
#include "data/profiles/profiles_notifier.h"

namespace velmora {

QCoro::Task<StoreDeps> StoreDeps::watch(Ref ref, Needs needs)
{
    StoreDeps deps;
    deps.prefs = co_await ref.watchAsync(sharedPrefsProvider);
    if (needs == Needs::Prefs)
        co_return deps;
    deps.sync = co_await ref.watchAsync(syncRepoProvider);
    if (needs == Needs::ProfilePrefsAndSync)
        deps.profileId = ref.watch(currentProfileIdProvider);
    co_return deps;
}

QString StoreDeps::profileEntry(const PrefKey &key) const
{
    moveLegacyEntry(*prefs, key, profileId);
    return key.of(profileId);
}

std::shared_ptr<SyncRepo> StoreDeps::profileSync() const
{
    return isSyncedProfile(profileId) ? sync : nullptr;
}

std::shared_ptr<SyncRepo> StoreDeps::profileCloud() const
{
    auto repo = profileSync();
    return repo && repo->isSignedIn() ? repo : nullptr;
}

}  // namespace velmora
