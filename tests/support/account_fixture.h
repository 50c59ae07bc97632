#pragma once

// A container wired to a fake account server in a few lines:
//   AccountFixture account;
//   const QString alice = account.addSignedInUser("alice@example.com");   // before the container is used
//   auto container = account.container();                                  // starts signed in as alice
// The preference and credential stores are in memory and survive container(), like a restart.

#include "data/account/persisted_auth.h"
#include "data/account/server_url_notifier.h"
#include "fake_account_server.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"

#include <QJsonDocument>

#include <memory>
#include <vector>

namespace velmora::test {

struct AccountFixture
{
    FakeAccountServer server;
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();

    AccountFixture() { prefs->setString(kServerUrlPrefKey, server.url()); }

    [[nodiscard]] std::vector<ProviderOverride> overrides() const
    {
        return {sharedPrefsProvider.overrideWithValue(prefs), credentialStoreProvider.overrideWithValue(credentials)};
    }
    [[nodiscard]] std::unique_ptr<ProviderContainer> container(std::vector<ProviderOverride> extra = {}) const
    {
        std::vector<ProviderOverride> all = overrides();
        all.insert(all.end(), extra.begin(), extra.end());
        return std::make_unique<ProviderContainer>(std::move(all));
    }

    // Persists a sign-in as the application would, so the next container restores it.
    void persistSignIn(const QString &userId, const QString &token)
    {
        credentials->put(kAuthTokenCredentialKey, token);
        prefs->setString(kAuthPrefKey, QString::fromUtf8(QJsonDocument(QJsonObject{{"model", server.userRecord(userId)}})
                                                             .toJson(QJsonDocument::Compact)));
    }
    QString addSignedInUser(const QString &email, const QString &password = QStringLiteral("pw-123456"))
    {
        const QString id = server.addUser(email, password);
        persistSignIn(id, server.tokenFor(id));
        return id;
    }
};

}  // namespace velmora::test
