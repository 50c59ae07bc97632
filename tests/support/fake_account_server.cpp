#include "fake_account_server.h"

#include "fake_record_query.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace velmora::test {

namespace {

const QString kUsersCollection = QStringLiteral("users");
const QString kUsersCollectionId = QStringLiteral("_pb_users_auth_");
const QString kGenericFailure = QStringLiteral("Something went wrong while processing your request.");
const QStringList kSystemFields = {QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("updated"),
                                   QStringLiteral("collectionId"), QStringLiteral("collectionName")};

QString randomText(int length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(const QByteArray &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Go's strconv.ParseBool, which the real server uses for "skipTotal".
bool parseBool(const QString &text)
{
    static const QStringList truthy = {QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("T"),
                                       QStringLiteral("true"), QStringLiteral("TRUE"), QStringLiteral("True")};
    return truthy.contains(text);
}

bool isValidId(const QString &id)
{
    if (id.size() != 15)
        return false;
    for (QChar c : id)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

bool pathMatches(const QString &pattern, const QString &path)
{
    return pattern.endsWith(QLatin1Char('*')) ? path.startsWith(pattern.chopped(1)) : path == pattern;
}

std::optional<QJsonObject> jsonObjectBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonObject{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

}  // namespace

FakeAccountServer::FakeAccountServer(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
    , m_secret(randomText(32).toLatin1())
{
    for (const char *name : {"providers", "favorites", "recents", "playback_positions", "channel_prefs",
                             "subtitle_prefs", "connection_leases"})
        addCollection(QString::fromLatin1(name));
    addCollection(QStringLiteral("scrobbles"), QStringLiteral("user"));
    addCollection(QStringLiteral("shared_live_providers"), QString());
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
    QJsonObject record{{QStringLiteral("collectionId"), kUsersCollectionId},
                       {QStringLiteral("collectionName"), kUsersCollection},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("emailVisibility"), false},
                       {QStringLiteral("verified"), true},
                       {QStringLiteral("name"), QString()},
                       {QStringLiteral("avatar"), QString()},
                       {QStringLiteral("created"), now},
                       {QStringLiteral("updated"), now}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (!kSystemFields.contains(it.key()))
            record.insert(it.key(), it.value());
    m_users.insert(id, User{password, randomText(20), record});
    return id;
}

void FakeAccountServer::updateUser(const QString &userId, const QJsonObject &fields)
{
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return;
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
    it->tokenKey = randomText(20);
}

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

QByteArray FakeAccountServer::signingKey(const QString &tokenKey) const
{
    return m_secret + tokenKey.toLatin1();
}

QString FakeAccountServer::tokenFor(const QString &userId, std::optional<qint64> expSeconds) const
{
    const auto user = m_users.constFind(userId);
    const QString tokenKey = user == m_users.constEnd() ? QString() : user->tokenKey;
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

std::optional<QString> FakeAccountServer::userForToken(const QString &token) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto payload = fromBase64Url(parts.at(1));
    if (!payload)
        return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    const QString id = claims.value(QStringLiteral("id")).toString();
    const auto user = m_users.constFind(id);
    if (user == m_users.constEnd() || claims.value(QStringLiteral("type")).toString() != QLatin1String("auth"))
        return std::nullopt;
    const QByteArray expected = base64Url(QMessageAuthenticationCode::hash(
        parts.at(0) + '.' + parts.at(1), signingKey(user->tokenKey), QCryptographicHash::Sha256));
    if (expected != parts.at(2))
        return std::nullopt;
    if (claims.value(QStringLiteral("exp")).toDouble() * 1000.0 <= double(m_clock->nowMs()))
        return std::nullopt;
    return id;
}

std::optional<QString> FakeAccountServer::authUser(const CapturedRequest &request) const
{
    QByteArray token = request.header("Authorization");
    if (token.startsWith("Bearer "))
        token = token.mid(7);
    if (token.isEmpty())
        token = request.header("X-Velmora-Auth");
    if (token.isEmpty())
        return std::nullopt;
    return userForToken(QString::fromLatin1(token));
}

// --- Collections -----------------------------------------------------------------------------------------

void FakeAccountServer::addCollection(const QString &name, const QString &ownerField)
{
    Collection &c = m_collections[name];
    if (c.id.isEmpty())
        c.id = QStringLiteral("pbc_") + randomText(11);
    c.name = name;
    c.ownerField = ownerField;
}

bool FakeAccountServer::hasCollection(const QString &name) const
{
    return m_collections.contains(name);
}

QJsonObject FakeAccountServer::seed(const QString &collection, const QJsonObject &fields)
{
    if (!m_collections.contains(collection))
        addCollection(collection);
    Collection &c = m_collections[collection];
    QJsonObject record = fields;
    const QString now = timestamp();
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

QList<QJsonObject> FakeAccountServer::records(const QString &collection) const
{
    const auto it = m_collections.constFind(collection);
    return it == m_collections.constEnd() ? QList<QJsonObject>{} : it->records;
}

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

void FakeAccountServer::delay(const QByteArray &method, const QString &path, std::chrono::milliseconds wait, int times)
{
    m_faults.append(Fault{method.toUpper(), path, wait, 0, {}, false, times});
}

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

FakeReply FakeAccountServer::withFaults(const CapturedRequest &request, const FakeServer::Handler &handler)
{
    for (auto it = m_faults.rbegin(); it != m_faults.rend(); ++it) {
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
        return handler(request).after(it->delay);
    }
    return handler(request);
}

FakeReply FakeAccountServer::dispatch(const CapturedRequest &request)
{
    static const QString prefix = QStringLiteral("/api/collections/");
    if (!request.path.startsWith(prefix))
        return error(404, kNotFound);
    const QStringList segments = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    const QString &name = segments.at(0);
    const QByteArray &method = request.method;

    if (name == kUsersCollection && segments.size() == 2 && method == "POST") {
        if (segments.at(1) == QLatin1String("auth-with-password"))
            return authWithPassword(request);
        if (segments.at(1) == QLatin1String("auth-refresh"))
            return authRefresh(request);
    }
    if (segments.size() < 2 || segments.size() > 3 || segments.at(1) != QLatin1String("records")
        || (segments.size() == 3 && segments.at(2).isEmpty()))
        return error(404, kNotFound);
    const bool one = segments.size() == 3;
    const QString id = one ? segments.at(2) : QString();

    if (name != kUsersCollection && !m_collections.contains(name))
        return error(404, QStringLiteral("Missing collection context."));
    const auto userId = authUser(request);
    if (!userId)
        return error(401, kAuthRequired);

    if (name == kUsersCollection) {
        if (method == "GET" && !one)
            return listUsers(*userId, request);
        if (method == "GET")
            return id == *userId ? FakeReply::json(userRecord(id)) : error(404, kNotFound);
        return error(403, kForbidden);
    }

    Collection &collection = m_collections[name];
    if (!one && method == "GET")
        return listRecords(collection, *userId, request);
    if (!one && method == "POST")
        return createRecord(collection, *userId, request);
    if (one && method == "GET") {
        for (const QJsonObject &r : collection.records)
            if (r.value(QStringLiteral("id")).toString() == id
                && (collection.ownerField.isEmpty() || r.value(collection.ownerField).toString() == *userId))
                return FakeReply::json(r);
        return error(404, kNotFound);
    }
    if (one && method == "PATCH")
        return updateRecord(collection, *userId, id, request);
    if (one && method == "DELETE")
        return deleteRecord(collection, *userId, id);
    return error(405, QStringLiteral("Method Not Allowed."));
}

FakeReply FakeAccountServer::authWithPassword(const CapturedRequest &request)
{
    const auto body = jsonObjectBody(request.body);
    if (!body)
        return error(400, kBadBody);
    const QString identity = body->value(QStringLiteral("identity")).toString();
    const QString password = body->value(QStringLiteral("password")).toString();
    if (identity.isEmpty() || password.isEmpty()) {
        QJsonObject data;
        const QJsonObject blank{{QStringLiteral("code"), QStringLiteral("validation_required")},
                                {QStringLiteral("message"), QStringLiteral("Cannot be blank.")}};
        if (identity.isEmpty())
            data.insert(QStringLiteral("identity"), blank);
        if (password.isEmpty())
            data.insert(QStringLiteral("password"), blank);
        return error(400, kAuthFailed, data);
    }
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (it->record.value(QStringLiteral("email")).toString().compare(identity, Qt::CaseInsensitive) == 0
            && it->password == password)
            return authReply(it.key());
    }
    return error(400, kAuthFailed);
}

FakeReply FakeAccountServer::authRefresh(const CapturedRequest &request)
{
    const auto userId = authUser(request);
    if (!userId)
        return error(401, kAuthRequired);
    return authReply(*userId);
}

FakeReply FakeAccountServer::authReply(const QString &userId) const
{
    return FakeReply::json(QJsonObject{{QStringLiteral("token"), tokenFor(userId)},
                                       {QStringLiteral("record"), userRecord(userId)}});
}

namespace {

struct Paging
{
    int page = 1;
    int perPage = FakeAccountServer::kDefaultPerPage;
    bool skipTotal = false;
};

Paging pagingOf(const CapturedRequest &request)
{
    Paging p;
    const int page = request.queryValue(QStringLiteral("page")).toInt();
    const int perPage = request.queryValue(QStringLiteral("perPage")).toInt();
    if (page > 0)
        p.page = page;
    if (perPage > 0)
        p.perPage = std::min(perPage, FakeAccountServer::kMaxPerPage);
    p.skipTotal = parseBool(request.queryValue(QStringLiteral("skipTotal")));
    return p;
}

FakeReply listReply(const QList<QJsonObject> &matching, const Paging &paging)
{
    QJsonArray items;
    const qsizetype first = qsizetype(paging.page - 1) * paging.perPage;
    for (qsizetype i = first; i < matching.size() && i < first + paging.perPage; ++i)
        items.append(matching.at(i));
    const qsizetype total = matching.size();
    const qsizetype pages = (total + paging.perPage - 1) / paging.perPage;
    return FakeReply::json(QJsonObject{{QStringLiteral("page"), paging.page},
                                       {QStringLiteral("perPage"), paging.perPage},
                                       {QStringLiteral("totalItems"), paging.skipTotal ? -1 : double(total)},
                                       {QStringLiteral("totalPages"), paging.skipTotal ? -1 : double(pages)},
                                       {QStringLiteral("items"), items}});
}

}  // namespace

FakeReply FakeAccountServer::listRecords(const Collection &collection, const QString &userId,
                                         const CapturedRequest &request) const
{
    const auto filter = RecordFilter::parse(request.queryValue(QStringLiteral("filter")));
    if (!filter)
        return error(400, kBadFilter);
    const auto sort = RecordSort::parse(request.queryValue(QStringLiteral("sort")));
    if (!sort)
        return error(400, kBadSort);
    QList<QJsonObject> matching;
    for (const QJsonObject &r : collection.records)
        if ((collection.ownerField.isEmpty() || r.value(collection.ownerField).toString() == userId)
            && filter->matches(r))
            matching.append(r);
    sort->apply(matching);
    return listReply(matching, pagingOf(request));
}

FakeReply FakeAccountServer::listUsers(const QString &userId, const CapturedRequest &request) const
{
    const auto filter = RecordFilter::parse(request.queryValue(QStringLiteral("filter")));
    if (!filter)
        return error(400, kBadFilter);
    QList<QJsonObject> matching;
    const QJsonObject self = userRecord(userId);
    if (filter->matches(self))
        matching.append(self);
    return listReply(matching, pagingOf(request));
}

FakeReply FakeAccountServer::createRecord(Collection &collection, const QString &userId,
                                          const CapturedRequest &request)
{
    if (collection.ownerField.isEmpty())
        return error(403, kForbidden);
    const auto body = jsonObjectBody(request.body);
    if (!body)
        return error(400, kBadBody);
    // The owner rule: a record can only be created for the signed-in account.
    if (body->value(collection.ownerField).toString() != userId)
        return error(400, kCreateFailed);
    QString id = body->value(QStringLiteral("id")).toString();
    if (!id.isEmpty() && (!isValidId(id) || record(collection.name, id))) {
        return error(400, kCreateFailed,
                     {{QStringLiteral("id"),
                       QJsonObject{{QStringLiteral("code"), QStringLiteral("validation_invalid_id")},
                                   {QStringLiteral("message"), QStringLiteral("The model id is invalid or already exists.")}}}});
    }
    if (id.isEmpty())
        id = newId();
    QJsonObject stored;
    for (auto it = body->begin(); it != body->end(); ++it)
        if (!kSystemFields.contains(it.key()))
            stored.insert(it.key(), it.value());
    const QString now = timestamp();
    stored.insert(QStringLiteral("collectionId"), collection.id);
    stored.insert(QStringLiteral("collectionName"), collection.name);
    stored.insert(QStringLiteral("id"), id);
    stored.insert(QStringLiteral("created"), now);
    stored.insert(QStringLiteral("updated"), now);
    collection.records.append(stored);
    return FakeReply::json(stored);
}

FakeReply FakeAccountServer::updateRecord(Collection &collection, const QString &userId, const QString &id,
                                          const CapturedRequest &request)
{
    for (QJsonObject &r : collection.records) {
        if (r.value(QStringLiteral("id")).toString() != id)
            continue;
        if (collection.ownerField.isEmpty())
            return error(403, kForbidden);
        if (r.value(collection.ownerField).toString() != userId)
            break;
        const auto body = jsonObjectBody(request.body);
        if (!body)
            return error(400, kBadBody);
        if (body->contains(collection.ownerField) && body->value(collection.ownerField).toString() != userId)
            return error(400, kUpdateFailed);
        for (auto it = body->begin(); it != body->end(); ++it)
            if (!kSystemFields.contains(it.key()))
                r.insert(it.key(), it.value());
        r.insert(QStringLiteral("updated"), timestamp());
        return FakeReply::json(r);
    }
    return error(404, kNotFound);
}

FakeReply FakeAccountServer::deleteRecord(Collection &collection, const QString &userId, const QString &id)
{
    for (qsizetype i = 0; i < collection.records.size(); ++i) {
        const QJsonObject &r = collection.records.at(i);
        if (r.value(QStringLiteral("id")).toString() != id)
            continue;
        if (collection.ownerField.isEmpty())
            return error(403, kForbidden);
        if (r.value(collection.ownerField).toString() != userId)
            break;
        collection.records.removeAt(i);
        return FakeReply::withStatus(204);
    }
    return error(404, kNotFound);
}

QString FakeAccountServer::newId() const
{
    return randomText(15);
}

QString FakeAccountServer::timestamp() const
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs(), Qt::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('Z');
}

}  // namespace velmora::test
