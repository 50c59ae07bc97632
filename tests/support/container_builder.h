#pragma once

// A test container in a few lines: memory preference and credential stores, the sync repo, clock and
// folders to use, and any further overrides; later overrides replace earlier ones of the same provider.
//   ContainerBuilder setup = ContainerBuilder().withSync(sync).withClock(clock);
//   setup.prefs()->setString(...);
//   std::unique_ptr<ProviderContainer> container = setup.build();
// The stores belong to the builder and outlive every container it builds, like data across restarts.

#include "data/sources/iptv_provider.h"
#include "platform/clock.h"
#include "platform/state/state.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace velmora {
class SyncRepo;
}

namespace velmora::test {

class FakeAccountServer;

class ContainerBuilder
{
public:
    ContainerBuilder() = default;

    [[nodiscard]] const std::shared_ptr<MemoryPrefStore> &prefs() const { return m_prefs; }
    [[nodiscard]] const std::shared_ptr<MemoryCredentialStore> &credentials() const { return m_credentials; }

    ContainerBuilder &withPrefs(std::shared_ptr<MemoryPrefStore> prefs);
    ContainerBuilder &withCredentials(std::shared_ptr<MemoryCredentialStore> credentials);
    // The preference store arrives this much later, as a real one may.
    ContainerBuilder &prefsArriveAfter(std::chrono::milliseconds delay);
    ContainerBuilder &withSync(std::shared_ptr<SyncRepo> sync);
    ContainerBuilder &withClock(std::shared_ptr<Clock> clock);
    ContainerBuilder &withFoldersUnder(const QString &root);
    ContainerBuilder &with(ProviderOverride override);
    ContainerBuilder &with(std::vector<ProviderOverride> overrides);
    ContainerBuilder &withRetry(RetryPolicy retry);

    // Written into the stores at once, as the application would have left them.
    ContainerBuilder &withProfile(const QString &profileId);
    ContainerBuilder &withSources(const QList<IptvProvider> &sources);
    ContainerBuilder &withAccountServer(const FakeAccountServer &server);
    ContainerBuilder &withPersistedAuth(const QString &token, const QJsonObject &entry);
    // A persisted sign-in of the server's user, restored by the next container; the first sign-in's upload
    // counts as done, as it is on an install that signed in.
    ContainerBuilder &signedInAs(const FakeAccountServer &server, const QString &userId);

    [[nodiscard]] std::vector<ProviderOverride> overrides() const;
    [[nodiscard]] std::unique_ptr<ProviderContainer> build(std::vector<ProviderOverride> extra = {}) const;

private:
    std::shared_ptr<MemoryPrefStore> m_prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<MemoryCredentialStore> m_credentials = std::make_shared<MemoryCredentialStore>();
    std::chrono::milliseconds m_prefsDelay{0};
    std::vector<ProviderOverride> m_overrides;
    RetryPolicy m_retry;
};

// The source list as the application stores it.
void storeSources(PrefStore &prefs, const QList<IptvProvider> &sources);

}  // namespace velmora::test
