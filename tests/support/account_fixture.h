#pragma once

// A container wired to a fake account server in a few lines:
//   AccountFixture account;
//   const QString alice = account.addSignedInUser("alice@example.com");   // before the container is used
//   auto container = account.container();                                  // starts signed in as alice
// The preference and credential stores are in memory and survive container(), like a restart.

#include "container_builder.h"
#include "data/account/auth/persisted_auth.h"
#include "data/account/auth/server_url_notifier.h"
#include "fake_account_server.h"
#include "platform/services.h"

#include <memory>
#include <vector>

namespace velmora::test {

struct AccountFixture
{
    FakeAccountServer server;
    ContainerBuilder setup;
    std::shared_ptr<MemoryPrefStore> prefs = setup.prefs();
    std::shared_ptr<MemoryCredentialStore> credentials = setup.credentials();

    AccountFixture() { setup.withAccountServer(server); }

    [[nodiscard]] std::vector<ProviderOverride> overrides() const { return setup.overrides(); }
    [[nodiscard]] std::unique_ptr<ProviderContainer> container(std::vector<ProviderOverride> extra = {}) const
    {
        return setup.build(std::move(extra));
    }

    // Persists a sign-in as the application would, so the next container restores it.
    void persistSignIn(const QString &userId, const QString &token)
    {
        setup.withPersistedAuth(token, QJsonObject{{"model", server.userRecord(userId)}});
    }
    QString addSignedInUser(const QString &email, const QString &password = QStringLiteral("pw-123456"))
    {
        const QString id = server.addUser(email, password);
        setup.signedInAs(server, id);
        return id;
    }
};

}  // namespace velmora::test
