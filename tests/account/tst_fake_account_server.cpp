// The fake account server through a plain QNetworkAccessManager: what every account test relies on.

#include "test_main.h"
#include "fake_account_server.h"
#include "task_wait.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Values copied out of a finished network reply, so tests can use them after the QNetworkReply is
// gone. A default one, with status 0, is also what Client::send() returns when its task fails.
struct Reply
{
    // Stays 0 when no HTTP answer arrived, as after a transfer timeout, because the missing
    // attribute converts to 0.
    int status = 0;
    // Empty when the body is not a JSON object. Lookups then give undefined values that convert to
    // "" or 0, so a test has to check the status as well.
    QJsonObject json;
    QByteArray body;
    // Qt also sets this for 4xx and 5xx answers, so a value other than NoError does not mean that
    // the server stayed silent.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// One caller of the server with its own sign-in state. Two clients on one server act as two
// separate users, since each keeps its own token and network manager.
class Client
{
public:
    // Only a reference is kept, so the server has to outlive the client. The tests declare the
    // server first, which destroys it last.
    explicit Client(FakeAccountServer &server) : m_server(server) {}

    // Sent exactly as it stands, without a scheme word before it. While it is empty no header is
    // sent, which makes the request a guest's.
    QString token;
    // Name of the header that carries the token. A test changes it to show that a valid token in
    // another header does not count on the record routes.
    QByteArray authHeader = "Authorization";

    // Blocks until fetch() has finished, so tests read as plain sequential code. The path may
    // carry its own "?..." part, which is kept only while the query list is empty, because
    // setQuery() replaces it.
    Reply send(const QByteArray &verb, const QString &path, const QJsonObject &body = {},
               const QList<QPair<QString, QString>> &query = {}, int timeoutMs = 0)
    {
        QUrl url(m_server.url(path));
        if (!query.isEmpty()) {
            QUrlQuery q;
            // Values are encoded before they are added, so characters such as "+", "&" and "="
            // reach the server as data. For example, key = "b" travels as key%20%3D%20%22b%22. The
            // keys are added as they are and must be plain names.
            for (const auto &[k, v] : query)
                q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
            // Fully encoded text and strict parsing keep the escapes made above. A "%2B" must not
            // turn back into a "+", which the server reads as a blank.
            url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader(authHeader, token.toLatin1());
        // With 0 no timeout is set. A test that expects no answer has to pass one, or nothing on
        // the client side ends the request.
        if (timeoutMs > 0)
            request.setTransferTimeout(timeoutMs);
        // An empty object is sent as no bytes at all, not as "{}". The "blank fields" sign-in case
        // therefore posts an empty body.
        const QByteArray data = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        auto r = runTask(fetch(m_nam, request, verb, data));
        if (!r.ok())
            return {};
        return r.value();
    }

    // Replaces the token whatever the outcome: a reply without one leaves it empty, and the client
    // goes on as a guest. Signing in again as someone else switches the same client to that user.
    bool signIn(const QString &email, const QString &password)
    {
        const Reply r = send("POST", "/api/collections/users/auth-with-password",
                             {{"identity", email}, {"password", password}});
        token = r.json.value("token").toString();
        return r.status == 200;
    }

    Reply list(const QString &collection, const QList<QPair<QString, QString>> &query = {})
    {
        return send("GET", "/api/collections/" + collection + "/records", {}, query);
    }

    // Takes one field from each item of a list reply, in the order of the reply. Numbers become
    // text and a missing field becomes "", so the result has as many entries as the list has
    // items.
    static QStringList field(const Reply &r, const QString &name)
    {
        QStringList values;
        for (const QJsonValue &item : r.json.value("items").toArray())
            values.append(item.toObject().value(name).toVariant().toString());
        return values;
    }

private:
    // The request, verb and body are taken by value because a coroutine keeps its own copies of
    // such parameters across the suspension. The manager is only referenced, which holds because
    // send() waits for the end while m_nam is alive.
    static QCoro::Task<Reply> fetch(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb,
                                    QByteArray body)
    {
        // The coroutine owns the reply and deletes it on return, so everything needed is copied
        // into the result first.
        std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, verb, body));
        co_await reply.get();
        Reply got;
        got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply that was aborted, for example by the transfer timeout, may already be closed,
        // and reading a closed device makes Qt print a warning.
        if (reply->isOpen())
            got.body = reply->readAll();
        got.json = QJsonDocument::fromJson(got.body).object();
        got.error = reply->error();
        co_return got;
    }

    FakeAccountServer &m_server;
    QNetworkAccessManager m_nam;
};

// Reads the claims, the middle of a token's three dot-separated parts, without checking the
// signature. Text with another number of parts, such as "abc", gives an empty object.
QJsonObject decodePayload(const QString &token)
{
    const QStringList parts = token.split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

// Checks the shape shared by the server's error replies: the HTTP status is repeated in the body,
// next to a message and a "data" object. A failed QCOMPARE returns from this helper only, so the
// calling test is marked as failed but runs on.
void verifyError(const Reply &r, int status, const QString &message)
{
    QCOMPARE(r.status, status);
    QCOMPARE(r.json.value("status").toInt(), status);
    QCOMPARE(r.json.value("message").toString(), message);
    QVERIFY(r.json.value("data").isObject());
}

}  // namespace

// Each test builds its own server, so no accounts, records or faults carry over and the tests can
// run in any order. A slot ending in "_data" supplies the rows for the slot of the same name.
// Because the class sits in a .cpp file with Q_OBJECT, the .moc file has to be included after it.
class TestFakeAccountServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInIssuesUsableToken()
    {
        // The clock counts milliseconds while the token's "exp" counts seconds, so this start is
        // 1,800,000,000 in the token's unit.
        auto clock = std::make_shared<ManualClock>(1'800'000'000'000);
        FakeAccountServer server(clock);
        const QString alice = server.addUser("alice@example.com", "secret-1",
                                             {{"name", "Alice"}, {"xtream_pass", "xp"}});
        Client client(server);

        // The address is written in another case than the registered one. Sign-in must still find
        // the account, and the reply shows the address as it was registered.
        const Reply auth = client.send("POST", "/api/collections/users/auth-with-password",
                                       {{"identity", "Alice@Example.com"}, {"password", "secret-1"}});
        QCOMPARE(auth.status, 200);
        const QString token = auth.json.value("token").toString();
        QCOMPARE(token.split('.').size(), 3);
        const QJsonObject claims = decodePayload(token);
        QCOMPARE(claims.value("id").toString(), alice);
        // A token lasts seven days: 1,800,000,000 + 604,800 = 1,800,604,800 seconds.
        QCOMPARE(claims.value("exp").toDouble(), 1'800'000'000.0 + 7 * 24 * 3600);
        const QJsonObject record = auth.json.value("record").toObject();
        QCOMPARE(record.value("id").toString(), alice);
        QCOMPARE(record.value("email").toString(), QString("alice@example.com"));
        QCOMPARE(record.value("xtream_pass").toString(), QString("xp"));
        // The service password "xtream_pass" belongs to the user's own record and comes back, but
        // the account password and the token key must never be in a reply.
        QVERIFY(!record.contains("password"));
        QVERIFY(!record.contains("tokenKey"));
        QCOMPARE(server.userForToken(token), std::optional<QString>(alice));

        // The token works as a raw Authorization header, and a refresh replaces it.
        client.token = token;
        QCOMPARE(client.list("favorites").status, 200);
        const Reply refreshed = client.send("POST", "/api/collections/users/auth-refresh");
        QCOMPARE(refreshed.status, 200);
        const QString second = refreshed.json.value("token").toString();
        // The clock has not moved since the sign-in, so the new token has to differ by something
        // other than its time of issue.
        QVERIFY(second != token);
        QCOMPARE(refreshed.json.value("record").toObject().value("id").toString(), alice);
        QCOMPARE(server.userForToken(second), std::optional<QString>(alice));

        // Expiry follows the server's clock: the request then runs as a guest's.
        server.seed("favorites", {{"owner", alice}, {"channelId", "c1"}});
        QCOMPARE(Client::field(client.list("favorites"), "channelId"), QStringList{"c1"});
        // Eight days is one day more than the token's life. The client still holds the first
        // token, and that same token listed "c1" just before.
        clock->advance(8LL * 24 * 3600 * 1000);
        QVERIFY(Client::field(client.list("favorites"), "channelId").isEmpty());
        // Listing merely treats the caller as a guest, but a refresh needs a signed-in user and so
        // answers 401.
        verifyError(client.send("POST", "/api/collections/users/auth-refresh"), 401,
                    FakeAccountServer::kAuthRequired);
    }

    // "dataKeys" are the field names expected inside the error's "data". A wrong password and an
    // unknown user expect the same reply, so the answer does not tell whether an account exists.
    void authFailures_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("dataKeys");
        QTest::addRow("wrong password") << QJsonObject{{"identity", "a@example.com"}, {"password", "nope"}}
                                        << QStringList{};
        QTest::addRow("unknown user") << QJsonObject{{"identity", "b@example.com"}, {"password", "pw-123"}}
                                      << QStringList{};
        QTest::addRow("blank fields") << QJsonObject{} << QStringList{"identity", "password"};
    }
    void authFailures()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, dataKeys);
        FakeAccountServer server;
        server.addUser("a@example.com", "pw-123");
        Client client(server);
        const Reply r = client.send("POST", "/api/collections/users/auth-with-password", body);
        verifyError(r, 400, FakeAccountServer::kAuthFailed);
        // QJsonObject returns its keys sorted, so the expected names have to be listed
        // alphabetically.
        QCOMPARE(r.json.value("data").toObject().keys(), dataKeys);
    }

    // Six kinds of unusable token, each run in both server modes, give twelve rows. The kind
    // "missing" has no branch in the test, since the client starts with an empty token.
    void tokensThatMustNotWork_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("guestsRefused");
        for (const bool refused : {false, true}) {
            const char *mode = refused ? "401" : "guest";
            QTest::addRow("missing, %s", mode) << "missing" << refused;
            QTest::addRow("expired, %s", mode) << "expired" << refused;
            QTest::addRow("forged signature, %s", mode) << "forged" << refused;
            QTest::addRow("revoked, %s", mode) << "revoked" << refused;
            QTest::addRow("not a JWT, %s", mode) << "garbage" << refused;
            QTest::addRow("valid but in X-Velmora-Auth, %s", mode) << "own header" << refused;
        }
    }
    // As on the real server, a record request without a valid "Authorization" runs as a guest's: it
    // reads nothing and writes nothing. The switch gives the 401 of a route that requires a sign-in.
    void tokensThatMustNotWork()
    {
        QFETCH(QString, kind);
        QFETCH(bool, guestsRefused);
        FakeAccountServer server;
        server.setGuestsRefused(guestsRefused);
        const QString alice = server.addUser("a@example.com", "pw-123");
        // seed() returns the stored record. Its id lets the requests below aim at a record that
        // does exist, so a 404 comes from the owner rule and not from a wrong path.
        const QString id = server.seed("favorites", {{"owner", alice}, {"channelId", "c1"}}).value("id").toString();
        // A signed-in user could read this shared record, so an empty list below shows that
        // sharing does not extend to guests.
        server.seed("shared_live_providers", {{"enabled", true}, {"name", "Household"}});
        Client client(server);
        if (kind == "expired") {
            // No ManualClock is passed to this server, so the expiry is set against the system
            // time, five seconds in the past.
            client.token = server.tokenFor(alice, QDateTime::currentSecsSinceEpoch() - 5);
        } else if (kind == "forged") {
            // The header and claims come from a genuine token that has not expired. Only the third
            // part is replaced, so nothing but the signature check can refuse it.
            const QStringList parts = server.tokenFor(alice).split('.');
            client.token = parts.at(0) + '.' + parts.at(1) + ".c2lnbmF0dXJl";
        } else if (kind == "revoked") {
            // The token must be issued before the revocation. It is then correctly signed and not
            // expired, and only the revocation can stop it working.
            client.token = server.tokenFor(alice);
            server.revokeTokens(alice);
        } else if (kind == "garbage") {
            client.token = "abc";
        } else if (kind == "own header") {
            client.token = server.tokenFor(alice);
            client.authHeader = "X-Velmora-Auth";
        }
        const QString path = "/api/collections/favorites/records/" + id;
        // With guests refused, a record route answers 401 straight away. Otherwise the caller gets
        // a guest's view: empty lists with status 200, 404 for a single record, and 400 for a
        // create.
        if (guestsRefused) {
            verifyError(client.list("favorites"), 401, FakeAccountServer::kAuthRequired);
            verifyError(client.send("POST", "/api/collections/favorites/records", {{"owner", alice}}), 401,
                        FakeAccountServer::kAuthRequired);
        } else {
            for (const char *collection : {"favorites", "shared_live_providers", "users"}) {
                const Reply list = client.list(collection);
                QCOMPARE(list.status, 200);
                QVERIFY(list.json.value("items").toArray().isEmpty());
                QCOMPARE(list.json.value("totalItems").toInt(), 0);
            }
            verifyError(client.send("GET", path), 404, FakeAccountServer::kNotFound);
            verifyError(client.send("POST", "/api/collections/favorites/records", {{"owner", alice}, {"channelId", "c2"}}),
                        400, FakeAccountServer::kCreateFailed);
            // A guest has no user id. This guards against an owner check that compares an empty
            // owner with an empty id and calls them equal.
            verifyError(client.send("POST", "/api/collections/favorites/records", {{"owner", ""}, {"channelId", "c2"}}),
                        400, FakeAccountServer::kCreateFailed);
            verifyError(client.send("PATCH", path, {{"channelId", "x"}}), 404, FakeAccountServer::kNotFound);
            verifyError(client.send("DELETE", path), 404, FakeAccountServer::kNotFound);
            verifyError(client.send("GET", "/api/collections/users/records/" + alice), 404, FakeAccountServer::kNotFound);
        }
        // Refreshing always needs a sign-in, so this holds in both modes.
        verifyError(client.send("POST", "/api/collections/users/auth-refresh"), 401,
                    FakeAccountServer::kAuthRequired);
        // The system's own routes take the token in their own header.
        if (kind == "own header")
            QCOMPARE(client.send("GET", "/api/velmora/sessions/list").status, 200);
        // Looks into the store itself after all the refused writes: still one record, and
        // "channelId" is still "c1" despite the PATCH to "x".
        QCOMPARE(server.records("favorites").size(), 1);
        QCOMPARE(server.record("favorites", id)->value("channelId").toString(), QString("c1"));
    }

    // Takes one record through create, view, update and delete, then checks that every way of
    // reaching it by id answers 404.
    void recordLifecycle()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123");
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));

        const Reply created = client.send("POST", "/api/collections/recents/records",
                                          {{"owner", alice}, {"channelId", "c1"}, {"lastWatched", "2024-05-01T10:00:00.000Z"}});
        QCOMPARE(created.status, 200);
        const QString id = created.json.value("id").toString();
        QVERIFY(QRegularExpression("^[a-z0-9]{15}$").match(id).hasMatch());
        // The server's own times have a blank between date and time: "2024-05-01 10:00:00.000Z"
        // matches, while the "T" form that the client sends in "lastWatched" would not.
        static const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$");
        QVERIFY2(stamp.match(created.json.value("created").toString()).hasMatch(),
                 qPrintable(created.json.value("created").toString()));
        QVERIFY(stamp.match(created.json.value("updated").toString()).hasMatch());
        QCOMPARE(created.json.value("collectionName").toString(), QString("recents"));

        const Reply viewed = client.send("GET", "/api/collections/recents/records/" + id);
        QCOMPARE(viewed.status, 200);
        QCOMPARE(viewed.json.value("channelId").toString(), QString("c1"));

        // A PATCH changes only the fields it names, so "channelId" survives, and an "id" in the
        // body must not rename the record.
        const Reply patched = client.send("PATCH", "/api/collections/recents/records/" + id,
                                          {{"lastWatched", "2024-06-01T10:00:00.000Z"}, {"id", "ignored"}});
        QCOMPARE(patched.status, 200);
        QCOMPARE(patched.json.value("id").toString(), id);
        QCOMPARE(patched.json.value("channelId").toString(), QString("c1"));
        // The client's time is stored as the text it sent, with its "T", and is not rewritten into
        // the form of the server's stamps.
        QCOMPARE(server.record("recents", id)->value("lastWatched").toString(), QString("2024-06-01T10:00:00.000Z"));

        const Reply deleted = client.send("DELETE", "/api/collections/recents/records/" + id);
        QCOMPARE(deleted.status, 204);
        QVERIFY(deleted.body.isEmpty());
        QVERIFY(server.records("recents").isEmpty());
        verifyError(client.send("GET", "/api/collections/recents/records/" + id), 404, FakeAccountServer::kNotFound);
        verifyError(client.send("PATCH", "/api/collections/recents/records/" + id, {{"title", "x"}}), 404,
                    FakeAccountServer::kNotFound);
        verifyError(client.send("DELETE", "/api/collections/recents/records/" + id), 404,
                    FakeAccountServer::kNotFound);
    }

    // Each row gives a filter, a sort and the expected keys in order. The four records are seeded
    // in the test below; as key, group, positionMs and title they start a/x/9/"10", b/x/100/"2",
    // c/x/1/"90" and d/y/20.
    void listFiltersAndSorts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("keys");
        QTest::addRow("no filter keeps creation order") << "" << "" << QStringList{"a", "b", "c", "d"};
        QTest::addRow("equals") << "key = \"b\"" << "" << QStringList{"b"};
        QTest::addRow("not equals") << "key != \"b\"" << "" << QStringList{"a", "c", "d"};
        // The literal is quoted, but the stored values are numbers, so 100 and 20 pass. Compared
        // as text, "100" and "20" would both come before "9" and nothing would match.
        QTest::addRow("numbers compare numerically") << "positionMs > \"9\"" << "" << QStringList{"b", "d"};
        QTest::addRow("bare number literal") << "positionMs <= 9" << "" << QStringList{"a", "c"};
        // Here the stored titles are text, so "10" and "2" sort before "9" although their numbers
        // are not both smaller. Only "90" and the title starting with "say" come after it.
        QTest::addRow("texts compare lexically") << "title > \"9\"" << "" << QStringList{"c", "d"};
        // Record "a" is dated 2024-05-01 and fails the second clause; "d" is late enough but is in
        // group "y".
        QTest::addRow("and of two clauses")
            << "group = \"x\" && at >= \"2024-05-02\"" << "" << QStringList{"b", "c"};
        // Without the C++ escapes the filter is title = "say \"hi\" \\o/", which the server has to
        // unescape to say "hi" \o/ before it compares.
        QTest::addRow("quote and backslash stay one literal")
            << "title = \"say \\\"hi\\\" \\\\o/\"" << "" << QStringList{"d"};
        // The collection declares "note" but no record sets it. A declared field without a value
        // compares as "", while an undeclared one is refused, as badQueries() shows.
        QTest::addRow("unset field reads as empty text") << "note = \"\"" << "" << QStringList{"a", "b", "c", "d"};
        // "id" and "created" can be used without being declared. Records seeded within the same
        // millisecond tie on "created", and "-key" then keeps the expected order stable.
        QTest::addRow("system fields") << "id != \"\" && created != \"\"" << "-created,-key" << QStringList{"d", "c", "b", "a"};
        QTest::addRow("or and parentheses")
            << "(key = \"a\" || key = \"d\") && group = \"x\"" << "" << QStringList{"a"};
        QTest::addRow("sort descending text") << "" << "-at" << QStringList{"c", "b", "d", "a"};
        // Group "x" comes first with 100, 9 and 1, giving b, a, c; then "d", the only one in "y".
        QTest::addRow("sort by two fields") << "" << "group,-positionMs" << QStringList{"b", "a", "c", "d"};
        // In numbers the order is 1, 9, 20, 100. Sorted as text it would be 1, 100, 20, 9, that is
        // c, b, d, a.
        QTest::addRow("sort numbers numerically") << "" << "positionMs" << QStringList{"c", "a", "d", "b"};
    }
    void listFiltersAndSorts()
    {
        QFETCH(QString, filter);
        QFETCH(QString, sort);
        QFETCH(QStringList, keys);
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123");
        // Declares a collection for this test, owned through "owner". Each field used in a filter
        // or sort must be listed here, apart from system fields, or the query is refused.
        server.addCollection({"marks", "owner", {"owner", "key", "group", "positionMs", "title", "at", "note"}});
        server.seed("marks", {{"owner", alice}, {"key", "a"}, {"group", "x"}, {"positionMs", 9},
                                           {"title", "10"}, {"at", "2024-05-01"}});
        server.seed("marks", {{"owner", alice}, {"key", "b"}, {"group", "x"}, {"positionMs", 100},
                                           {"title", "2"}, {"at", "2024-05-03"}});
        server.seed("marks", {{"owner", alice}, {"key", "c"}, {"group", "x"}, {"positionMs", 1},
                                           {"title", "90"}, {"at", "2024-05-04"}});
        server.seed("marks", {{"owner", alice}, {"key", "d"}, {"group", "y"}, {"positionMs", 20},
                                           {"title", "say \"hi\" \\o/"}, {"at", "2024-05-02"}});
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));
        QList<QPair<QString, QString>> query;
        // An empty column means that the parameter is left out altogether, not that it is sent
        // with an empty value.
        if (!filter.isEmpty())
            query.append({"filter", filter});
        if (!sort.isEmpty())
            query.append({"sort", sort});
        const Reply r = client.list("marks", query);
        QCOMPARE(r.status, 200);
        QCOMPARE(Client::field(r, "key"), keys);
    }

    // Each row sends one faulty parameter to "favorites". Only values that cannot be read are
    // refused; numbers that are merely out of range are corrected, as
    // queryReadAsTheServerReadsIt() shows.
    void badQueries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addRow("unterminated literal") << "filter" << "channelId = \"a";
        QTest::addRow("text pasted after a literal") << "filter" << "channelId = \"a\" x = \"b\"";
        QTest::addRow("no operator") << "filter" << "channelId \"a\"";
        QTest::addRow("sort by an expression") << "sort" << "channelId;drop";
        QTest::addRow("filter on an unknown field") << "filter" << "nosuchfield = \"\"";
        // The seeded record already satisfies the first clause. The misspelt name must still be
        // reported, so the names have to be checked even where evaluation would stop early.
        QTest::addRow("unknown field behind an or") << "filter" << "channelId = \"a\" || chanelId = \"a\"";
        // "lastWatched" is a field of "recents", not of "favorites". The leading "-" is only the
        // direction and does not hide the unknown name.
        QTest::addRow("sort on an unknown field") << "sort" << "-lastWatched";
        // "scrobbles" is owned through "user" and "favorites" through "owner", so a name known to
        // one collection must not pass in the other.
        QTest::addRow("field of another collection's owner rule") << "filter" << "user = \"a\"";
        QTest::addRow("page size not a number") << "perPage" << "abc";
        QTest::addRow("page not whole") << "page" << "1.5";
        QTest::addRow("skipTotal not a truth value") << "skipTotal" << "yes";
    }
    void badQueries()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123");
        server.seed("favorites", {{"owner", alice}, {"channelId", "a"}});
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));
        const Reply r = client.list("favorites", {{key, value}});
        verifyError(r, 400, FakeAccountServer::kBadQuery);
        // The reply does not say which parameter was wrong.
        QVERIFY(r.json.value("data").toObject().isEmpty());
        // A guest's bad query is refused as well: the query is read before the owner rule.
        client.token.clear();
        verifyError(client.list("favorites", {{key, value}}), 400, FakeAccountServer::kBadQuery);
    }

    // The queries are written into the path here, because send() would encode them and these cases
    // depend on the raw text.
    void queryReadAsTheServerReadsIt()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123");
        // The two records differ only in a blank and a plus, so the one that comes back shows how
        // the server decoded the filter.
        server.seed("favorites", {{"owner", alice}, {"channelId", "a b"}});
        server.seed("favorites", {{"owner", alice}, {"channelId", "a+b"}});
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));
        const QString records = "/api/collections/favorites/records";
        // A raw "+" is a blank; an encoded one is a plus.
        QCOMPARE(Client::field(client.send("GET", records + "?filter=channelId+%3D+%22a+b%22"), "channelId"),
                 QStringList{"a b"});
        QCOMPARE(Client::field(client.send("GET", records + "?filter=channelId%3D%22a%2Bb%22"), "channelId"),
                 QStringList{"a+b"});
        // The first value of a key counts; a pair holding ";" is dropped.
        QCOMPARE(client.send("GET", records + "?perPage=1&perPage=abc").json.value("perPage").toInt(), 1);
        // The whole pair "perPage=1;2" is dropped, not just the part after the semicolon, so the
        // default size of 30 applies and not 1.
        QCOMPARE(client.send("GET", records + "?perPage=1;2").json.value("perPage").toInt(), 30);
        // Sizes out of range are brought into it, as are empty values.
        QCOMPARE(client.send("GET", records + "?perPage=-4&page=0").json.value("perPage").toInt(), 30);
        // An empty "skipTotal" counts as not set, so the total is still counted and is 2 instead
        // of -1.
        QCOMPARE(client.send("GET", records + "?perPage=&skipTotal=").json.value("totalItems").toInt(), 2);
        QCOMPARE(client.send("GET", records + "?skipTotal=0").json.value("totalItems").toInt(), 2);
    }

    void bodiesAndRepliesKeepTheCollectionsFields()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123", {{"name", "Alice"}});
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));

        // A field the collection does not know is dropped, never stored.
        const Reply created = client.send("POST", "/api/collections/recents/records",
                                          {{"owner", alice}, {"channelId", "c1"}, {"chanelId", "typo"},
                                           {"created", "2000-01-01"}});
        QCOMPARE(created.status, 200);
        QVERIFY(!created.json.contains("chanelId"));
        // The server sets "created" itself, and the value sent by the client is ignored without an
        // error.
        QVERIFY(created.json.value("created").toString() != "2000-01-01");
        const QString id = created.json.value("id").toString();
        const Reply patched = client.send("PATCH", "/api/collections/recents/records/" + id,
                                          {{"title", "News"}, {"lastWatchd", "2024-01-01T00:00:00.000Z"}});
        QCOMPARE(patched.status, 200);
        // Reads the stored record instead of a reply, which proves that unknown fields are dropped
        // before storing and not just left out of the answer. The record has to exist, since the
        // result is dereferenced unchecked.
        const QJsonObject stored = *server.record("recents", id);
        QCOMPARE(stored.value("title").toString(), QString("News"));
        QVERIFY(!stored.contains("chanelId"));
        QVERIFY(!stored.contains("lastWatchd"));

        // "fields" picks among a reply's keys: a list's items, one record, or an auth reply's parts.
        const Reply list = client.list("recents", {{"fields", "id,channelId,nosuchfield"}});
        // In a list, "fields" applies to the items only, so the paging values around them remain.
        QCOMPARE(list.json.value("totalItems").toInt(), 1);
        // An unknown name in "fields" is skipped silently, unlike one in a filter or sort, which
        // gives 400. The keys are in sorted order, not in the order requested.
        QCOMPARE(list.json.value("items").toArray().at(0).toObject().keys(), (QStringList{"channelId", "id"}));
        // The modifier after the colon is accepted but does not shorten the value here: the full
        // "News" is expected, not two characters of it.
        const Reply viewed = client.send("GET", "/api/collections/recents/records/" + id + "?fields=title:excerpt(2)");
        QCOMPARE(viewed.json, (QJsonObject{{"title", "News"}}));
        // Dotted names reach into the nested record. The token is not named, so it is missing from
        // the reply.
        const Reply auth = client.send("POST", "/api/collections/users/auth-with-password?fields=record.name,record.id",
                                       {{"identity", "a@example.com"}, {"password", "pw-123"}});
        QCOMPARE(auth.json, (QJsonObject{{"record", QJsonObject{{"id", alice}, {"name", "Alice"}}}}));
        // The "*" keeps the reply's top-level keys, token included, while "record.email" still
        // narrows the record to that one key.
        const Reply all = client.send("POST", "/api/collections/users/auth-refresh?fields=*,record.email");
        QVERIFY(!all.json.value("token").toString().isEmpty());
        QCOMPARE(all.json.value("record").toObject().keys(), QStringList{"email"});
    }

    void pagesAndTotals()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123");
        // 2005 records make two full pages of 1000 plus five, so the last page is only partly
        // filled.
        for (int i = 0; i < 2005; ++i)
            server.seed("favorites", {{"owner", alice}, {"channelId", QString::number(i)}});
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));

        Reply r = client.list("favorites");
        QCOMPARE(r.json.value("page").toInt(), 1);
        QCOMPARE(r.json.value("perPage").toInt(), 30);
        QCOMPARE(r.json.value("totalItems").toInt(), 2005);
        // 2005 / 30 is 66.8, rounded up to 67 pages, the last one holding 25 records.
        QCOMPARE(r.json.value("totalPages").toInt(), 67);
        QCOMPARE(r.json.value("items").toArray().size(), 30);

        // Page 3 skips 2 x 1000 records and returns the remaining five. With "skipTotal" both
        // totals are -1, which a caller must not take for a count.
        r = client.list("favorites", {{"page", "3"}, {"perPage", "1000"}, {"skipTotal", "true"}});
        QCOMPARE(r.json.value("page").toInt(), 3);
        QCOMPARE(r.json.value("perPage").toInt(), 1000);
        QCOMPARE(r.json.value("totalItems").toInt(), -1);
        QCOMPARE(r.json.value("totalPages").toInt(), -1);
        QCOMPARE(Client::field(r, "channelId"), (QStringList{"2000", "2001", "2002", "2003", "2004"}));

        // A size above the cap is lowered to 1000 instead of being refused, and the reply reports
        // the size really used.
        r = client.list("favorites", {{"perPage", "5000"}, {"skipTotal", "1"}});
        QCOMPARE(r.json.value("perPage").toInt(), 1000);
        QCOMPARE(r.json.value("items").toArray().size(), 1000);

        r = client.list("favorites", {{"filter", "channelId = \"none\""}});
        QCOMPARE(r.json.value("totalItems").toInt(), 0);
        // No matches means 0 pages, not one empty page.
        QCOMPARE(r.json.value("totalPages").toInt(), 0);
        QVERIFY(r.json.value("items").toArray().isEmpty());

        // A server with a lower page cap says which size it used.
        server.setMaxPerPage(500);
        // The offset follows the capped size: page 5 skips 4 x 500 = 2000 records and shows the
        // last five. Worked out with the requested 1000 it would start at 4000 and be empty.
        r = client.list("favorites", {{"page", "5"}, {"perPage", "1000"}});
        QCOMPARE(r.json.value("perPage").toInt(), 500);
        QCOMPARE(r.json.value("totalPages").toInt(), 5);
        QCOMPARE(Client::field(r, "channelId").size(), 5);
        QCOMPARE(Client::field(r, "channelId").first(), QString("2000"));
    }

    void recordsStayWithTheirOwner()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-alice");
        const QString bob = server.addUser("bob@example.com", "pw-bob");
        Client aliceClient(server);
        Client bobClient(server);
        QVERIFY(aliceClient.signIn("alice@example.com", "pw-alice"));
        QVERIFY(bobClient.signIn("bob@example.com", "pw-bob"));

        const Reply created = aliceClient.send("POST", "/api/collections/favorites/records",
                                               {{"owner", alice}, {"channelId", "c1"}});
        QCOMPARE(created.status, 200);
        const QString id = created.json.value("id").toString();
        const QString path = "/api/collections/favorites/records/" + id;

        // Listing a collection in which the user owns nothing is not an error: the owner rule
        // silently leaves out other people's records, and the total counts only what is visible.
        const Reply bobList = bobClient.list("favorites");
        QCOMPARE(bobList.status, 200);
        QVERIFY(bobList.json.value("items").toArray().isEmpty());
        QCOMPARE(bobList.json.value("totalItems").toInt(), 0);
        // Not even a filter on the owner reaches another account's records.
        QVERIFY(bobClient.list("favorites", {{"filter", "owner = \"" + alice + "\""}})
                    .json.value("items").toArray().isEmpty());
        // Another user's record answers exactly like a missing one, so the reply does not reveal
        // that the id exists.
        verifyError(bobClient.send("GET", path), 404, FakeAccountServer::kNotFound);
        verifyError(bobClient.send("PATCH", path, {{"channelId", "stolen"}}), 404, FakeAccountServer::kNotFound);
        verifyError(bobClient.send("DELETE", path), 404, FakeAccountServer::kNotFound);
        // Nor can a record be made for someone else, or handed over to them.
        verifyError(bobClient.send("POST", "/api/collections/favorites/records", {{"owner", alice}, {"channelId", "c2"}}),
                    400, FakeAccountServer::kCreateFailed);
        // Alice may edit this record, so it is found, but the changed version must belong to her
        // too. That is why the answer is 400 here and not the 404 Bob gets.
        verifyError(aliceClient.send("PATCH", path, {{"owner", bob}}), 400, FakeAccountServer::kUpdateFailed);

        QCOMPARE(server.records("favorites").size(), 1);
        QCOMPARE(server.record("favorites", id)->value("channelId").toString(), QString("c1"));
        QCOMPARE(Client::field(aliceClient.list("favorites"), "channelId"), QStringList{"c1"});
        // A user sees only their own users record.
        QCOMPARE(Client::field(bobClient.list("users"), "id"), QStringList{bob});
        verifyError(bobClient.send("GET", "/api/collections/users/records/" + alice), 404, FakeAccountServer::kNotFound);
    }

    void collectionsOwnedOtherwise()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-alice");
        server.addUser("bob@example.com", "pw-bob");
        server.seed("shared_live_providers", {{"enabled", true}, {"name", "Household"}});
        Client client(server);
        QVERIFY(client.signIn("bob@example.com", "pw-bob"));

        // Shared records: everyone signed in reads them, nobody writes them.
        const Reply shared = client.list("shared_live_providers");
        QCOMPARE(Client::field(shared, "name"), QStringList{"Household"});
        // The id of an existing record is needed so that the DELETE below is refused for lack of
        // permission and not because nothing was found.
        const QString sharedId = shared.json.value("items").toArray().at(0).toObject().value("id").toString();
        verifyError(client.send("POST", "/api/collections/shared_live_providers/records", {{"name", "x"}}), 403,
                    FakeAccountServer::kForbidden);
        verifyError(client.send("DELETE", "/api/collections/shared_live_providers/records/" + sharedId), 403,
                    FakeAccountServer::kForbidden);

        // Watching events are owned through "user".
        QVERIFY(client.signIn("alice@example.com", "pw-alice"));
        QCOMPARE(client.send("POST", "/api/collections/scrobbles/records", {{"user", alice}, {"action", "start"}}).status,
                 200);
        // Alice is signed in, but "owner" means nothing to this collection. Without a "user" that
        // matches the caller the create is refused.
        verifyError(client.send("POST", "/api/collections/scrobbles/records", {{"owner", alice}}), 400,
                    FakeAccountServer::kCreateFailed);

        // An unknown collection has its own message, which tells it apart from a missing record or
        // route with the same 404.
        verifyError(client.list("no_such_collection"), 404, "Missing collection context.");
        verifyError(client.send("GET", "/api/nothing/here"), 404, FakeAccountServer::kNotFound);
    }

    void faultsAndOwnRoutes()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("a@example.com", "pw-123");
        Client client(server);
        QVERIFY(client.signIn("a@example.com", "pw-123"));

        // Fail once, then the route works again.
        server.fail("GET", "/api/collections/favorites/*", 500, {}, 1);
        verifyError(client.list("favorites"), 500, "Something went wrong while processing your request.");
        QCOMPARE(client.list("favorites").status, 200);

        // No count is given, so the fault is removed by hand afterwards. The credentials are
        // correct, which means the 503 can only come from the fault.
        server.fail("POST", "/api/collections/users/auth-with-password", 503, "Down for maintenance.");
        verifyError(client.send("POST", "/api/collections/users/auth-with-password",
                                {{"identity", "a@example.com"}, {"password", "pw-123"}}),
                    503, "Down for maintenance.");
        server.clearFaults();

        server.delay("*", "/api/collections/*", 300ms);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client.list("favorites").status, 200);
        // Fifty milliseconds less than the delay, because timers may fire slightly early.
        QVERIFY(timer.elapsed() >= 250);
        server.clearFaults();

        server.hang("GET", "/api/collections/recents/records");
        // The server never answers this route, so the client's own 300 ms timeout ends the
        // request. No HTTP status arrives and only the network error is set.
        const Reply hung = client.send("GET", "/api/collections/recents/records", {}, {}, 300);
        QCOMPARE(hung.status, 0);
        QVERIFY(hung.error != QNetworkReply::NoError);
        server.clearFaults();

        // Routes of the system's own know who is signed in and take faults too.
        server.on("POST", "/api/velmora/sessions/heartbeat", [&server](const CapturedRequest &request) {
            // The handler holds a reference to the server, which lives until the end of the test.
            // Both returns must have the same type, since the lambda's return type is deduced from
            // them.
            const auto user = server.authUser(request);
            if (!user)
                return FakeAccountServer::error(401, "revoked");
            return FakeReply::json(QJsonObject{{"user", *user}});
        });
        Reply own = client.send("POST", "/api/velmora/sessions/heartbeat");
        QCOMPARE(own.status, 200);
        QCOMPARE(own.json.value("user").toString(), alice);
        // The fault takes precedence over the handler registered above, which stays in place.
        server.fail("*", "/api/velmora/*", 502);
        QCOMPARE(client.send("POST", "/api/velmora/sessions/heartbeat").status, 502);
        // The request answered by the fault is counted as well: one normal call and one 502 make
        // two.
        QCOMPARE(server.http().count("POST", "/api/velmora/sessions/heartbeat"), 2);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFakeAccountServer)
#include "tst_fake_account_server.moc"
