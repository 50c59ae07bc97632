// Watching events on the account server: one record per event while signed in, nothing otherwise.

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/sync/scrobble_repo.h"
#include "data/profiles/profiles_notifier.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestScrobbleRepo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedInWritesOneRecordPerEvent()
    {
        AccountFixture account;
        const QString alice = account.addSignedInUser(QStringLiteral("alice@example.com"));
        // The repo takes its profile from this stored preference, so the value is set before the
        // container is made and the repo first read.
        account.prefs->setString(QStringLiteral("profiles.current"), QStringLiteral("kids"));
        auto container = account.container();
        auto repo = runTask(container->readAsync(scrobbleRepoProvider));
        QVERIFY2(repo.ok(), qPrintable(repo.message()));
        QCOMPARE(repo.value()->profileId(), QStringLiteral("kids"));
        // The duration comes before the position in log(): 5000 ends up as durationMs and 1200 as
        // positionMs, as the checks below show.
        QVERIFY(runTask(repo.value()->log("start", "p1:vod:42", 5000, 1200, QStringLiteral("Film"))).ok());
        QVERIFY(runTask(repo.value()->log("stop", "p1:7", 0, 0, std::nullopt)).ok());

        const QList<QJsonObject> records = account.server.records(kScrobblesCollection);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].value("user").toString(), alice);
        QCOMPARE(records[0].value("channelId").toString(), QStringLiteral("p1:vod:42"));
        QCOMPARE(records[0].value("title").toString(), QStringLiteral("Film"));
        QCOMPARE(records[0].value("action").toString(), QStringLiteral("start"));
        QCOMPARE(records[0].value("positionMs").toInteger(), 1200);
        QCOMPARE(records[0].value("durationMs").toInteger(), 5000);
        QCOMPARE(records[0].value("profile").toString(), QStringLiteral("kids"));
        // The event without a title must still write the key, as an explicit null. Were the key
        // missing, value() would give an undefined value, for which isNull() is false.
        QVERIFY(records[1].value("title").isNull());
    }

    void signedOutOrFailingSendsNothingAndCompletes()
    {
        AccountFixture account;
        {
            // This scope ends the signed-out container before the user is added, so the second
            // half reads its repo from a container of its own.
            auto container = account.container();
            auto repo = runTask(container->readAsync(scrobbleRepoProvider));
            QVERIFY2(repo.ok(), qPrintable(repo.message()));
            QVERIFY(runTask(repo.value()->log("start", "p1:7", 0, 0, std::nullopt)).ok());
            // Requests of every kind are counted, not just new records, so a signed-out log() may
            // not even ask the server something.
            QCOMPARE(account.server.http().requests().size(), 0);
        }
        account.addSignedInUser(QStringLiteral("bob@example.com"));
        // With each new scrobble record answered by a 500, log() must still report success: a lost
        // event is not passed on to the caller as an error.
        account.server.fail("POST", "/api/collections/scrobbles/*", 500);
        auto container = account.container();
        auto repo = runTask(container->readAsync(scrobbleRepoProvider));
        QVERIFY2(repo.ok(), qPrintable(repo.message()));
        QVERIFY(runTask(repo.value()->log("start", "p1:7", 0, 0, std::nullopt)).ok());
        QCOMPARE(account.server.records(kScrobblesCollection).size(), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestScrobbleRepo)
#include "tst_scrobble_repo.moc"
