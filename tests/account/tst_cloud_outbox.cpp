// Favourites and recents on their way to the account server: the outbox against a fake server that fails,
// hangs, refuses, restarts and serves a second device of the same account.

#include "test_main.h"
#include "container_builder.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/sync/cloud_notice.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "fake_account_server.h"
#include "record_fields.h"
#include "syncing_device.h"
#include "task_wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// With "*" as the method, these path patterns put a fault on reads and writes alike, so a faulted
// collection can be neither pulled nor changed. Tests that need reads to keep working name POST
// and the records path instead.
const QString kFavorites = QStringLiteral("/api/collections/favorites/*");
const QString kRecents = QStringLiteral("/api/collections/recents/*");


// Newest first, as the server sorts them.
QStringList cloudRecents(const FakeAccountServer &server)
{
    QList<QJsonObject> records = server.records("recents");
    // The times are compared as text, which gives time order only while all records write them in
    // one fixed-width format with the largest unit first. Records with equal text stay in the
    // order the server returned them.
    std::stable_sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("lastWatched").toString() > b.value("lastWatched").toString();
    });
    return field(records, "channelId");
}

}  // namespace

// Each test builds its own server and devices, puts a fault in place, makes changes and checks
// what the device shows at once. Most then clear the fault, wait for the device to settle and
// compare the server's records. The server is declared before the devices that refer to it, so it
// is destroyed after them.
class TestCloudOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test and each data row. The back-off is static, so the short
    // base applies to all outboxes in the process; it keeps retries well inside the time the tests
    // wait.
    void init() { CloudOutbox::backOff.base = std::chrono::milliseconds(50); }

    void changesDuringServerErrorsReachItLater()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        server.seed("favorites", {{"owner", alice}, {"channelId", "x"}});
        SyncingDevice device(server, alice, true);
        // The pull has to finish before the faults begin: if "x" were not yet known locally,
        // toggling it below would add it instead of removing it.
        QVERIFY(waitUntil([&] { return device.favorites() == QStringList{"x"}; }));

        server.fail("*", kFavorites, 500);
        server.fail("*", kRecents, 500);
        // From {x} the toggles give {x, a}, {x, a, b}, {a, b} and then {b}: one lasting addition,
        // one removal of a record the server holds, and one change that undoes itself.
        QVERIFY(device.toggle("a"));
        QVERIFY(device.toggle("b"));
        QVERIFY(device.toggle("x"));
        QVERIFY(device.toggle("a"));
        QVERIFY(device.play("r1"));
        QVERIFY(device.play("r2"));
        // Shown at once, whatever the server says.
        QCOMPARE(device.favorites(), QStringList{"b"});
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(device.recents(), (QStringList{"r2", "r1"}));
        // Waiting for several requests matters: without it the two checks below could pass merely
        // because nothing had been sent yet.
        QVERIFY(waitUntil([&] { return server.http().count("GET", "/api/collections/favorites/records") > 3; }));
        QCOMPARE(cloudFavorites(server), QStringList{"x"});
        QVERIFY(server.records("recents").isEmpty());

        server.clearFaults();
        QVERIFY(waitUntil([&] { return device.settled(); }));
        QCOMPARE(cloudFavorites(server), QStringList{"b"});
        // Each play keeps the time it was made, so the server's order is the order played.
        QCOMPARE(cloudRecents(server), (QStringList{"r2", "r1"}));
        // Serial zero means that no notice was raised: errors that later clear up are not reported
        // to the user.
        QCOMPARE(device.notice().serial, quint64(0));
    }

    void waitingChangesSurviveARestart()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        server.seed("favorites", {{"owner", alice}, {"channelId", "x"}});
        SyncingDevice device(server, alice, true);
        QVERIFY(waitUntil([&] { return device.favorites() == QStringList{"x"}; }));

        server.fail("*", kFavorites, 503);
        QVERIFY(device.toggle("x"));
        QVERIFY(device.toggle("a"));
        // The fault is still in place here, so what the device shows after the restart can come
        // only from what it stored.
        device.restart();
        // The pull fails too: the local list and its waiting changes stand.
        QCOMPARE(device.favorites(), QStringList{"a"});
        // The two entries are the removal of "x" and the addition of "a".
        QCOMPARE(device.container->notifier(favoritesProvider)->outbox().entries().size(), qsizetype(2));
        QCOMPARE(cloudFavorites(server), QStringList{"x"});

        server.clearFaults();
        QVERIFY(waitUntil([&] { return device.settled(); }));
        QCOMPARE(cloudFavorites(server), QStringList{"a"});
        device.restart();
        QVERIFY(waitUntil([&] { return server.http().count("GET", "/api/collections/favorites/records") > 0; }));
        QCOMPARE(device.favorites(), QStringList{"a"});
    }

    void aRemovalOnOneDeviceIsAppliedOnTheOther()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        SyncingDevice first(server, alice, true);
        QVERIFY(first.toggle("t"));
        QVERIFY(first.toggle("u"));
        QVERIFY(waitUntil([&] { return first.settled(); }));
        // The second device is created only once the first has settled, so its first pull can find
        // both records.
        SyncingDevice second(server, alice, true);
        QVERIFY(waitUntil([&] { return second.favorites() == QStringList{"t", "u"}; }));

        QVERIFY(first.toggle("t"));
        QVERIFY(waitUntil([&] { return first.settled() && cloudFavorites(server) == QStringList{"u"}; }));
        // A change of the second device that has not reached the server yet is kept through the merge.
        server.fail("POST", "/api/collections/favorites/records", 500);
        // Only creating records fails, so the second device can still pull and learn of the
        // removal while its own addition waits.
        QVERIFY(second.toggle("v"));

        first.restart();
        second.restart();
        // The second device held t, u and v, and the server now has only u. The merge drops "t",
        // which is gone from the server, but keeps "v", because its addition is still queued.
        QVERIFY(waitUntil([&] { return second.favorites() == QStringList{"u", "v"}; }));
        QVERIFY(waitUntil([&] { return first.favorites() == QStringList{"u"}; }));
        server.clearFaults();
        QVERIFY(waitUntil([&] { return second.settled(); }));
        QCOMPARE(cloudFavorites(server), (QStringList{"u", "v"}));
        first.restart();
        QVERIFY(waitUntil([&] { return first.favorites() == QStringList{"u", "v"}; }));
    }

    void aHangingServerHoldsNoTap()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        // The hang is set before the device exists so that its very first pull is caught as well.
        server.hang("*", kFavorites);
        server.hang("*", kRecents);
        SyncingDevice device(server, alice, true);
        // Neither the pull nor the first change ever answers; the taps after it show at once all the same.
        QVERIFY(device.toggle("a"));
        QVERIFY(device.toggle("b"));
        QVERIFY(device.toggle("a"));
        QVERIFY(device.play("r"));
        QCOMPARE(device.favorites(), QStringList{"b"});
        QCOMPARE(device.recents(), QStringList{"r"});
        // Three toggles leave three entries: both changes to "a" stay queued instead of cancelling
        // out, though the list already shows only "b".
        QCOMPARE(device.container->notifier(favoritesProvider)->outbox().entries().size(), qsizetype(3));
    }

    void anExpiredSignInKeepsTheChangesUntilTheNextSignIn()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        SyncingDevice device(server, alice, true);
        // The stored token expired a minute ago; the restart makes the device start from it.
        device.setup.withPersistedAuth(server.tokenFor(alice, QDateTime::currentSecsSinceEpoch() - 60),
                                       QJsonObject{{"model", server.userRecord(alice)}});
        device.restart();
        QVERIFY(device.toggle("a"));
        QVERIFY(device.toggle("b"));
        QCOMPARE(device.favorites(), (QStringList{"a", "b"}));
        // Said once, not once a change.
        QCOMPARE(device.notice().serial, quint64(1));
        QVERIFY(device.notice().message.contains("Sign in"));
        QVERIFY(server.records("favorites").isEmpty());

        // Nothing is toggled after this, so signing in must itself set the waiting changes going.
        auto signIn = runTask(device.container->notifier(authProvider)->signIn("alice@example.com", "pw-123456"));
        QVERIFY2(signIn.ok(), qPrintable(signIn.message()));
        QVERIFY(waitUntil([&] { return cloudFavorites(server) == QStringList{"a", "b"}; }));
        QVERIFY(waitUntil([&] { return device.settled(); }));
    }

    void aRefusedChangeIsDroppedAndSaidOnce()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        SyncingDevice device(server, alice, true);
        // A 400 is final for the change, unlike the 500 and 503 above, which leave it queued.
        server.fail("POST", "/api/collections/favorites/records", 400, FakeAccountServer::kCreateFailed);
        QVERIFY(device.toggle("a"));
        QVERIFY(device.toggle("b"));
        QVERIFY(waitUntil([&] { return device.settled(); }));
        // Dropping a refused change empties the queue but does not undo it locally: both
        // favourites stay in the list while the server has neither.
        QCOMPARE(device.favorites(), (QStringList{"a", "b"}));
        QCOMPARE(device.notice().serial, quint64(1));
        QVERIFY2(device.notice().message.contains(FakeAccountServer::kCreateFailed), qPrintable(device.notice().message));
        QVERIFY(server.records("favorites").isEmpty());
    }

    // Changes queued into the stored queue from outside (the first sign-in's upload) beside a live
    // outbox, at each moment of its life: none is lost to the live queue's next write, and all go.
    void changesQueuedBesideALiveOutboxAllGo_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addRow("idle") << "idle";
        QTest::addRow("sending a change") << "sending";
        QTest::addRow("waiting to try again") << "retrying";
    }
    void changesQueuedBesideALiveOutboxAllGo()
    {
        QFETCH(QString, moment);
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        SyncingDevice device(server, alice);
        if (moment == "sending")
            server.delay("*", kFavorites, std::chrono::milliseconds(300));
        if (moment == "retrying")
            server.fail("*", kFavorites, 500);
        QVERIFY(device.toggle("a"));
        // The idle row posts to an empty queue. The other two wait for a first read to reach the
        // server, so the post comes while "a" is still being dealt with.
        if (moment == "idle")
            QVERIFY(waitUntil([&] { return device.settled(); }));
        else
            QVERIFY(waitUntil([&] { return server.http().count("GET", "/api/collections/favorites/records") > 0; }));

        // This writes straight to the preferences, not through the device's outbox, so the key has
        // to be the one under which the device stores its queue.
        CloudOutbox::postStored(*device.setup.prefs(), "favorites_outbox.default", "channelId", alice,
                                {{OutboxEntry::Op::Add, "m1", 1}, {OutboxEntry::Op::Add, "m2", 2}});
        // Another toggle makes the live outbox save its queue again, which would wipe out m1 and
        // m2 if it wrote only the entries it knew of.
        QVERIFY(device.toggle("b"));
        server.clearFaults();
        QVERIFY(waitUntil([&] { return cloudFavorites(server) == QStringList{"a", "b", "m1", "m2"}; }));
        QVERIFY(waitUntil([&] { return device.settled(); }));
        // The stored queue must be empty too, not just the one in memory, or the entries would
        // still be there for the next start.
        QVERIFY(device.setup.prefs()->getObjectOrEmpty("favorites_outbox.default").value("entries").toArray().isEmpty());
    }

    void anotherAccountNeverGetsTheChanges()
    {
        FakeAccountServer server;
        const QString alice = server.addUser("alice@example.com", "pw-123456");
        const QString bob = server.addUser("bob@example.com", "pw-123456");
        SyncingDevice device(server, alice, true);
        server.fail("*", kFavorites, 500);
        QVERIFY(device.toggle("a"));
        // The change was queued under the first account; the restart then brings the device up
        // signed in as the second.
        device.setup.signedInAs(server, bob);
        device.restart();
        server.clearFaults();
        QVERIFY(device.settled());
        // Something that must not happen cannot be waited for, so a fixed pause, six times the
        // back-off base, gives a wrong upload time to show.
        QTest::qWait(300);
        // The check looks at the owner, not for an empty collection, so a record that reached the
        // first account would not fail it.
        QVERIFY(!field(server.records("favorites"), "owner").contains(bob));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCloudOutbox)
#include "tst_cloud_outbox.moc"
