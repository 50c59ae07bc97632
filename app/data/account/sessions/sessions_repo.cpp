/*
 * Talks to the account server's session routes and provides the results to the app. authorised()
 * asks the token source anew for each request, so a token renewed in the store is used from the
 * next request on. registerDevice() and heartbeat() swallow failures, while list() and revoke()
 * throw them. The providers bind a repo to the current server and sign-in, load the list through
 * it and keep the last list loaded.
 */
#include "data/account/sessions/sessions_repo.h"

#include "data/account/sync/sync_repo.h"
#include "data/account/records/velmora_reply.h"
#include "platform/install_id.h"
#include "platform/json_values.h"
#include "platform/services.h"

#include <QJsonArray>

using namespace std::chrono_literals;

namespace velmora {

namespace {

// heartbeat() compares the whole text, so a 401 with other words does not count as a revoked
// session.
const QString kRevoked = QStringLiteral("revoked");

QString refusalText(const HttpResponse &reply, const QString &what)
{
    // The server's own words win; without them a 403 to "list" reads "list failed (403)".
    return replyError(reply).value_or(what + QStringLiteral(" failed (") + QString::number(reply.status)
                                      + QLatin1Char(')'));
}

}  // namespace

// Every status is accepted so that a refusal comes back as a reply. heartbeat() depends on it: a
// 401 that was thrown would land in its catch and read as true.
SessionsRepo::SessionsRepo(QString baseUrl, TokenSource token)
    : m_token(std::move(token))
    , m_http(HttpOptions{.baseUrl = std::move(baseUrl),
                         .connectTimeout = 10s,
                         .sendTimeout = 10s,
                         .receiveTimeout = 15s,
                         .acceptStatus = everyStatus()})
{
}

RequestOptions SessionsRepo::authorised() const
{
    RequestOptions options;
    // A missing token source and an empty token both leave the header out. registerDevice() and
    // heartbeat() take empty headers to mean signed out, so another header added here would defeat
    // their check.
    const QString token = m_token ? m_token() : QString();
    if (!token.isEmpty())
        options.headers.append({QByteArrayLiteral("X-Velmora-Auth"), token.toUtf8()});
    return options;
}

QCoro::Task<> SessionsRepo::registerDevice(QString appVersion, QString deviceLabel, QString platform,
                                           std::optional<CancelToken> cancel, QString deviceId) const
{
    RequestOptions options = authorised();
    if (options.headers.isEmpty())
        co_return;
    options.cancel = std::move(cancel);
    const HttpBody body = HttpBody::json(QJsonObject{{QStringLiteral("device_label"), deviceLabel},
                                          {QStringLiteral("platform"), platform},
                                          {QStringLiteral("app_version"), appVersion},
                                          {QStringLiteral("device_id"), deviceId}});
    // The reply is not looked at either, so a refusal by the server passes as silently as a lost
    // connection.
    try {
        co_await m_http.post(QStringLiteral("/api/velmora/sessions/register"), body, std::move(options));
    } catch (...) {
        // A device that could not register keeps working; the next new token tries again.
    }
}

// False means one thing: a 401 whose "error" is "revoked". No token, any other status and a failed
// request all give true, so true is no proof that the session still exists.
QCoro::Task<bool> SessionsRepo::heartbeat() const
{
    RequestOptions options = authorised();
    if (options.headers.isEmpty())
        co_return true;
    try {
        // A named value: GCC 12 destroys an aggregate temporary inside a co_await expression twice.
        HttpBody noBody;
        const HttpResponse reply = co_await m_http.post(QStringLiteral("/api/velmora/sessions/heartbeat"),
                                                        std::move(noBody), std::move(options));
        co_return !(reply.status == 401 && replyError(reply) == kRevoked);
    } catch (...) {
        co_return true;
    }
}

QCoro::Task<QList<SessionInfo>> SessionsRepo::list(std::optional<CancelToken> cancel) const
{
    // Goes out even without a token; the server then decides, and any status but 200 becomes the
    // exception.
    RequestOptions options = authorised();
    options.cancel = std::move(cancel);
    const HttpResponse reply = co_await m_http.get(QStringLiteral("/api/velmora/sessions/list"), std::move(options));
    if (reply.status != 200)
        throw Exception(refusalText(reply, QStringLiteral("list")));
    const QJsonDocument doc = parseJson(reply.body, QStringLiteral("The sessions list"));
    if (!doc.isObject())
        throw Exception(QStringLiteral("Malformed sessions list"));
    const QJsonValue sessions = doc.object().value(QStringLiteral("sessions"));
    // A missing or null "sessions" reads as an empty list, but another type throws, so a malformed
    // answer is not mistaken for an account without devices.
    if (!sessions.isUndefined() && !sessions.isNull() && !sessions.isArray())
        throw Exception(QStringLiteral("Malformed sessions list"));
    QList<SessionInfo> result;
    // An entry that is not an object costs only itself.
    for (const QJsonValue &entry : sessions.toArray())
        if (entry.isObject())
            result.append(SessionInfo::fromJson(entry.toObject()));
    co_return result;
}

QCoro::Task<> SessionsRepo::revoke(QString id) const
{
    const HttpBody body = HttpBody::json(QJsonObject{{QStringLiteral("id"), id}});
    const HttpResponse reply = co_await m_http.post(QStringLiteral("/api/velmora/sessions/revoke"), body, authorised());
    // A normal return means the server answered exactly 200.
    if (reply.status != 200)
        throw Exception(refusalText(reply, QStringLiteral("revoke")));
}

const FutureProvider<std::shared_ptr<SessionsRepo>> sessionsRepoProvider(
    [](Ref ref) -> QCoro::Task<std::shared_ptr<SessionsRepo>> {
        const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
        const std::shared_ptr<SyncRepo> sync = co_await ref.watchAsync(syncRepoProvider);
        std::shared_ptr<AuthStore> store;
        // Without a connection the store stays null: the repo still exists, but its token is
        // always empty.
        if (sync->connection())
            store = sync->connection()->client().sharedAuthStore();
        // The lambda shares ownership of the store, which therefore lives as long as the repo, and
        // reads the token at each call instead of keeping a copy.
        co_return std::make_shared<SessionsRepo>(serverUrl, [store] { return store ? store->token() : QString(); });
    },
    {.name = "sessionsRepoProvider"});

const FutureProvider<LoadedSessions> sessionsListProvider(
    [](Ref ref) -> QCoro::Task<LoadedSessions> {
        // A list the page no longer waits for (it went, or asked again) is not read to its end.
        const CancelToken superseded;
        // Registered before the first co_await, so that going away while the repo is still awaited
        // cancels too.
        ref.onDispose([superseded] { superseded.cancel(); });
        const std::shared_ptr<SessionsRepo> repo = co_await ref.watchAsync(sessionsRepoProvider);
        QList<SessionInfo> sessions = co_await repo->list(superseded);
        // The time is taken after the answer has come, so it tells when the list was loaded, not
        // when it was asked for.
        LoadedSessions loaded{std::move(sessions), ref.read(clockProvider)->now()};
        // Reached only when list() succeeded, so a failed reload leaves the earlier list in place.
        ref.read(lastSessionsProvider)->loaded = loaded;
        co_return loaded;
    },
    {.name = "sessionsListProvider"});

// Holds a shared object that sessionsListProvider fills in place. The repo is watched only for its
// changes: a rebuild starts with a new, empty holder.
const Provider<std::shared_ptr<LastSessions>> lastSessionsProvider(
    [](Ref ref) {
        // Another sign-in's devices are no rows to keep.
        (void)ref.watch(sessionsRepoProvider);
        return std::make_shared<LastSessions>();
    },
    {.name = "lastSessionsProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, std::shared_ptr<SessionsRepo>);
VELMORA_INSTANTIATE_ELEMENTS(FUTURE, LoadedSessions);
VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<LastSessions>);

}  // namespace velmora
