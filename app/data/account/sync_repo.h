#pragma once

// The account-server facade every cloud-aware store goes through: one account connection per server URL
// and sign-in epoch. Without a connection (or signed out) every push does nothing and every pull
// answers nothing, so stores call it unconditionally.

#include "data/account/account_connection.h"
#include "data/account/server_url_notifier.h"
#include "data/iptv_provider.h"
#include "platform/services.h"
#include "platform/state/state.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class SyncRepo
{
public:
    SyncRepo() = default;
    explicit SyncRepo(std::shared_ptr<AccountConnection> connection) : m_connection(std::move(connection)) {}
    virtual ~SyncRepo() = default;

    // None for the signed-out stand-in.
    [[nodiscard]] const std::shared_ptr<AccountConnection> &connection() const { return m_connection; }

    [[nodiscard]] virtual bool isSignedIn() const { return m_connection && m_connection->isSignedIn(); }
    // The owner of every record the application writes; none without a stored account record.
    [[nodiscard]] virtual std::optional<QString> userId() const
    {
        return m_connection ? m_connection->userId() : std::nullopt;
    }
    [[nodiscard]] virtual std::optional<QString> userEmail() const
    {
        return m_connection ? m_connection->userEmail() : std::nullopt;
    }
    [[nodiscard]] bool hasPersistedAuth() const { return m_connection && m_connection->hasPersistedAuth(); }

    // Sign-in: see AccountConnection. Without a connection signing in fails.
    [[nodiscard]] QCoro::Task<> signIn(QString email, QString password);
    [[nodiscard]] QCoro::Task<> signOut();
    [[nodiscard]] QCoro::Task<> persistAuth();
    [[nodiscard]] QCoro::Task<> clearPersistedAuth();
    [[nodiscard]] bool migrationDone() const { return m_connection && m_connection->migrationDone(); }
    void markMigrationDone() const
    {
        if (m_connection)
            m_connection->markMigrationDone();
    }
    // The one-time upload of local data after the first sign-in; the cloud copy fills it in.
    [[nodiscard]] virtual QCoro::Task<> migrateLocalToCloud() { co_return; }

    // The cloud copy of the sources: own ones plus enabled shared ones.
    [[nodiscard]] virtual QCoro::Task<QList<IptvProvider>> pullProviders() { co_return QList<IptvProvider>{}; }
    // Only Xtream and M3U sources that are not shared travel to the cloud.
    [[nodiscard]] virtual QCoro::Task<> pushProviderUpsert(IptvProvider) { co_return; }
    [[nodiscard]] virtual QCoro::Task<> pushProviderDelete(QString) { co_return; }

private:
    std::shared_ptr<AccountConnection> m_connection;
};

// A new client on the server URL, restored from the persisted sign-in. Rebuilt when the server URL
// changes and after every sign-in and sign-out, and with it everything that watches it.
inline const FutureProvider<std::shared_ptr<SyncRepo>> syncRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<SyncRepo>> {
        const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
        std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
        auto credentials = ref.read(credentialStoreProvider);
        auto client = std::make_shared<RecordApiClient>(serverUrl, ref.read(clockProvider));
        auto connection = std::make_shared<AccountConnection>(std::move(client), std::move(prefs), std::move(credentials));
        co_await connection->restore();
        co_return std::make_shared<SyncRepo>(std::move(connection));
    },
    {.name = "syncRepoProvider"});

}  // namespace velmora
