// The account server's own routes: device sessions and pairing.

#include "fake_account_server.h"

#include "data/account/auth/auth_token.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace velmora::test {

namespace {

// Draws each character on its own from Qt's global generator, so results differ from run to run
// and nothing checks that they are unique. The bound is exclusive: an alphabetSize of 32 gives
// indexes 0 to 31.
QString randomFrom(const char *alphabet, int alphabetSize, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(alphabetSize)]);
    return text;
}

// Letters and digits that cannot be misread on a television.
QString pairCode()
{
    // Leaves out I, O, 0 and 1, which makes 32 characters; sizeof counts the terminating zero too,
    // hence the minus one. The letters are all upper case, and the lookups below upper-case what
    // they are given, so a code typed in lower case still matches.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    return randomFrom(alphabet, int(sizeof(alphabet) - 1), 6);
}

// Lower case and digits, unlike the pairing codes. Poll keys made here are compared exactly, with
// no change of case.
QString sessionKey(int length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    return randomFrom(alphabet, int(sizeof(alphabet) - 1), length);
}

// The error shape shared by these routes: an object with a single "error" text, sent with the
// given HTTP status.
FakeReply ownError(int status, const QString &error)
{
    return FakeReply::json(QJsonObject{{QStringLiteral("error"), error}}, status);
}

// Inside the server an empty string means that something has not happened yet; clients get a JSON
// null for it instead of an empty time.
QJsonValue timeOrNull(const QString &time)
{
    return time.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(time);
}

}  // namespace

// All seven keys are written every time, even when their values are empty, so a reader can tell an
// empty value from a missing field.
QJsonObject FakeAccountServer::Provisioning::fields() const
{
    return {{QStringLiteral("emby_user"), embyUser},       {QStringLiteral("emby_pass"), embyPass},
            {QStringLiteral("xtream_server"), xtreamServer}, {QStringLiteral("xtream_user"), xtreamUser},
            {QStringLiteral("xtream_pass"), xtreamPass},   {QStringLiteral("live_tv_enabled"), liveTvEnabled},
            {QStringLiteral("library_enabled"), libraryEnabled}};
}

// The session routes and pair/approve go through ownAuth and act for the user it finds. The start,
// poll and info routes take no token, since a device that is still pairing has none; a poll is
// tied to its device by the poll key instead. The handlers capture this, so they must not be
// called once the server object is gone.
void FakeAccountServer::addOwnRoutes()
{
    on("POST", QStringLiteral("/api/velmora/sessions/register"),
       [this](const CapturedRequest &r) { return registerSession(r); });
    on("POST", QStringLiteral("/api/velmora/sessions/heartbeat"),
       [this](const CapturedRequest &r) { return heartbeat(r); });
    on("GET", QStringLiteral("/api/velmora/sessions/list"),
       [this](const CapturedRequest &r) { return listSessions(r); });
    on("POST", QStringLiteral("/api/velmora/sessions/revoke"),
       [this](const CapturedRequest &r) { return revokeSessionRoute(r); });
    on("POST", QStringLiteral("/api/velmora/pair/start"), [this](const CapturedRequest &r) { return startPairing(r); });
    on("GET", QStringLiteral("/api/velmora/pair/poll"), [this](const CapturedRequest &r) { return pollPairing(r); });
    on("GET", QStringLiteral("/api/velmora/pair/info"), [this](const CapturedRequest &r) { return pairingInfo(r); });
    on("POST", QStringLiteral("/api/velmora/pair/approve"),
       [this](const CapturedRequest &r) { return approvePairing(r); });
}

// Settles who is asking before a route does anything. The result either has a userId and the
// parsed body, or no userId and the refusal to send back. Token problems are reported ahead of a
// bad body, so a request with both gets 401, not 400.
FakeAccountServer::OwnAuth FakeAccountServer::ownAuth(const CapturedRequest &request) const
{
    // The server's own header wins; Authorization is read only when that one is missing or empty.
    // "Bearer " is seven characters long, and a value without it is taken as the token itself.
    QString token = QString::fromLatin1(request.header("X-Velmora-Auth"));
    if (token.isEmpty()) {
        token = QString::fromLatin1(request.header("Authorization"));
        if (token.startsWith(QLatin1String("Bearer ")))
            token = token.mid(7);
    }
    // Starts out as a plain refusal that later steps sharpen or override. On success the refusal
    // still holds this 401, so callers have to test userId and not the refusal.
    OwnAuth auth{std::nullopt, token, {}, ownError(401, QStringLiteral("unauthorized"))};
    if (token.isEmpty())
        return auth;
    // Comes before the token is resolved to a user: a revoked session's token may otherwise still
    // be valid, and the device would not learn that it was signed out.
    for (const Session &session : m_sessions)
        if (session.token == token && !session.revokedAt.isEmpty()) {
            auth.refusal = ownError(401, QStringLiteral("revoked"));
            return auth;
        }
    auth.userId = userForToken(token);
    if (!auth.userId) {
        // The expiry only picks the wording of the refusal, since the token has already been
        // turned down. It is in seconds and the clock in milliseconds: 1,000 becomes 1,000,000,
        // and a token counts as expired from that very millisecond on.
        const std::optional<double> exp = tokenExpiry(token);
        if (exp && *exp * 1000.0 <= double(m_clock->nowMs()))
            auth.refusal = ownError(401, QStringLiteral("expired"));
        return auth;
    }
    const std::optional<QJsonObject> body = objectBody(request);
    if (!body) {
        // Callers look only at userId, so it has to be cleared or the route would go on with an
        // empty body.
        auth.userId.reset();
        auth.refusal = ownError(400, QStringLiteral("invalid body"));
        return auth;
    }
    auth.body = *body;
    return auth;
}

// --- Sessions --------------------------------------------------------------------------------------------

QList<FakeAccountServer::Session> FakeAccountServer::sessions(const QString &userId) const
{
    // Collects copies in the order the sessions were added, revoked ones included. An empty userId
    // selects the sessions of all users.
    QList<Session> result;
    for (const Session &session : m_sessions)
        if (userId.isEmpty() || session.userId == userId)
            result.append(session);
    return result;
}

QString FakeAccountServer::timestampOf(const QDateTime &time)
{
    // Converted to UTC first because the Z is appended as plain text and would otherwise label a
    // local time as UTC. A result looks like 2026-01-01 10:00:00.000Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('Z');
}

// Takes the session by value so that a missing id can be filled in; an id that was given is kept,
// and the one in use is returned.
QString FakeAccountServer::addSession(Session session)
{
    if (session.id.isEmpty())
        session.id = newId();
    m_sessions.append(session);
    return session.id;
}

// Marks the session and leaves it in the list, because ownAuth needs it there to answer "revoked".
// A second call changes nothing, so the first time stands.
void FakeAccountServer::revokeSession(const QString &sessionId)
{
    for (Session &session : m_sessions)
        if (session.id == sessionId && session.revokedAt.isEmpty())
            session.revokedAt = timestamp();
}

// Registers or refreshes: a device that calls again gets its existing entry updated, and the same
// id back, instead of a second line in the list.
FakeReply FakeAccountServer::registerSession(const CapturedRequest &request)
{
    const OwnAuth auth = ownAuth(request);
    if (!auth.userId)
        return auth.refusal;
    const QJsonObject *body = &auth.body;
    const QString deviceId = body->value(QStringLiteral("device_id")).toString();
    // Takes the first session that has this token, or that is the same user's unrevoked session on
    // the same device. A device whose session was revoked therefore starts a new entry when it
    // signs in again, and the revoked one stays as history. An empty device id matches by token
    // only.
    auto found = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const Session &s) {
        if (s.token == auth.token)
            return true;
        return !deviceId.isEmpty() && s.deviceId == deviceId && s.userId == *auth.userId && s.revokedAt.isEmpty();
    });
    if (found == m_sessions.end()) {
        m_sessions.append(Session{newId(), *auth.userId, auth.token, {}, {}, {}, timestamp(), {}, {}, deviceId});
        // Appending may move the list's storage, so the iterator is taken afresh and the old one
        // is not used again.
        found = std::prev(m_sessions.end());
    }
    // A device found by its id may have signed in with a new token. The entry moves to that token,
    // so heartbeats and the "current" mark follow it. Label, platform and version are overwritten
    // as well, and become empty when the body lacks them.
    found->token = auth.token;
    found->deviceLabel = body->value(QStringLiteral("device_label")).toString();
    found->platform = body->value(QStringLiteral("platform")).toString();
    found->appVersion = body->value(QStringLiteral("app_version")).toString();
    found->lastSeen = timestamp();
    return FakeReply::json(QJsonObject{{QStringLiteral("id"), found->id}});
}

FakeReply FakeAccountServer::heartbeat(const CapturedRequest &request)
{
    const OwnAuth auth = ownAuth(request);
    if (!auth.userId)
        return auth.refusal;
    // A valid token that never registered a session matches nothing here and still gets ok.
    for (Session &session : m_sessions)
        if (session.token == auth.token)
            session.lastSeen = timestamp();
    return FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

FakeReply FakeAccountServer::listSessions(const CapturedRequest &request) const
{
    const OwnAuth auth = ownAuth(request);
    if (!auth.userId)
        return auth.refusal;
    QJsonArray list;
    // Revoked sessions are listed too, told apart by revoked_at. "current" marks the entry whose
    // token made this request, so it is false throughout if that token was never registered.
    for (const Session &session : sessions(*auth.userId))
        list.append(QJsonObject{{QStringLiteral("id"), session.id},
                                {QStringLiteral("device_label"), session.deviceLabel},
                                {QStringLiteral("platform"), session.platform},
                                {QStringLiteral("app_version"), session.appVersion},
                                {QStringLiteral("created"), session.created},
                                {QStringLiteral("last_seen"), timeOrNull(session.lastSeen)},
                                {QStringLiteral("revoked_at"), timeOrNull(session.revokedAt)},
                                {QStringLiteral("device_id"), session.deviceId},
                                {QStringLiteral("current"), session.token == auth.token}});
    return FakeReply::json(QJsonObject{{QStringLiteral("sessions"), list}});
}

FakeReply FakeAccountServer::revokeSessionRoute(const CapturedRequest &request)
{
    const OwnAuth auth = ownAuth(request);
    if (!auth.userId)
        return auth.refusal;
    const QJsonObject *body = &auth.body;
    const QString id = body->value(QStringLiteral("id")).toString();
    // The owner must match as well as the id. Another user's session gets the same 404 as an
    // unknown id, so the answer does not reveal that it exists.
    for (const Session &session : m_sessions)
        if (session.id == id && session.userId == *auth.userId) {
            revokeSession(id);
            return FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
    return ownError(404, QStringLiteral("Session not found"));
}

// --- Pairing ---------------------------------------------------------------------------------------------

QStringList FakeAccountServer::pairCodes() const
{
    QStringList codes;
    // Expired codes are included, since a pairing leaves the list only when a poll finds it
    // expired or collects its token.
    for (const Pairing &pairing : m_pairings)
        codes.append(pairing.code);
    return codes;
}

bool FakeAccountServer::pairExpired(const Pairing &pairing) const
{
    // Standing codes never expire. For others the lifetime is in seconds: with 600 s, a code
    // started at 5,000 ms is expired from 605,000 ms on, that moment included.
    return !pairing.standing && m_clock->nowMs() >= pairing.startedMs + qint64(m_pairLifetime.count()) * 1000;
}

QString FakeAccountServer::addStandingPairing(const QString &device, const QString &code)
{
    // A chosen code is stored in upper case because every lookup upper-cases its input; one kept
    // in lower case would never be found. The final true makes it standing.
    Pairing pairing{code.isEmpty() ? pairCode() : code.toUpper(), sessionKey(24), device, m_clock->nowMs(), {}, true};
    m_pairings.append(pairing);
    return pairing.code;
}

// Approves from the server's side, with no request or token, as the demo's phone does. Returns
// false when the code is unknown or has expired.
bool FakeAccountServer::approvePairCode(const QString &code, const QString &userId)
{
    for (Pairing &pairing : m_pairings)
        if (pairing.code == code.toUpper() && !pairExpired(pairing)) {
            pairing.approvedBy = userId;
            return true;
        }
    return false;
}

FakeReply FakeAccountServer::startPairing(const CapturedRequest &request)
{
    const std::optional<QJsonObject> body = objectBody(request);
    if (!body)
        return ownError(400, QStringLiteral("invalid body"));
    Pairing pairing{pairCode(), sessionKey(24), body->value(QStringLiteral("device")).toString(), m_clock->nowMs(),
                    {}};
    m_pairings.append(pairing);
    // The reply is built before the hook runs, so nothing the hook does to the pairing can alter
    // it.
    FakeReply reply = FakeReply::json(QJsonObject{{QStringLiteral("code"), pairing.code},
                                                  {QStringLiteral("pollKey"), pairing.pollKey},
                                                  {QStringLiteral("expiresInSec"), double(m_pairLifetime.count())}});
    // The pairing is already in the list, so the hook may approve the code straight away; the
    // device then finds it approved on its first poll.
    if (m_pairStarted)
        m_pairStarted(pairing.code);
    return reply;
}

// Checks in a fixed order: the code, the poll key, the expiry, then the approval. A wrong key is
// refused first, so it can neither remove an expired pairing nor use up an approved one.
FakeReply FakeAccountServer::pollPairing(const CapturedRequest &request)
{
    const QString code = request.queryValue(QStringLiteral("code")).toUpper();
    for (qsizetype i = 0; i < m_pairings.size(); ++i) {
        // A copy, not a reference: the entry may be removed or its approval cleared below, and
        // approvedBy is still needed afterwards to make the token.
        const Pairing pairing = m_pairings.at(i);
        if (pairing.code != code)
            continue;
        if (pairing.pollKey != request.queryValue(QStringLiteral("key")))
            return ownError(403, QStringLiteral("wrong key"));
        if (pairExpired(pairing)) {
            // Expiry is reported once with 410; with the entry gone, the next poll for this code
            // gets 404.
            m_pairings.removeAt(i);
            return FakeReply::json(
                QJsonObject{{QStringLiteral("status"), QStringLiteral("expired")}, {QStringLiteral("error"), "expired"}},
                410);
        }
        if (pairing.approvedBy.isEmpty())
            return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")}});
        // The token is handed out once; the code is used up (a standing one asks again).
        if (pairing.standing)
            m_pairings[i].approvedBy.clear();
        else
            m_pairings.removeAt(i);
        return FakeReply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("approved")},
                                           {QStringLiteral("token"), tokenFor(pairing.approvedBy)}});
    }
    return ownError(404, QStringLiteral("unknown code"));
}

FakeReply FakeAccountServer::pairingInfo(const CapturedRequest &request) const
{
    const QString code = request.queryValue(QStringLiteral("code")).toUpper();
    // An expired code is answered like an unknown one here, while approving it gets a 410 of its
    // own.
    for (const Pairing &pairing : m_pairings)
        if (pairing.code == code && !pairExpired(pairing))
            return FakeReply::json(QJsonObject{{QStringLiteral("device"), pairing.device}});
    return ownError(404, QStringLiteral("unknown code"));
}

FakeReply FakeAccountServer::approvePairing(const CapturedRequest &request)
{
    const OwnAuth auth = ownAuth(request);
    if (!auth.userId)
        return auth.refusal;
    const QJsonObject *body = &auth.body;
    const QString code = body->value(QStringLiteral("code")).toString().toUpper();
    for (Pairing &pairing : m_pairings)
        if (pairing.code == code) {
            if (pairExpired(pairing))
                return ownError(410, QStringLiteral("Pairing code expired"));
            // Approving again just writes the user once more, so a repeated tap succeeds as long
            // as the token has not been collected. After that an ordinary code is gone and gets
            // 404, while a standing one can be approved anew.
            pairing.approvedBy = *auth.userId;
            return FakeReply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
    return ownError(404, QStringLiteral("Unknown pairing code"));
}

}  // namespace velmora::test
