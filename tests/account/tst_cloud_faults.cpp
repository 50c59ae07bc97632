// The cloud copy against an account server that stops taking the token, pages badly, or answers slowly
// or not at all: nothing stored here is lost, nothing loops, and the user is told what to do.

#include "test_main.h"
#include "container_builder.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/records/record_api_client.h"
#include "data/account/sync/cloud_notice.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/favorites/favorites_notifier.h"
#include "platform/net/http_exception.h"
#include "fake_account_server.h"
#include "record_fields.h"
#include "syncing_device.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kFaultFavoriteRecords = QStringLiteral("/api/collections/favorites/records");
const QString kTokenRefresh = QStringLiteral("/api/collections/users/auth-refresh");

struct SignedInAccount
{
    FakeAccountServer server;
    QString alice = server.addUser("alice@example.com", "pw-123456");
};

bool passwordSignIn(const RecordApiClient &client)
{
    return runTask(client.authWithPassword("alice@example.com", "pw-123456")).ok();
}

}  // namespace

class TestCloudFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { CloudOutbox::backOff.base = std::chrono::milliseconds(50); }

    // A server that answers a token it no longer takes with 401: one refresh, one more try, never a loop.
    void aRefusedTokenIsRefreshedOnceAndTheRequestSentAgain_data()
    {
        QTest::addColumn<bool>("revoked");
        QTest::addRow("token refused once") << false;
        QTest::addRow("token revoked") << true;
    }
    void aRefusedTokenIsRefreshedOnceAndTheRequestSentAgain()
    {
        QFETCH(bool, revoked);
        SignedInAccount account;
        account.server.setGuestsRefused(true);
        account.server.setMaxPerPage(2);
        for (int i = 0; i < 5; ++i)
            account.server.seed("favorites", {{"owner", account.alice}, {"channelId", QString::number(i)}});
        RecordApiClient client(account.server.url());
        QVERIFY(passwordSignIn(client));
        const QString before = client.authStore().token();
        account.server.http().clearRequests();
        if (revoked)
            account.server.revokeTokens(account.alice);
        else
            account.server.fail("GET", kFaultFavoriteRecords, 401, FakeAccountServer::kAuthRequired, 1);

        auto all = runTask(client.getFullList("favorites"));
        QCOMPARE(account.server.http().count("POST", kTokenRefresh), qsizetype(1));
        if (revoked) {
            QVERIFY(!all.ok());
            QCOMPARE(all.errorAs<HttpException>()->status(), 401);
            // The account stays known, so its changes wait for the next sign-in.
            QVERIFY(!client.authStore().isValid());
            QVERIFY(client.authStore().token().isEmpty());
            QCOMPARE(client.authStore().record()->value("id").toString(), account.alice);
            // No token, no further tries.
            QVERIFY(!runTask(client.getFullList("favorites")).ok());
            QCOMPARE(account.server.http().count("POST", kTokenRefresh), qsizetype(1));
        } else {
            QVERIFY2(all.ok(), qPrintable(all.message()));
            QCOMPARE(all.value().size(), 5);
            QVERIFY(client.authStore().token() != before);
        }
    }

    // Requests that find the token refused at the same time share one refresh.
    void concurrentRefusalsShareOneRefresh()
    {
        SignedInAccount account;
        account.server.setGuestsRefused(true);
        RecordApiClient client(account.server.url());
        QVERIFY(passwordSignIn(client));
        account.server.http().clearRequests();
        account.server.fail("GET", kFaultFavoriteRecords, 401, FakeAccountServer::kAuthRequired, 3);
        account.server.delay("POST", kTokenRefresh, std::chrono::milliseconds(100));
        auto first = client.getFullList("favorites");
        auto second = client.getFullList("favorites");
        auto third = client.getFullList("favorites");
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(second)).ok());
        QVERIFY(runTask(std::move(third)).ok());
        QCOMPARE(account.server.http().count("POST", kTokenRefresh), qsizetype(1));
    }

    // The server's own way: a token it no longer takes makes the request a guest's, answered with nothing
    // found and writes refused. Revoked while the device was off, or while it runs.
    void aRevokedTokenLosesNothingAndAsksForASignIn_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addRow("revoked while off") << true;
        QTest::addRow("revoked while running") << false;
    }
    void aRevokedTokenLosesNothingAndAsksForASignIn()
    {
        QFETCH(bool, restart);
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        server.seed("favorites", {{"owner", alice}, {"channelId", "a"}});
        server.seed("favorites", {{"owner", alice}, {"channelId", "b"}});
        SyncingDevice device(server, alice);
        QVERIFY(waitUntil([&] { return device.favorites() == QStringList{"a", "b"}; }));
        QVERIFY(waitUntil([&] { return server.http().count("POST", kTokenRefresh) > 0; }));
        QTest::qWait(100);

        server.revokeTokens(alice);
        if (restart) {
            device.restart();
            QTest::qWait(300);
        }
        QCOMPARE(device.favorites(), (QStringList{"a", "b"}));
        QVERIFY(device.toggle("a"));
        QVERIFY(device.toggle("c"));
        QVERIFY(waitUntil([&] { return device.notice().message.contains("Sign in"); }));
        // Neither change is dropped as refused nor taken as done.
        QCOMPARE(device.waiting(), qsizetype(2));
        QCOMPARE(cloudFavorites(server), (QStringList{"a", "b"}));
        device.restart();
        QTest::qWait(300);
        QCOMPARE(device.favorites(), (QStringList{"b", "c"}));
        QVERIFY(waitUntil([&] {
            const AsyncValue<AuthState> state = device.container->read(authProvider);
            return state.valueOrNull() && !state.valueOrNull()->signedIn && state.valueOrNull()->message;
        }));

        auto signIn = runTask(device.container->notifier(authProvider)->signIn("alice@example.com", "pw-123456"));
        QVERIFY2(signIn.ok(), qPrintable(signIn.message()));
        QVERIFY(waitUntil([&] { return cloudFavorites(server) == QStringList{"b", "c"}; }));
        QVERIFY(waitUntil([&] { return device.waiting() == 0; }));
        QCOMPARE(device.favorites(), (QStringList{"b", "c"}));
    }

    // A server that says how long to leave it alone is not asked sooner; the change waits, then goes.
    void aBusyServerIsLeftAloneAsLongAsItAsks()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        SyncingDevice device(server, alice);
        int posts = 0;
        server.on("POST", kFaultFavoriteRecords, [&posts](const CapturedRequest &) {
            ++posts;
            FakeReply reply = FakeAccountServer::error(429, "Too many requests.");
            reply.withHeader("Retry-After", "2");
            return reply;
        });
        QVERIFY(device.toggle("a"));
        QVERIFY(waitUntil([&] { return posts == 1; }));
        QTest::qWait(1500);
        QCOMPARE(posts, 1);
        QVERIFY(waitUntil([&] { return posts == 2; }, std::chrono::seconds(3)));
        QCOMPARE(device.waiting(), qsizetype(1));
        QCOMPARE(device.notice().serial, quint64(0));
    }

    // Pages as a server or a proxy in front of it may send them: a list short of its own count is no list.
    void aListShortOfItsCountFails_data()
    {
        QTest::addColumn<QList<int>>("sizes");   // items sent on each page
        QTest::addColumn<int>("totalItems");     // the count the server reports; -1: none
        QTest::addColumn<int>("got");            // -1: the list fails
        QTest::addRow("counted, fewer sent") << QList<int>{3} << 5 << -1;
        QTest::addRow("short page before the last counted") << QList<int>{2, 1, 2} << 5 << 5;
        QTest::addRow("counted pages, fewer sent in all") << QList<int>{2, 1, 1} << 6 << -1;
        QTest::addRow("not counted") << QList<int>{2, 1} << -1 << 3;
    }
    void aListShortOfItsCountFails()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, totalItems);
        QFETCH(int, got);
        SignedInAccount account;
        account.server.http().on("GET", kFaultFavoriteRecords, [sizes, totalItems](const CapturedRequest &request) {
            const int page = std::clamp(request.queryValue("page").toInt(), 1, int(sizes.size()));
            QJsonArray items;
            for (int i = 0; i < sizes.at(page - 1); ++i)
                items.append(QJsonObject{{"channelId", QString("%1-%2").arg(page).arg(i)}});
            QJsonObject body{{"page", page}, {"perPage", 2}, {"items", items}};
            body.insert("totalItems", totalItems);
            body.insert("totalPages", totalItems < 0 ? -1 : int(sizes.size()));
            return FakeReply::json(body);
        });
        RecordApiClient client(account.server.url());
        QVERIFY(passwordSignIn(client));
        auto all = runTask(client.getFullList("favorites"));
        if (got < 0) {
            QVERIFY(all.failed());
            QVERIFY2(all.message().contains("only part"), qPrintable(all.message()));
        } else {
            QVERIFY2(all.ok(), qPrintable(all.message()));
            QCOMPARE(all.value().size(), qsizetype(got));
        }
    }

    // A pull that breaks off after its first pages takes nothing away; the next one completes the set.
    void aPullBrokenOffHalfWayKeepsEveryFavourite()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        server.setMaxPerPage(2);
        for (const QString id : {"a", "b", "c", "d", "e"})
            server.seed("favorites", {{"owner", alice}, {"channelId", id}});
        SyncingDevice device(server, alice);
        const QStringList all{"a", "b", "c", "d", "e"};
        QVERIFY(waitUntil([&] { return device.favorites() == all; }));

        // Another device removed one meanwhile; the list then breaks off at its second page.
        server.clearRecords("favorites");
        for (const QString id : {"a", "b", "c", "e", "f"})
            server.seed("favorites", {{"owner", alice}, {"channelId", id}});
        int served = 0;
        server.http().on("GET", kFaultFavoriteRecords, [&](const CapturedRequest &request) {
            ++served;
            if (request.queryValue("page") != "1")
                return FakeReply::text("<html><body>502 Bad Gateway</body></html>", 502, "text/html");
            const QList<QJsonObject> records = server.records("favorites");
            QJsonArray items;
            for (qsizetype i = 0; i < 2; ++i)
                items.append(records.at(i));
            return FakeReply::json(QJsonObject{{"page", 1}, {"perPage", 2}, {"totalItems", -1},
                                               {"totalPages", -1}, {"items", items}});
        });
        server.http().clearRequests();
        device.restart();
        QVERIFY(waitUntil([&] { return served > 1; }));
        QTest::qWait(200);
        QCOMPARE(device.favorites(), all);
    }

    // A sign-out while a change is on its way, then another account: nothing of the first reaches the
    // second, and the first account's favourite stays on the device.
    void aChangeUnderWayAtSignOutNeverReachesTheNextAccount()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        const QString bob = server.addUser("bob@example.com", "pw-bob-1234");
        SyncingDevice device(server, alice);
        QVERIFY(waitUntil([&] { return server.http().count("POST", kTokenRefresh) > 0; }));
        QTest::qWait(100);
        server.delay("*", kFaultFavoriteRecords, std::chrono::milliseconds(400));
        QVERIFY(device.toggle("x"));
        QVERIFY(waitUntil([&] { return server.http().count("GET", kFaultFavoriteRecords) > 0; }));
        auto auth = device.container->notifier(authProvider);
        QVERIFY(runTask(auth->signOut()).ok());
        auto signIn = runTask(auth->signIn("bob@example.com", "pw-bob-1234"));
        QVERIFY2(signIn.ok(), qPrintable(signIn.message()));
        server.clearFaults();
        QTest::qWait(1200);
        (void)runTask(device.container->readAsync(favoritesProvider));
        QVERIFY(waitUntil([&] { return device.waiting() == 0; }));
        QTest::qWait(300);
        QVERIFY(!field(server.records("favorites"), "owner").contains(bob));
        QCOMPARE(device.favorites(), QStringList{"x"});
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCloudFaults)
#include "tst_cloud_faults.moc"
