#pragma once

// The account sign-on of one SyncRepo: signing in and provisioning, keeping the library client's
// account token in step with the auth store, registering this device's session once per new token, and
// forgetting a sign-in the server revoked.

#include "data/account/provisioning/provisioning.h"
#include "data/account/sync/sync_repo.h"
#include "platform/net/cancel_token.h"
#include "platform/state/state.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <optional>

namespace velmora {

class AppUserAuth : public std::enable_shared_from_this<AppUserAuth>
{
public:
    // Without a connection (the signed-out stand-in) it holds no client: signing in fails, no record.
    // Held by shared_ptr: the operations keep it alive until they end.
    AppUserAuth(std::shared_ptr<SyncRepo> sync, QString libraryServer, std::shared_ptr<Clock> clock = Clock::system());
    ~AppUserAuth();
    AppUserAuth(const AppUserAuth &) = delete;
    AppUserAuth &operator=(const AppUserAuth &) = delete;

    // None without a stored users record.
    [[nodiscard]] std::optional<AppUser> currentUser() const;
    [[nodiscard]] const std::shared_ptr<RecordApiClient> &client() const { return m_client; }
    [[nodiscard]] const QString &libraryServer() const { return m_libraryServer; }

    [[nodiscard]] QCoro::Task<> persistAuth() const;
    // Password sign-in on users, persisted, then provisioning. A sign-in failure reaches the caller.
    [[nodiscard]] QCoro::Task<SignOnResult> signIn(QString email, QString password, SourceList existing,
                                                   ProvisionOps ops) const;
    // A token handed over by an approved pairing: stored, refreshed against users (which brings the
    // record) and persisted. A refresh that fails leaves the store with the sign-in it held before.
    [[nodiscard]] QCoro::Task<> adoptToken(QString token) const;
    // Provisioning for the stored record; fails with "Not signed in" without one.
    [[nodiscard]] QCoro::Task<SignOnResult> refresh(SourceList existing, ProvisionOps ops) const;
    // For a revoked device: the store, the library token and the persisted sign-in are cleared.
    [[nodiscard]] QCoro::Task<> clearLocalAuth();
    // Ends the subscription to the auth store.
    void dispose();

private:
    void syncEmbyToken() const;
    void maybeRegisterSession();
    [[nodiscard]] ProvisionContext context() const;

    std::shared_ptr<SyncRepo> m_sync;
    std::shared_ptr<RecordApiClient> m_client;
    QString m_libraryServer;
    std::shared_ptr<Clock> m_clock;
    QString m_registeredToken;
    QMetaObject::Connection m_subscription;
    // The device registrations it started end with it.
    CancelToken m_registrations;
};

extern const FutureProvider<std::shared_ptr<AppUserAuth>> appUserAuthProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<AppUserAuth>);

}  // namespace velmora
