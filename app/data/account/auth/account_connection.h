#pragma once

// The sign-in side of the account-server facade: one record-API client on one server URL, its auth
// store, and the sign-in persisted across restarts. The cloud copy's pulls and pushes go through
// client() and userId().

#include "data/account/records/record_api_client.h"
#include "platform/net/cancel_token.h"
#include "platform/store/credential_store.h"
#include "platform/store/pref_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

inline const QString kMigratedPrefKey = QStringLiteral("pb_migrated_v1");

class AccountConnection
{
public:
    AccountConnection(std::shared_ptr<RecordApiClient> client, std::shared_ptr<PrefStore> prefs,
                      std::shared_ptr<CredentialStore> credentials);
    // Cancels the background refresh: once the connection is gone, a late answer writes nothing.
    ~AccountConnection();
    AccountConnection(const AccountConnection &) = delete;
    AccountConnection &operator=(const AccountConnection &) = delete;

    [[nodiscard]] RecordApiClient &client() const { return *m_client; }
    [[nodiscard]] const std::shared_ptr<RecordApiClient> &sharedClient() const { return m_client; }
    // The local stores the one-time upload reads.
    [[nodiscard]] const std::shared_ptr<PrefStore> &prefs() const { return m_prefs; }
    [[nodiscard]] const std::shared_ptr<CredentialStore> &credentials() const { return m_credentials; }
    // Cancelled when this connection goes, for work that needs nothing of it but must not outlive it.
    [[nodiscard]] const CancelToken &disposed() const { return m_disposed; }

    // Fills the auth store from the persisted sign-in and starts, without waiting, a token refresh that
    // is persisted when it succeeds while this connection lives. Never fails: anything unreadable leaves
    // the store empty.
    [[nodiscard]] QCoro::Task<> restore();
    [[nodiscard]] bool isRefreshing() const { return m_refresh && !m_refresh->isReady(); }
    // Writes the store's token and record when both are there; removes the persisted sign-in otherwise.
    [[nodiscard]] QCoro::Task<> persistAuth() const;
    [[nodiscard]] QCoro::Task<> clearPersistedAuth() const;
    // Failures (the server's refusal included) propagate, and nothing is persisted then.
    [[nodiscard]] QCoro::Task<> signIn(const QString &email, const QString &password) const;
    [[nodiscard]] QCoro::Task<> signOut() const;

    [[nodiscard]] bool isSignedIn() const;
    // From the stored record, valid or not; none without one.
    [[nodiscard]] std::optional<QString> userId() const;
    [[nodiscard]] std::optional<QString> userEmail() const;
    // Whether a persisted sign-in exists, usable or not (the expiry message depends on it).
    [[nodiscard]] bool hasPersistedAuth() const;

    [[nodiscard]] bool migrationDone() const;
    void markMigrationDone() const;

private:
    std::shared_ptr<RecordApiClient> m_client;
    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<CredentialStore> m_credentials;
    CancelToken m_disposed;
    std::optional<QCoro::Task<>> m_refresh;
};

}  // namespace velmora
