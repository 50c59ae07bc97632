#pragma once

// A PocketBase-compatible account server on 127.0.0.1: the subset of the record API the application
// speaks, with users, signed three-part JWTs, collections of records scoped to their owner, the filter
// and sort grammar the client sends, PocketBase's error shape, and faults (delay, fail, hang) that can be
// put on any route. As strict as the real server where a lax fake would hide a client's fault: the record
// routes read only "Authorization", and a request without a valid token there is a guest (an empty list,
// a refused write), not a 401; each collection knows its fields, so a filter or sort on another field is
// refused, a body's other fields are dropped and "fields" picks among them; the query is read as the
// server reads it ("+" is a blank, malformed paging values are refused) and a page holds at most the
// page cap. The system's own device sessions and pairing routes under "/api/velmora/" are there from the
// start (tokens checked as on the record routes; a revoked session's token is refused there); further own
// routes are added by the tests that need them through on(), which takes the same faults and can ask who
// the request is signed in as.
//
//   FakeAccountServer server;
//   const QString alice = server.addUser("alice@example.com", "secret-1");
//   const QString token = server.tokenFor(alice);
//   server.seed("favorites", {{"owner", alice}, {"channelId", "c1"}});
//   server.fail("GET", "/api/collections/favorites/*", 500);

#include "fake_record_schema.h"
#include "fake_server.h"

#include "platform/clock.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora::test {

class FakeAccountServer
{
public:
    // The texts the real server answers with.
    static inline const QString kNotFound = QStringLiteral("The requested resource wasn't found.");
    static inline const QString kAuthFailed = QStringLiteral("Failed to authenticate.");
    static inline const QString kAuthRequired =
        QStringLiteral("The request requires valid record authorization token.");
    static inline const QString kForbidden = QStringLiteral("Only superusers can perform this action.");
    static inline const QString kCreateFailed = QStringLiteral("Failed to create record.");
    static inline const QString kUpdateFailed = QStringLiteral("Failed to update record.");
    // A list whose filter, sort or paging the server cannot read, an unknown field included.
    static inline const QString kBadQuery = QStringLiteral("Something went wrong while processing your request.");
    static inline const QString kBadBody = QStringLiteral("Failed to load the submitted data due to invalid formatting.");

    static constexpr int kMaxPerPage = 1000;   // the page cap, unless set otherwise

    // The clock stamps records and decides token expiry; the system clock by default.
    explicit FakeAccountServer(std::shared_ptr<Clock> clock = Clock::system());
    ~FakeAccountServer();
    FakeAccountServer(const FakeAccountServer &) = delete;
    FakeAccountServer &operator=(const FakeAccountServer &) = delete;

    [[nodiscard]] bool isListening() const { return m_http.isListening(); }
    // "http://127.0.0.1:<port>" followed by path.
    [[nodiscard]] QString url(const QString &path = {}) const { return m_http.url(path); }
    // The underlying server: captured requests, and raw routes that bypass faults.
    [[nodiscard]] FakeServer &http() { return m_http; }
    [[nodiscard]] const FakeServer &http() const { return m_http; }
    // Down, as while the server restarts: connections are refused; up again, every record is as it was.
    void setDown(bool down) { m_http.setDown(down); }

    // --- Users -----------------------------------------------------------------------------------
    // Adds a "users" record and returns its id. fields are stored on the record as given (e.g. "name",
    // "xtream_pass"); one the collection does not know ends the test. The password is never part of a
    // returned record.
    QString addUser(const QString &email, const QString &password, const QJsonObject &fields = {});
    // Merges fields into the user record (stamps "updated").
    void updateUser(const QString &userId, const QJsonObject &fields);
    // A new password also invalidates every token issued so far, as on the real server.
    void setPassword(const QString &userId, const QString &password);
    void revokeTokens(const QString &userId);
    // The account fields that provisioning reads from a users record.
    struct Provisioning
    {
        QString embyUser{};
        QString embyPass{};
        QString xtreamServer{};
        QString xtreamUser{};
        QString xtreamPass{};
        bool liveTvEnabled = true;
        bool libraryEnabled = true;

        [[nodiscard]] QJsonObject fields() const;
    };
    // The user record as the server returns it; empty when unknown.
    [[nodiscard]] QJsonObject userRecord(const QString &userId) const;

    // A token signed by this server; exp in epoch seconds, now + tokenLifetime by default.
    [[nodiscard]] QString tokenFor(const QString &userId, std::optional<qint64> expSeconds = {}) const;
    // The user id a token belongs to, when it is well-formed, signed here, unexpired and not revoked.
    [[nodiscard]] std::optional<QString> userForToken(const QString &token) const;
    // The signed-in user of a request to a route of the system's own: "X-Velmora-Auth", else
    // "Authorization". The record routes read "Authorization" only.
    [[nodiscard]] std::optional<QString> authUser(const CapturedRequest &request) const;
    void setTokenLifetime(std::chrono::seconds lifetime) { m_tokenLifetime = lifetime; }
    // On, a record route answers a missing or invalid token with 401, as a route that requires a
    // sign-in does; off (the server's way), the request runs as a guest.
    void setGuestsRefused(bool refused) { m_guestsRefused = refused; }

    // --- Collections and records ---------------------------------------------------------------------
    // The system's collections (fake_record_schema.h) exist from the start: every one scoped by "owner",
    // except "scrobbles" (scoped by "user") and "shared_live_providers" (readable by every signed-in user,
    // written by no one). A collection of a test's own: its schema, ownerField empty meaning shared and
    // read-only; adding a collection again replaces its schema and keeps its records.
    void addCollection(const RecordSchema &schema);
    [[nodiscard]] bool hasCollection(const QString &name) const;
    // Stores a record as is, bypassing rules; "id", "created" and "updated" are filled in when absent.
    // Returns the record as stored. A collection or field the server does not know ends the test: the
    // real server could hold no such record.
    QJsonObject seed(const QString &collection, const QJsonObject &fields);
    // Every record of a collection in creation order, whoever owns it.
    [[nodiscard]] QList<QJsonObject> records(const QString &collection) const;
    [[nodiscard]] std::optional<QJsonObject> record(const QString &collection, const QString &id) const;
    void clearRecords(const QString &collection);
    // The most records a list page holds, whatever "perPage" asks (1000 by default).
    void setMaxPerPage(int cap) { m_maxPerPage = cap; }

    // --- Routes of the system's own ---------------------------------------------------------------
    // Adds a route on the underlying server (path may end in "*"); faults apply to it.
    void on(const QByteArray &method, const QString &path, FakeServer::Handler handler);
    // The error document of the real server: {"status", "message", "data"}.
    [[nodiscard]] static FakeReply error(int status, const QString &message, const QJsonObject &data = {});

    // --- Device sessions and pairing -------------------------------------------------------------------
    struct Session
    {
        QString id;
        QString userId;
        QString token;   // the token it was registered with
        QString deviceLabel;
        QString platform;
        QString appVersion;
        QString created;
        QString lastSeen;
        QString revokedAt;   // empty while active
        QString deviceId;    // the install's id; a new token of the same install takes over its session
    };
    // Every registered session in registration order; of one user when userId is given.
    [[nodiscard]] QList<Session> sessions(const QString &userId = {}) const;
    // As the devices screen of another device would; the session's token is refused from then on.
    void revokeSession(const QString &sessionId);
    // A session of another device, stored as given (times as the server writes them: timestampOf());
    // the id is made when empty. Returns the id.
    QString addSession(Session session);
    // How this server writes a time: "2024-05-01 10:00:00.123Z".
    [[nodiscard]] static QString timestampOf(const QDateTime &time);
    // How long a pairing code lives from its start (600 s by default).
    void setPairLifetime(std::chrono::seconds lifetime) { m_pairLifetime = lifetime; }
    // The codes started and not yet handed out, oldest first.
    [[nodiscard]] QStringList pairCodes() const;
    // A code of a device that asked to pair and never stops asking: it does not expire, and approving it
    // again is fine. code: the code to use, a made one when empty. Returns the code.
    QString addStandingPairing(const QString &device, const QString &code = {});
    // Approves a code as the signed-in device of userId would; false for a code unknown or expired.
    bool approvePairCode(const QString &code, const QString &userId);
    // Told of each code a device starts, after the answer is made.
    void onPairStarted(std::function<void(const QString &code)> started) { m_pairStarted = std::move(started); }

    // --- Faults ------------------------------------------------------------------------------------
    // Each matches a method ("*" for any) and a path (a trailing "*" matches by prefix); the fault added
    // last wins. times < 0: until cleared; otherwise for that many requests.
    void delay(const QByteArray &method, const QString &path, std::chrono::milliseconds wait, int times = -1);
    void fail(const QByteArray &method, const QString &path, int status, const QString &message = {},
              int times = -1);
    void hang(const QByteArray &method, const QString &path, int times = -1);
    void clearFaults();

private:
    struct Fault
    {
        QByteArray method;
        QString path;
        std::chrono::milliseconds delay{0};
        int status = 0;
        QString message;
        bool hang = false;
        int remaining = -1;
    };
    struct User
    {
        QString password;
        QString tokenKey;
        QJsonObject record;
    };
    struct Collection
    {
        QString id;
        RecordSchema schema;
        QList<QJsonObject> records;

        // Whether the signed-in user (none: a guest) may read the record.
        [[nodiscard]] bool readableBy(const std::optional<QString> &userId, const QJsonObject &record) const;
    };
    struct Pairing
    {
        QString code;
        QString pollKey;
        QString device;
        qint64 startedMs = 0;
        QString approvedBy;   // user id, empty while pending
        bool standing = false;
    };
    // The signed-in user of an own route and its JSON body, or the refusal: 401 ("unauthorized",
    // "expired" or "revoked") or 400 for a body that is not a JSON object.
    struct OwnAuth
    {
        std::optional<QString> userId;
        QString token;
        QJsonObject body;
        FakeReply refusal;
    };
    void addOwnRoutes();
    [[nodiscard]] OwnAuth ownAuth(const CapturedRequest &request) const;
    FakeReply registerSession(const CapturedRequest &request);
    FakeReply heartbeat(const CapturedRequest &request);
    FakeReply listSessions(const CapturedRequest &request) const;
    FakeReply revokeSessionRoute(const CapturedRequest &request);
    FakeReply startPairing(const CapturedRequest &request);
    FakeReply pollPairing(const CapturedRequest &request);
    FakeReply pairingInfo(const CapturedRequest &request) const;
    FakeReply approvePairing(const CapturedRequest &request);
    [[nodiscard]] bool pairExpired(const Pairing &pairing) const;
    FakeReply dispatch(const CapturedRequest &request);
    FakeReply withFaults(const CapturedRequest &request, const FakeServer::Handler &handler);
    // A body that is empty or a JSON object; none otherwise.
    [[nodiscard]] static std::optional<QJsonObject> objectBody(const CapturedRequest &request);
    // The signed-in user of a record route: "Authorization" only.
    [[nodiscard]] std::optional<QString> recordUser(const CapturedRequest &request) const;
    FakeReply authWithPassword(const CapturedRequest &request);
    FakeReply authRefresh(const CapturedRequest &request);
    FakeReply authReply(const QString &userId, const CapturedRequest &request) const;
    FakeReply usersRoute(const std::optional<QString> &userId, const QString &id, const CapturedRequest &request) const;
    FakeReply recordsRoute(Collection &collection, const std::optional<QString> &userId, const QString &id,
                           const CapturedRequest &request);
    FakeReply listRecords(const Collection &collection, const std::optional<QString> &userId,
                          const CapturedRequest &request) const;
    FakeReply viewRecord(const Collection &collection, const std::optional<QString> &userId, const QString &id,
                         const CapturedRequest &request) const;
    FakeReply createRecord(Collection &collection, const std::optional<QString> &userId,
                           const CapturedRequest &request);
    FakeReply updateRecord(Collection &collection, const std::optional<QString> &userId, const QString &id,
                           const CapturedRequest &request);
    FakeReply deleteRecord(Collection &collection, const std::optional<QString> &userId, const QString &id);
    [[nodiscard]] QString newId() const;
    [[nodiscard]] QString timestamp() const;
    [[nodiscard]] QByteArray signingKey(const QString &tokenKey) const;

    std::shared_ptr<Clock> m_clock;
    FakeServer m_http;
    QByteArray m_secret;
    std::chrono::seconds m_tokenLifetime{std::chrono::hours(24 * 7)};
    QHash<QString, User> m_users;   // by id
    QHash<QString, Collection> m_collections;
    QList<Fault> m_faults;
    QList<Session> m_sessions;
    QList<Pairing> m_pairings;
    std::chrono::seconds m_pairLifetime{600};
    std::function<void(const QString &code)> m_pairStarted;
    int m_maxPerPage = kMaxPerPage;
    bool m_guestsRefused = false;
};

}  // namespace velmora::test
