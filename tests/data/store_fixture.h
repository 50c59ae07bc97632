#pragma once

// A container over a memory preference store and a FakeSyncRepo; restart() builds a fresh container over
// the same store, like a new run of the application.

#include "data/profiles/profiles_notifier.h"
#include "fake_sync_repo.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"

#include <memory>

namespace velmora::test {

struct StoreFixture
{
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<FakeSyncRepo> sync = std::make_shared<FakeSyncRepo>();
    std::unique_ptr<ProviderContainer> container;

    explicit StoreFixture(const QString &profileId = QStringLiteral("default"))
    {
        prefs->setString(QStringLiteral("profiles.current"), profileId);
        restart();
    }
    void restart()
    {
        container.reset();
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPrefsProvider.overrideWithValue(prefs),
            credentialStoreProvider.overrideWithValue(std::make_shared<MemoryCredentialStore>()),
            syncRepoProvider.overrideWithValue(sync)});
    }
    [[nodiscard]] bool switchProfile(const QString &id)
    {
        return runTask(container->notifier(currentProfileIdProvider)->set(id)).ok();
    }
    [[nodiscard]] QString stored(const QString &key) const { return prefs->getString(key).value_or(QString()); }
};

}  // namespace velmora::test
