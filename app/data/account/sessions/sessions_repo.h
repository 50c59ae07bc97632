#pragma once

// The account's device sessions on the account server ("/api/velmora/sessions/"): registering this
// device for a token, the heartbeat that tells a revoked device to sign out, and the devices list with
// revocation. Every request carries "X-Velmora-Auth" while there is a token; every status is an answer.
//
//   SessionsRepo repo(serverUrl, [store] { return store->token(); });
//   if (!co_await repo.heartbeat()) { /* revoked: sign out */ }

#include "data/account/sessions/session_info.h"
#include "platform/install_id.h"
#include "platform/net/http_client.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class SessionsRepo
{
public:
    // The current account token, empty while signed out.
    using TokenSource = std::function<QString()>;

    SessionsRepo(QString baseUrl, TokenSource token);

    // Only with a token; nothing is read back and every failure is swallowed. deviceId names the install,
    // so a new token of the same install takes over its session instead of adding one.
    [[nodiscard]] QCoro::Task<> registerDevice(QString appVersion, QString deviceLabel, QString platform,
                                              std::optional<CancelToken> cancel = std::nullopt,
                                              QString deviceId = installId()) const;
    // False only for a 401 whose "error" is "revoked"; true without a token, on any other answer and when
    // the server cannot be reached (an offline device stays signed in).
    [[nodiscard]] QCoro::Task<bool> heartbeat() const;
    // In server order. Fails with the server's "error" text, else "list failed (<status>)"; the request
    // ends when cancel fires.
    [[nodiscard]] QCoro::Task<QList<SessionInfo>> list(std::optional<CancelToken> cancel = std::nullopt) const;
    // Fails with the server's "error" text, else "revoke failed (<status>)".
    [[nodiscard]] QCoro::Task<> revoke(QString id) const;

private:
    [[nodiscard]] RequestOptions authorised() const;

    TokenSource m_token;
    HttpClient m_http;
};

// On the current server URL, with the current sign-in's auth store as the token source.
extern const FutureProvider<std::shared_ptr<SessionsRepo>> sessionsRepoProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, std::shared_ptr<SessionsRepo>);
// The devices list with the time it arrived: a page that keeps it past a failed reload says how old it is.
struct LoadedSessions
{
    QList<SessionInfo> sessions;  // in server order
    QDateTime loadedAt;
};

extern const FutureProvider<LoadedSessions> sessionsListProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, LoadedSessions);

// The last devices list that loaded for the current sign-in, kept so a page opened while the server is
// out of reach still has rows to show (with their age).
struct LastSessions
{
    std::optional<LoadedSessions> loaded;
};
extern const Provider<std::shared_ptr<LastSessions>> lastSessionsProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<LastSessions>);

}  // namespace velmora
