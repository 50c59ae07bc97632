/*
 * Holds the fake server's state in memory (users, collections of records, faults) and issues and
 * checks the tokens that tie a request to a user. Requests that no added route takes go through
 * withFaults() to dispatch(), and handlers added with on() are wrapped the same way, so one list
 * of faults serves both. Each user has a token key that is part of the signing key, so replacing
 * it cancels the tokens issued before. A collection must be added before it can be seeded. Record
 * times and token expiry both come from the injected clock, so a test that controls the clock
 * controls them too.
 */
#include "fake_account_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace velmora::test {

namespace {

// Used for both the user records and the token claims, so that the two agree.
const QString kUsersCollectionId = QStringLiteral("_pb_users_auth_");
// The text of a failure put on a route without a message of its own, unless its status is 404.
const QString kGenericFailure = QStringLiteral("Something went wrong while processing your request.");
// addUser() and updateUser() skip these when a test passes them, so the values set by the server
// stay in place.
const QStringList kSystemFields = {QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("updated"),
                                   QStringLiteral("collectionId"), QStringLiteral("collectionName")};

QString randomText(int length)
{
    // sizeof counts the closing null byte, hence the - 1: the index runs from 0 to 35 over 36
    // characters.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

// The form JWTs use, with "-" and "_" and no "=" padding. userForToken() compares signatures in
// this encoded form, so both sides must encode alike.
QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Gives none at the first invalid character. Without the abort flag Qt would skip such characters
// and decode the rest.
std::optional<QByteArray> fromBase64Url(const QByteArray &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Ends the whole test process, so that a misspelt field name shows up at once and is not stored
// unnoticed.
void requireUserFields(const QJsonObject &fields)
{
    if (const QString unknown = usersSchema().firstUnknown(fields.keys()); !unknown.isEmpty())
        qFatal("The account server's users have no field \"%s\"", qPrintable(unknown));
}

// The real server tolerates a "Bearer " prefix.
QByteArray withoutBearer(QByteArray token)
{
    // The 7 is the length of "Bearer " with its blank. The match is case-sensitive, and a token
    // without the prefix passes unchanged.
    return token.startsWith("Bearer ") ? token.mid(7) : token;
}

bool pathMatches(const QString &pattern, const QString &path)
{
    return pattern.endsWith(QLatin1Char('*')) ? path.startsWith(pattern.chopped(1)) : path == pattern;
}

}  // namespace

// The secret is drawn anew for each server, so a token signed by one instance does not pass on
// another.
FakeAccountServer::FakeAccountServer(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
    , m_secret(randomText(32).toLatin1())
{
    for (const RecordSchema &schema : systemCollections())
        addCollection(schema);
    // The fallback takes each request that no added route handles. Faults are looked up while the
    // request is served, so a test can add them at any time after construction.
    m_http.setFallback([this](const CapturedRequest &request) {
        return withFaults(request, [this](const CapturedRequest &r) { return dispatch(r); });
    });
    addOwnRoutes();
}

FakeAccountServer::~FakeAccountServer() = default;

// --- Users ---------------------------------------------------------------------------------------------

QString FakeAccountServer::addUser(const QString &email, const QString &password, const QJsonObject &fields)
{
    const QString id = newId();
    const QString now = timestamp();
    // These are defaults: the given fields are merged over them, so a test can, for example, add
    // an unverified user. The password stays out of the record and is kept beside it in User.
    QJsonObject record{{QStringLiteral("collectionId"), kUsersCollectionId},
                       {QStringLiteral("collectionName"), usersSchema().name},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("emailVisibility"), false},
                       {QStringLiteral("verified"), true},
                       {QStringLiteral("name"), QString()},
                       {QStringLiteral("avatar"), QString()},
                       {QStringLiteral("created"), now},
                       {QStringLiteral("updated"), now}};
    requireUserFields(fields);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!kSystemFields.contains(it.key()))
            record.insert(it.key(), it.value());
    m_users.insert(id, User{password, randomText(20), record});
    return id;
}

void FakeAccountServer::updateUser(const QString &userId, const QJsonObject &fields)
{
    // An unknown user is passed over in silence, before the fields are even checked.
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return;
    requireUserFields(fields);
    for (auto f = fields.begin(); f != fields.end(); ++f)
        if (!kSystemFields.contains(f.key()))
            it->record.insert(f.key(), f.value());
    it->record.insert(QStringLiteral("updated"), timestamp());
}

void FakeAccountServer::setPassword(const QString &userId, const QString &password)
{
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return;
    it->password = password;
    // The new key changes the signature expected for this user, so every earlier token fails in
    // userForToken() without a list of issued tokens.
    it->tokenKey = randomText(20);
}

// Does what a password change does to the tokens but keeps the password. Tokens made afterwards
// are signed with the new key and work.
void FakeAccountServer::revokeTokens(const QString &userId)
{
    auto it = m_users.find(userId);
    if (it != m_users.end())
        it->tokenKey = randomText(20);
}

QJsonObject FakeAccountServer::userRecord(const QString &userId) const
{
    const auto it = m_users.constFind(userId);
    return it == m_users.constEnd() ? QJsonObject{} : it->record;
}

// Joins the server's secret with the user's key: the first ties a token to this server, the second
// makes it revocable for one user.
QByteArray FakeAccountServer::signingKey(const QString &tokenKey) const
{
    return m_secret + tokenKey.toLatin1();
}

// An id that the server does not know still gives a well-formed token, signed with the secret
// alone. userForToken() refuses it because it finds no such user.
QString FakeAccountServer::tokenFor(const QString &userId, std::optional<qint64> expSeconds) const
{
    const auto user = m_users.constFind(userId);
    const QString tokenKey = user == m_users.constEnd() ? QString() : user->tokenKey;
    // JWT expiry is in whole seconds while the clock gives milliseconds. At 1700000000500 ms with
    // the default lifetime of seven days, exp is 1700000000 + 604800 = 1700604800. A past
    // expSeconds gives a token that has already expired.
    const qint64 exp = expSeconds ? *expSeconds : m_clock->nowMs() / 1000 + m_tokenLifetime.count();
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    // "jti" keeps two tokens issued within one second apart.
    const QJsonObject claims{{QStringLiteral("collectionId"), kUsersCollectionId},
                             {QStringLiteral("exp"), double(exp)},
                             {QStringLiteral("id"), userId},
                             {QStringLiteral("jti"), randomText(12)},
                             {QStringLiteral("refreshable"), true},
                             {QStringLiteral("type"), QStringLiteral("auth")}};
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, signingKey(tokenKey), QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

// The user is looked up before the signature is checked, because the signing key depends on that
// user's token key. The id is returned only after signature and expiry have passed. The header's
// "alg" is not read; the check is HMAC-SHA256 whatever it says.
std::optional<QString> FakeAccountServer::userForToken(const QString &token) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto payload = fromBase64Url(parts.at(1));
    if (!payload)
        return std::nullopt;
    // A payload that is not a JSON object gives empty claims, hence an empty id that matches no
    // user.
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    const QString id = claims.value(QStringLiteral("id")).toString();
    const auto user = m_users.constFind(id);
    if (user == m_users.constEnd() || claims.value(QStringLiteral("type")).toString() != QLatin1String("auth"))
        return std::nullopt;
    // The signature covers the encoded parts as they were received. Encoding the claims again
    // could change the text and break the match.
    const QByteArray expected = base64Url(QMessageAuthenticationCode::hash(
        parts.at(0) + '.' + parts.at(1), signingKey(user->tokenKey), QCryptographicHash::Sha256));
    if (expected != parts.at(2))
        return std::nullopt;
    // A token is refused from its expiry second onwards: with exp 100 it fails at 100000 ms and
    // still passes at 99999 ms. A missing "exp" reads as 0 and counts as expired.
    if (claims.value(QStringLiteral("exp")).toDouble() * 1000.0 <= double(m_clock->nowMs()))
        return std::nullopt;
    return id;
}

std::optional<QString> FakeAccountServer::authUser(const CapturedRequest &request) const
{
    // When this header has a value it decides alone: an invalid token here is not made good by a
    // valid "Authorization". The "Bearer " prefix is stripped only from the latter.
    QByteArray token = request.header("X-Velmora-Auth");
    if (token.isEmpty())
        token = withoutBearer(request.header("Authorization"));
    if (token.isEmpty())
        return std::nullopt;
    return userForToken(QString::fromLatin1(token));
}

std::optional<QString> FakeAccountServer::recordUser(const CapturedRequest &request) const
{
    const QByteArray token = withoutBearer(request.header("Authorization"));
    if (token.isEmpty())
        return std::nullopt;
    return userForToken(QString::fromLatin1(token));
}

std::optional<QJsonObject> FakeAccountServer::objectBody(const CapturedRequest &request)
{
    // A missing or blank body counts as an empty object, so the callers complain about the fields
    // they miss and not about the format.
    if (request.body.trimmed().isEmpty())
        return QJsonObject{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// --- Collections -----------------------------------------------------------------------------------------

void FakeAccountServer::addCollection(const RecordSchema &schema)
{
    // The subscript creates the entry on first use. The id is made only once, so adding the
    // collection again keeps it in line with the "collectionId" already on its records.
    Collection &c = m_collections[schema.name];
    if (c.id.isEmpty())
        c.id = QStringLiteral("pbc_") + randomText(11);
    c.schema = schema;
}

bool FakeAccountServer::hasCollection(const QString &name) const
{
    return m_collections.contains(name);
}

QJsonObject FakeAccountServer::seed(const QString &collection, const QJsonObject &fields)
{
    // Checked before the subscript below, which would otherwise create the collection without a
    // schema.
    if (!m_collections.contains(collection))
        qFatal("The account server has no collection \"%s\" to seed", qPrintable(collection));
    Collection &c = m_collections[collection];
    if (const QString unknown = c.schema.firstUnknown(fields.keys()); !unknown.isEmpty())
        qFatal("The account server's \"%s\" has no field \"%s\"", qPrintable(collection), qPrintable(unknown));
    QJsonObject record = fields;
    const QString now = timestamp();
    // A given id or time is kept, so a test can backdate a record. The two collection fields
    // further down are overwritten in any case.
    if (record.value(QStringLiteral("id")).toString().isEmpty())
        record.insert(QStringLiteral("id"), newId());
    if (!record.contains(QStringLiteral("created")))
        record.insert(QStringLiteral("created"), now);
    if (!record.contains(QStringLiteral("updated")))
        record.insert(QStringLiteral("updated"), now);
    record.insert(QStringLiteral("collectionId"), c.id);
    record.insert(QStringLiteral("collectionName"), collection);
    c.records.append(record);
    return record;
}

// Returns a copy, so later changes on the server do not show in a list that a test already holds.
QList<QJsonObject> FakeAccountServer::records(const QString &collection) const
{
    const auto it = m_collections.constFind(collection);
    return it == m_collections.constEnd() ? QList<QJsonObject>{} : it->records;
}

// Looks past the owner rules; createRecord() relies on that to find an id already taken by another
// user's record.
std::optional<QJsonObject> FakeAccountServer::record(const QString &collection, const QString &id) const
{
    for (const QJsonObject &r : records(collection))
        if (r.value(QStringLiteral("id")).toString() == id)
            return r;
    return std::nullopt;
}

void FakeAccountServer::clearRecords(const QString &collection)
{
    auto it = m_collections.find(collection);
    if (it != m_collections.end())
        it->records.clear();
}

// --- Routes and faults -------------------------------------------------------------------------------

void FakeAccountServer::on(const QByteArray &method, const QString &path, FakeServer::Handler handler)
{
    // The handler is wrapped, not registered directly, so that the faults are consulted on each
    // request before it runs.
    m_http.on(method, path, [this, handler = std::move(handler)](const CapturedRequest &request) {
        return withFaults(request, handler);
    });
}

FakeReply FakeAccountServer::error(int status, const QString &message, const QJsonObject &data)
{
    return FakeReply::json(QJsonObject{{QStringLiteral("status"), status},
                                       {QStringLiteral("message"), message},
                                       {QStringLiteral("data"), data}},
                           status);
}

// Status 0 without hang marks a pure delay: withFaults() still runs the handler. The method is
// upper-cased here because it is later compared exactly with the request's.
void FakeAccountServer::delay(const QByteArray &method, const QString &path, std::chrono::milliseconds wait, int times)
{
    m_faults.append(Fault{method.toUpper(), path, wait, 0, {}, false, times});
}

// The status must not be 0, which withFaults() takes as "no failure". An empty message is filled
// in when the fault strikes.
void FakeAccountServer::fail(const QByteArray &method, const QString &path, int status, const QString &message,
                             int times)
{
    m_faults.append(Fault{method.toUpper(), path, std::chrono::milliseconds(0), status, message, false, times});
}

void FakeAccountServer::hang(const QByteArray &method, const QString &path, int times)
{
    m_faults.append(Fault{method.toUpper(), path, std::chrono::milliseconds(0), 0, {}, true, times});
}

void FakeAccountServer::clearFaults()
{
    m_faults.clear();
}

// Searches from the newest fault back and applies only the first that matches, so faults do not
// add up. With a lasting delay and then a fail for one request on the same route, the first
// request fails and the second is delayed.
FakeReply FakeAccountServer::withFaults(const CapturedRequest &request, const FakeServer::Handler &handler)
{
    for (auto it = m_faults.rbegin(); it != m_faults.rend(); ++it) {
        // A fault at 0 is used up but stays in the list until clearFaults(). A negative count is
        // never lowered and so lasts.
        if (it->remaining == 0 || (it->method != "*" && it->method != request.method)
            || !pathMatches(it->path, request.path))
            continue;
        if (it->remaining > 0)
            --it->remaining;
        if (it->hang)
            return FakeReply::hang();
        if (it->status != 0) {
            const QString message = !it->message.isEmpty() ? it->message
                                    : it->status == 404   ? kNotFound
                                                          : kGenericFailure;
            return error(it->status, message).after(it->delay);
        }
        // The handler runs first and its answer is then held back, so a delayed write is already
        // stored while the client still waits.
        return handler(request).after(it->delay);
    }
    return handler(request);
}

// The length must stay at the 15 characters that isValidId() asks for, so that made ids and ids
// chosen by clients have one form.
QString FakeAccountServer::newId() const
{
    return randomText(15);
}

// Always UTC with three digits of milliseconds: 1714557600123 ms gives "2024-05-01 10:00:00.123Z".
// The fixed width makes the order of the texts the order of the times.
QString FakeAccountServer::timestamp() const
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs(), Qt::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('Z');
}

}  // namespace velmora::test
