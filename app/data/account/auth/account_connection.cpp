#include "data/account/auth/account_connection.h"

#include "data/account/auth/persisted_auth.h"

namespace velmora {

namespace {

QCoro::Task<> persist(std::shared_ptr<RecordApiClient> client, std::shared_ptr<PrefStore> prefs,
                      std::shared_ptr<CredentialStore> credentials)
{
    const AuthStore &store = client->authStore();
    if (!store.token().isEmpty() && store.record()) {
        // A named value: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
        PersistedSignIn signIn{store.token(), *store.record()};
        co_await writePersistedSignIn(prefs, credentials, std::move(signIn));
    } else {
        co_await removePersistedSignIn(prefs, credentials);
    }
}

// Owns what it needs, and never touches its connection: that may be gone when the answer comes.
QCoro::Task<> refreshInBackground(std::shared_ptr<RecordApiClient> client, std::shared_ptr<PrefStore> prefs,
                                  std::shared_ptr<CredentialStore> credentials, CancelToken disposed)
{
    try {
        RequestOptions options;
        options.cancel = disposed;
        // A revoked token is refused here and leaves the store (the user signs in again); an expired one
        // was never sent.
        const bool renewed = co_await client->renewSignIn(std::move(options));
        // A newer connection may have persisted another sign-in meanwhile. A token without its account
        // record is a phone's sign-in still being confirmed: it keeps itself once it is.
        if (!renewed || disposed.isCancelled() || !client->authStore().record())
            co_return;
        co_await persist(client, prefs, credentials);
    } catch (...) {
        // No answer, or a cancelled refresh: the store stays as it was.
    }
}

// A token renewed while the connection works is kept for the next start, unless a newer connection took over.
QCoro::Task<> persistRenewed(std::weak_ptr<RecordApiClient> weak, std::shared_ptr<PrefStore> prefs,
                             std::shared_ptr<CredentialStore> credentials, CancelToken disposed)
{
    auto client = weak.lock();
    if (!client || disposed.isCancelled())
        co_return;
    try {
        co_await persist(client, prefs, credentials);
    } catch (...) {
        qWarning("account: the renewed sign-in could not be kept");
    }
}

QString fieldOf(const std::optional<QJsonObject> &record, const QString &field)
{
    return record ? record->value(field).toString() : QString();
}

}  // namespace

AccountConnection::AccountConnection(std::shared_ptr<RecordApiClient> client, std::shared_ptr<PrefStore> prefs,
                                     std::shared_ptr<CredentialStore> credentials)
    : m_client(std::move(client))
    , m_prefs(std::move(prefs))
    , m_credentials(std::move(credentials))
{
    std::weak_ptr<RecordApiClient> weak = m_client;
    m_client->onRenewed([weak, prefs = m_prefs, credentials = m_credentials, disposed = m_disposed] {
        [[maybe_unused]] QCoro::Task<> running = persistRenewed(weak, prefs, credentials, disposed);
    });
}

AccountConnection::~AccountConnection()
{
    m_disposed.cancel();
}

QCoro::Task<> AccountConnection::restore()
{
    auto client = m_client;
    auto prefs = m_prefs;
    auto credentials = m_credentials;
    const CancelToken disposed = m_disposed;
    std::optional<PersistedSignIn> persisted;
    try {
        persisted = co_await readPersistedSignIn(prefs, credentials);
    } catch (...) {
        co_return;   // an unavailable keychain leaves the store empty
    }
    if (disposed.isCancelled() || !persisted)
        co_return;   // `this` is gone when disposed
    client->authStore().save(persisted->token, persisted->model);
    // Not awaited; kept so the connection knows it and cancels it when it goes.
    m_refresh = refreshInBackground(client, prefs, credentials, disposed);
}

QCoro::Task<> AccountConnection::persistAuth() const
{
    return persist(m_client, m_prefs, m_credentials);
}

QCoro::Task<> AccountConnection::clearPersistedAuth() const
{
    return removePersistedSignIn(m_prefs, m_credentials);
}

QCoro::Task<> AccountConnection::signIn(const QString &email, const QString &password) const
{
    auto client = m_client;
    auto prefs = m_prefs;
    auto credentials = m_credentials;
    co_await client->authWithPassword(email, password);
    co_await persist(client, prefs, credentials);
}

QCoro::Task<> AccountConnection::signOut() const
{
    m_client->authStore().clear();
    return removePersistedSignIn(m_prefs, m_credentials);
}

bool AccountConnection::isSignedIn() const
{
    return m_client->authStore().isValid();
}

std::optional<QString> AccountConnection::userId() const
{
    const auto &record = m_client->authStore().record();
    if (!record)
        return std::nullopt;
    return fieldOf(record, QStringLiteral("id"));
}

std::optional<QString> AccountConnection::userEmail() const
{
    const auto &record = m_client->authStore().record();
    if (!record)
        return std::nullopt;
    return fieldOf(record, QStringLiteral("email"));
}

bool AccountConnection::hasPersistedAuth() const
{
    return m_prefs->contains(kAuthPrefKey);
}

bool AccountConnection::migrationDone() const
{
    return m_prefs->getBool(kMigratedPrefKey).value_or(false);
}

void AccountConnection::markMigrationDone() const
{
    m_prefs->setBool(kMigratedPrefKey, true);
    // With the changes it queued.
    m_prefs->sync();
}

}  // namespace velmora
