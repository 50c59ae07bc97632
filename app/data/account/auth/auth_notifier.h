#pragma once

// The cloud sign-in state that the settings, the login screen and the cloud banner show, and the
// sign-in and sign-out operations behind them.

#include "data/account/sync/sync_repo.h"
#include "platform/state/state.h"

#include <QString>

#include <optional>

namespace velmora {

inline const QString kCloudSignInExpiredMessage =
    QStringLiteral("Cloud sign-in expired. Sign in again to sync and coordinate streams.");

struct AuthState
{
    bool signedIn = false;
    std::optional<QString> email;
    QString serverUrl;
    // Only when a persisted sign-in exists but is no longer valid.
    std::optional<QString> message;

    bool operator==(const AuthState &) const = default;
};

class AuthNotifier : public AsyncNotifier<AuthState>
{
public:
    QCoro::Task<AuthState> build(Ref ref);
    // Signs in, runs the one-time upload, publishes the signed-in state and rebuilds the account
    // connection. A failure reaches the caller (the form shows it); the state goes back to what the
    // connection holds, so a refused password leaves this device signed out as it was.
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signOut();
    // Reads the server address and the stored sign-in again, after they could not be read.
    void reconnect();

private:
    QCoro::Task<> showConnection(std::shared_ptr<SyncRepo> repo);
};

extern const AsyncNotifierProvider<AuthNotifier> authProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, AuthNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, AuthNotifier);

}  // namespace velmora
