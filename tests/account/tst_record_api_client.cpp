// The record-API client on the wire, against the fake account server.

#include "test_main.h"
#include "data/account/records/record_api_client.h"
#include "data/account/records/record_filter.h"
#include "fake_account_server.h"
#include "record_fields.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Each test builds its own, so records, request logs and set faults do not carry over. The
// constructor keeps the id the server gave to alice, which the tests use as owner of records and
// to make tokens.
struct Account
{
    FakeAccountServer server;
    QString alice;
    Account() { alice = server.addUser("alice@example.com", "pw-alice", {{"name", "Alice"}, {"xtream_pass", "xp"}}); }
};

// On success the token lands in the client's store, and the calls after it send that token. The
// sign-in is itself a request in the server's log, so tests that count requests either clear the
// log afterwards or include it.
bool signIn(RecordApiClient &client)
{
    auto r = runTask(client.authWithPassword("alice@example.com", "pw-alice"));
    return r.ok();
}

}  // namespace

// Most tests follow one path: start the fake server, sign a client in, make calls, then compare
// the result with the requests the server captured or the records it holds. Failure tests put a
// fixed reply, a fault or a hang on a single route instead.
class TestRecordApiClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInFillsTheStoreAndSendsTheRawToken()
    {
        Account account;
        RecordApiClient client(account.server.url());
        // The spy is attached before the sign-in so that it sees the first change. One signal is
        // expected for the sign-in and one more for the refresh, with none for the list call
        // between them.
        QSignalSpy changes(&client.authStore(), &AuthStore::changed);
        QVERIFY(!client.authStore().isValid());

        auto auth = runTask(client.authWithPassword("alice@example.com", "pw-alice"));
        QVERIFY2(auth.ok(), qPrintable(auth.message()));
        QCOMPARE(changes.count(), 1);
        QVERIFY(client.authStore().isValid());
        QCOMPARE(client.authStore().record()->value("id").toString(), account.alice);
        QCOMPARE(client.authStore().token(), auth.value().value("token").toString());
        const CapturedRequest login = account.server.http().last();
        QCOMPARE(login.jsonBody(), (QJsonObject{{"identity", "alice@example.com"}, {"password", "pw-alice"}}));
        // The store is still empty at the first sign-in, so that request goes out without the
        // header.
        QVERIFY(login.header("Authorization").isEmpty());

        QVERIFY(runTask(client.getList("favorites")).ok());
        const CapturedRequest list = account.server.http().last();
        // The header holds the token alone, with no "Bearer" in front of it.
        QCOMPARE(list.header("Authorization"), client.authStore().token().toUtf8());
        QCOMPARE(list.header("Accept-Language"), QByteArray("en-US"));
        QCOMPARE(list.header("Content-Type"), QByteArray("application/json"));

        // The refresh replaces the token in the store, so the old one is kept here to check that
        // it was the one sent and that the new one differs.
        const QString first = client.authStore().token();
        auto refreshed = runTask(client.authRefresh());
        QVERIFY2(refreshed.ok(), qPrintable(refreshed.message()));
        QCOMPARE(account.server.http().last().header("Authorization"), first.toUtf8());
        QVERIFY(account.server.http().last().body.isEmpty());
        QVERIFY(client.authStore().token() != first);
        QCOMPARE(changes.count(), 2);
    }

    void anExpiredTokenIsNeverSent()
    {
        Account account;
        // The clock starts at the real time and then moves only when the test says so, so the
        // token expires without any waiting.
        auto clock = std::make_shared<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        RecordApiClient client(account.server.url(), clock);
        // The expiry is given in seconds and the clock counts milliseconds: the token ends at most
        // 60 seconds ahead, and the step of 61'000 ms below takes the clock past it.
        client.authStore().save(account.server.tokenFor(account.alice, clock->nowMs() / 1000 + 60),
                                account.server.userRecord(account.alice));
        QVERIFY(client.authStore().isValid());
        clock->advance(61'000);
        QVERIFY(!client.authStore().isValid());

        // The client does not stop the call itself. The request goes out without the expired
        // token, and it is the server's 401 that fails the refresh.
        auto refreshed = runTask(client.authRefresh());
        QVERIFY(refreshed.failed());
        QVERIFY(account.server.http().last().header("Authorization").isEmpty());
        const auto failure = refreshed.errorAs<RecordApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->status(), 401);
        // The failed refresh leaves the store as it was.
        QVERIFY(!client.authStore().token().isEmpty());
    }

    void sameUrlsWithOrWithoutTrailingSlash()
    {
        Account account;
        for (const QString &base : {account.server.url(), account.server.url("/")}) {
            RecordApiClient client(base);
            QVERIFY(signIn(client));
            QVERIFY(runTask(client.getList("recents", 2, 5, {.filter = "channelId = \"x\"", .sort = "-lastWatched"})).ok());
        }
        const auto &requests = account.server.http().requests();
        // Each round makes two requests, a sign-in and a list, so 0 and 2 are the sign-ins and 1
        // and 3 the lists. The two bases must give the same path and the same encoded query.
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests.at(0).path, requests.at(2).path);
        QCOMPARE(requests.at(1).path, QString("/api/collections/recents/records"));
        QCOMPARE(requests.at(1).rawQuery, requests.at(3).rawQuery);
        // The keys are compared in order, with the page and its size before the options.
        QCOMPARE(requests.at(1).queryKeys(), (QStringList{"page", "perPage", "filter", "sort"}));
        QCOMPARE(requests.at(1).queryValue("filter"), QString("channelId = \"x\""));
    }

    void recordsThroughTheClient()
    {
        Account account;
        RecordApiClient client(account.server.url());
        QVERIFY(signIn(client));

        // A value with a quote and a backslash stays one literal on the server.
        const QString tricky = "a\"b\\\" || channelId != \"";
        // The value holds a quote, a backslash and an "||" condition. Put into a filter unescaped,
        // its quote would end the literal early and the rest would be read as part of the
        // expression; buildFilter() has to keep it as one value.
        auto created = runTask(client.create("favorites", {{"owner", account.alice}, {"channelId", tricky}}));
        QVERIFY2(created.ok(), qPrintable(created.message()));
        // With a second record present the lookup has something to choose from, so finding the
        // right id says more than finding any record.
        QVERIFY(runTask(client.create("favorites", {{"owner", account.alice}, {"channelId", "plain"}})).ok());
        const QString id = created.value().value("id").toString();

        auto found = runTask(client.getFirstListItem("favorites", buildFilter({{"channelId", FilterOp::Equal, tricky}})));
        QVERIFY2(found.ok(), qPrintable(found.message()));
        QCOMPARE(found.value().value("id").toString(), id);
        const CapturedRequest first = account.server.http().last();
        // Looking up the first match asks for one record and no total, which spares the server the
        // counting.
        QCOMPARE(first.queryValue("perPage"), QString("1"));
        QCOMPARE(first.queryValue("skipTotal"), QString("true"));

        auto updated = runTask(client.update("favorites", id, {{"channelId", "renamed"}}));
        QVERIFY(updated.ok());
        // The change is checked twice, in the server's own records and through the client, so a
        // client that only echoed what it sent would not pass.
        QCOMPARE(account.server.record("favorites", id)->value("channelId").toString(), QString("renamed"));
        QCOMPARE(runTask(client.getOne("favorites", id)).value().value("channelId").toString(), QString("renamed"));

        QVERIFY(runTask(client.remove("favorites", id)).ok());
        QCOMPARE(account.server.records("favorites").size(), 1);

        // No match is an error with status 404, not an empty object, so a caller must be ready for
        // a failure when a record may be absent.
        auto missing = runTask(client.getFirstListItem("favorites", buildFilter({{"channelId", FilterOp::Equal, "none"}})));
        const auto notFound = missing.errorAs<RecordApiException>();
        QVERIFY(notFound);
        QCOMPARE(notFound->status(), 404);
        QCOMPARE(notFound->message(), QString("The requested resource wasn't found."));
        // An empty filter gives the account's first record.
        QCOMPARE(runTask(client.getFirstListItem("favorites", "")).value().value("channelId").toString(), QString("plain"));
    }

    void fullListPagesByThousand()
    {
        Account account;
        for (int i = 0; i < 2000; ++i)
            account.server.seed("recents", {{"owner", account.alice}, {"channelId", QString::number(i)}});
        RecordApiClient client(account.server.url());
        QVERIFY(signIn(client));
        // With the sign-in out of the log, request i is the one for page i + 1.
        account.server.http().clearRequests();

        auto all = runTask(client.getFullList("recents", {.sort = "-created"}));
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QCOMPARE(all.value().size(), 2000);
        // Exactly full pages need one more, empty, page to end.
        const auto &requests = account.server.http().requests();
        QCOMPARE(requests.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(requests.at(i).queryValue("page"), QString::number(i + 1));
            QCOMPARE(requests.at(i).queryValue("perPage"), QString("1000"));
            QCOMPARE(requests.at(i).queryValue("skipTotal"), QString("true"));
            QCOMPARE(requests.at(i).queryValue("sort"), QString("-created"));
            // An option that is not set leaves its key out of the query; it is not sent as an
            // empty value.
            QVERIFY(!requests.at(i).queryKeys().contains("filter"));
        }
    }

    void fullListUnderAPageCap_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        // The expected page counts follow from the cap: 1203 comes as 500, 500 and 203; 1000 as
        // 500, 500 and an empty page; 7 as one short page; and 45 under a cap of 20 as 20, 20 and
        // 5.
        QTest::addRow("1203 under a cap of 500") << 500 << 1203 << 3;
        QTest::addRow("exactly two capped pages") << 500 << 1000 << 3;
        QTest::addRow("fewer than a capped page") << 500 << 7 << 1;
        QTest::addRow("a cap below the default page") << 20 << 45 << 3;
    }
    // A server whose page cap lies below the size asked for still gives the whole list, in order.
    void fullListUnderAPageCap()
    {
        QFETCH(int, cap);
        QFETCH(int, records);
        QFETCH(int, pages);
        Account account;
        // A page is full when it reaches this cap, not the size asked for. Were 500 records taken
        // for a short page out of 1000, the list would end after the first page and lose the rest.
        account.server.setMaxPerPage(cap);
        QStringList expected;
        for (int i = 0; i < records; ++i) {
            // The channel ids are the seeding numbers, so comparing the whole list finds lost,
            // doubled and misplaced records alike.
            expected << QString::number(i);
            account.server.seed("favorites", {{"owner", account.alice}, {"channelId", expected.last()}});
        }
        RecordApiClient client(account.server.url());
        QVERIFY(signIn(client));
        account.server.http().clearRequests();

        auto all = runTask(client.getFullList("favorites"));
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QCOMPARE(field(all.value(), "channelId"), expected);
        // The request count matters beside the content: it shows that the client stops at the
        // first short page and asks for an extra one only after a full page.
        QCOMPARE(account.server.http().requests().size(), qsizetype(pages));
    }

    // A server that counts its pages even when asked not to, and answers a page beyond them with its last
    // one again (as older servers do): the count ends the list.
    void fullListEndsAtTheLastCountedPage()
    {
        Account account;
        account.server.http().on("GET", "/api/collections/favorites/records", [](const CapturedRequest &request) {
            // Any page above 2 is answered as page 2, which is full again. A client that waited
            // for a short or empty page would go on for ever; the total of 2 pages is what ends
            // the list.
            const int page = std::min(request.queryValue("page").toInt(), 2);
            QJsonArray items;
            // The ids run on across pages: page 1 gives 0 and 1, page 2 gives 2 and 3. Page 2
            // taken twice would show up as a second 2 and 3.
            for (int i = 0; i < 2; ++i)
                items.append(QJsonObject{{"channelId", QString::number((page - 1) * 2 + i)}});
            return FakeReply::json(QJsonObject{{"page", page}, {"perPage", 2}, {"totalItems", 4}, {"totalPages", 2},
                                               {"items", items}});
        });
        RecordApiClient client(account.server.url());
        QVERIFY(signIn(client));
        auto all = runTask(client.getFullList("favorites"));
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QCOMPARE(field(all.value(), "channelId"), (QStringList{"0", "1", "2", "3"}));
    }

    // Status 0 stands for a call that got no HTTP answer at all, as with the timeout and the
    // refused connection. The message column is only a part of the text that must occur in the
    // failure.
    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addRow("wrong password") << "password" << 400 << "Failed to authenticate.";
        QTest::addRow("server error") << "500" << 500 << "Something went wrong while processing your request.";
        // A body that is not JSON has no message to pass on, so the client names the status, the
        // method and the path itself.
        QTest::addRow("not JSON") << "html" << 502 << "Account server answered 502 to POST /api/collections/users/auth-with-password";
        QTest::addRow("no reply") << "hang" << 0 << "timed out";
        QTest::addRow("refused") << "refused" << 0 << "Connection refused";
    }
    void failuresReachTheCaller()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        Account account;
        QString base = account.server.url();
        const QString route = "/api/collections/users/auth-with-password";
        if (kind == "500")
            account.server.fail("POST", route, 500);
        if (kind == "html")
            account.server.http().on("POST", route, FakeReply::text("<html>bad gateway</html>", 502, "text/html"));
        if (kind == "hang")
            account.server.hang("POST", route);
        if (kind == "refused") {
            // The server lives only inside this block. Its address is copied out, and once the
            // block ends nothing listens there, so the connection is refused.
            FakeServer gone;
            base = gone.url();
        }
        RecordApiClient client(base);
        RequestOptions options;
        // The short limit keeps the hanging row quick. It is set for the other rows too, whose
        // answers come well before it.
        options.receiveTimeout = 300ms;
        auto r = runTask(client.authWithPassword("alice@example.com", kind == "password" ? "wrong" : "pw-alice", options));
        const auto failure = r.errorAs<RecordApiException>();
        QVERIFY2(failure, qPrintable(r.message()));
        QVERIFY2(failure->status() == status, qPrintable(failure->message()));
        QVERIFY2(failure->message().contains(message), qPrintable(failure->message()));
        // Where the server answered with a JSON error, the whole body is kept in the exception,
        // with its own copy of the status. The rows with status 0 have no body to check.
        if (status >= 400 && kind != "html")
            QCOMPARE(failure->response().value("status").toInt(), status);
        if (kind == "html")
            QVERIFY(failure->response().isEmpty());
        // However the sign-in failed, the store must not end up holding a valid login.
        QVERIFY(!client.authStore().isValid());
    }

    void aStrayByteCostsOnlyItsLetter_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addRow("sign-in") << QByteArray("POST") << "/api/collections/users/auth-with-password";
        QTest::addRow("one record") << QByteArray("GET") << "/api/collections/favorites/records/r1";
        QTest::addRow("created record") << QByteArray("POST") << "/api/collections/favorites/records";
    }
    void aStrayByteCostsOnlyItsLetter()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        Account account;
        // A broken or hostile server: one byte of one text is no UTF-8.
        const QByteArray record("{\"id\":\"r1\",\"name\":\"Caf\xff\",\"email\":\"alice@example.com\"}");
        // The sign-in row needs a token the client accepts as valid, since the store is checked at
        // the end; made-up text would not do there.
        const QByteArray token = account.server.tokenFor(account.alice).toUtf8();
        const bool auth = route.endsWith("auth-with-password");
        // The same broken record is the whole body for the plain record calls, but sits inside the
        // "record" field beside the token for the sign-in.
        account.server.http().on(method, route,
                                 FakeReply::text(auth ? "{\"token\":\"" + token + "\",\"record\":" + record + "}" : record,
                                                 200, "application/json"));
        RecordApiClient client(account.server.url());
        TaskResult<QJsonObject> r;
        if (auth)
            r = runTask(client.authWithPassword("alice@example.com", "pw-alice"));
        else if (method == "GET")
            r = runTask(client.getOne("favorites", "r1"));
        else
            r = runTask(client.create("favorites", QJsonObject{{"channelId", "c1"}}));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const QJsonObject got = auth ? r.value().value("record").toObject() : r.value();
        // The one bad byte becomes one replacement character, U+FFFD. The letters before it and
        // the email field after it come through unchanged.
        QCOMPARE(got.value("name").toString(), QString("Caf") + QChar(0xFFFD));
        QCOMPARE(got.value("email").toString(), QString("alice@example.com"));
        if (auth)
            QVERIFY(client.authStore().isValid());
    }

    void anAnswerThatIsNoJsonIsSaidInWords()
    {
        Account account;
        // The body breaks off in the middle of an object although the status is 200, so the
        // failure comes from reading the answer and not from the HTTP status.
        account.server.http().on("GET", "/api/collections/favorites/records/r1",
                                 FakeReply::text("{\"id\": \"r1\", \"name\": ", 200, "application/json"));
        RecordApiClient client(account.server.url());
        auto r = runTask(client.getOne("favorites", "r1"));
        QVERIFY(r.failed());
        QCOMPARE(r.message(), QString("The account server sent an answer that could not be read."));
    }

    void anotherAccountCannotReachTheRecords()
    {
        Account account;
        account.server.addUser("bob@example.com", "pw-bob");
        // Each client has its own token store, so the two accounts can be signed in side by side.
        RecordApiClient alice(account.server.url());
        RecordApiClient bob(account.server.url());
        QVERIFY(signIn(alice));
        QVERIFY(runTask(bob.authWithPassword("bob@example.com", "pw-bob")).ok());
        const QString id = runTask(alice.create("favorites", {{"owner", account.alice}, {"channelId", "c1"}})).value().value("id").toString();

        // Listing is allowed for bob but gives him nothing: records of another owner are left out
        // without an error.
        QVERIFY(runTask(bob.getFullList("favorites")).value().isEmpty());
        // Removing by a known id gives the same 404 as an id that does not exist, so the answer
        // does not tell bob that the record is there. The last line shows that it survived.
        QCOMPARE(runTask(bob.remove("favorites", id)).errorAs<RecordApiException>()->status(), 404);
        QCOMPARE(runTask(alice.getFullList("favorites")).value().size(), 1);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRecordApiClient)
#include "tst_record_api_client.moc"
