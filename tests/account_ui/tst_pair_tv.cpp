// Signing this device in with a phone: the code and its countdown, expiry found locally or by the server,
// answers for an older code or after an approval, adopting the token once, and the QR code itself.

#include "account_fixture.h"
#include "task_wait.h"
#include "test_main.h"

#include "data/account/auth/auth_notifier.h"
#include "data/account/pairing/pair_link.h"
#include "data/account/pairing/pair_repo.h"
#include "data/account/provisioning/sign_on_state.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/pair_tv_screen.h"
#include "ui/screens/account/qr_tile.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

const QString kPoll = QStringLiteral("/api/velmora/pair/poll");
const QString kExpired = QStringLiteral("Code expired. Tap restart.");

struct PairFixture
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    AccountFixture account;
    QString alice;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<PairTvScreen> screen;

    PairFixture()
    {
        alice = account.server.addUser("alice@example.com", "pw-alice",
                                       FakeAccountServer::Provisioning{.liveTvEnabled = false, .libraryEnabled = false}
                                           .fields());
        account.setup.withClock(clock);
    }
    ~PairFixture()
    {
        screen.reset();
        container.reset();
    }
    // Opens the page and waits for its first code.
    bool open()
    {
        container = account.container();
        screen = std::make_unique<PairTvScreen>(*container);
        return waitUntil([this] { return screen->code().has_value() || screen->error().has_value(); });
    }
    void approve()
    {
        QVERIFY(runTask(PairRepo(account.server.url()).approve(*screen->code(), account.server.tokenFor(alice))).ok());
    }
    [[nodiscard]] qsizetype polls() const { return account.server.http().count("GET", kPoll); }
    [[nodiscard]] bool signedOn() const { return container->read(signOnStateProvider).has_value(); }
};

}  // namespace

class TestPairTv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void remainingTime_data()
    {
        QTest::addColumn<qint64>("leftMs");
        QTest::addColumn<QString>("shown");
        QTest::addRow("65 s") << qint64(65'000) << "1:05";
        QTest::addRow("5 s") << qint64(5'000) << "0:05";
        QTest::addRow("a fresh 600 s code") << qint64(599'700) << "9:59";
        QTest::addRow("an hour") << qint64(3'600'000) << "60:00";
    }
    void remainingTime()
    {
        QFETCH(qint64, leftMs);
        QFETCH(QString, shown);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        QCOMPARE(formatRemaining(remainingSeconds(now.addMSecs(leftMs), now)), shown);
    }

    void codeCountsDownAndExpiresWithoutAskingTheServer()
    {
        PairFixture f;
        QVERIFY(f.open());
        QVERIFY(f.screen->qrTile()->isVisibleTo(f.screen.get()));
        QCOMPARE(f.screen->qrTile()->codeText(), *f.screen->code());
        QVERIFY(f.screen->isPolling());
        f.clock->advance(300);
        QCOMPARE(f.screen->countdownText(), QStringLiteral("Code expires in 9:59"));
        f.clock->advance(600'000 - 300);
        QCOMPARE(f.screen->countdownText(), QString());   // at 0 the line goes
        f.clock->advance(1'000);
        const qsizetype before = f.polls();
        f.screen->poll();
        QCOMPARE(f.screen->error(), std::optional(kExpired));
        QVERIFY(!f.screen->isPolling());
        QTest::qWait(50);
        QCOMPARE(f.polls(), before);
        QVERIFY(f.screen->restartButton()->isVisibleTo(f.screen.get()));
        QVERIFY(f.screen->restartButton()->isEnabled());
    }

    void serverEndsTheWait_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("404") << 404;
        QTest::addRow("410 whatever the body says") << 410;
    }
    void serverEndsTheWait()
    {
        QFETCH(int, status);
        PairFixture f;
        f.account.server.http().on("GET", kPoll, FakeReply::json(QJsonObject{{"status", "pending"}}, status));
        QVERIFY(f.open());
        f.screen->poll();
        QVERIFY(waitUntil([&] { return f.screen->error().has_value(); }));
        QCOMPARE(*f.screen->error(), kExpired);
        QVERIFY(!f.screen->isPolling());
    }

    void approvedWithoutATokenKeepsWaiting()
    {
        PairFixture f;
        f.account.server.http().on("GET", kPoll, FakeReply::json(QJsonObject{{"status", "approved"}}));
        QVERIFY(f.open());
        f.screen->poll();
        QVERIFY(waitUntil([&] { return f.polls() == 1; }));
        QTest::qWait(50);
        QVERIFY(!f.screen->error());
        QVERIFY(!f.screen->isBusy());
        QVERIFY(f.screen->isPolling());
    }

    void anOldCodesLateExpiryNeverEndsANewCode()
    {
        PairFixture f;
        QVERIFY(f.open());
        const QString first = *f.screen->code();
        f.account.server.http().on("GET", kPoll, [first](const CapturedRequest &r) {
            return r.queryValue("code") == first ? FakeReply::withStatus(410).after(300ms)
                                                 : FakeReply::json(QJsonObject{{"status", "pending"}});
        });
        f.screen->poll();   // answers late
        f.clock->advance(601'000);
        f.screen->poll();   // expired here, without a request
        QCOMPARE(f.screen->error(), std::optional(kExpired));
        f.screen->restartButton()->click();
        QVERIFY(f.screen->isBusy());
        QVERIFY(waitUntil([&] { return f.screen->code() && *f.screen->code() != first; }));
        QTest::qWait(400);   // the first code's 410 has come by now
        QVERIFY(!f.screen->error());
        QVERIFY(f.screen->isPolling());
    }

    void threeApprovedAnswersAdoptTheTokenOnce()
    {
        PairFixture f;
        QVERIFY(f.open());
        f.approve();
        // The fake hands the token out once; let every poll see it.
        const QString token = f.account.server.tokenFor(f.alice);
        f.account.server.http().on("GET", kPoll, FakeReply::json(QJsonObject{{"status", "approved"}, {"token", token}}));
        f.screen->poll();
        f.screen->poll();
        f.screen->poll();
        QVERIFY(waitUntil([&] { return f.signedOn(); }));
        QVERIFY(waitUntil([&] { return f.account.server.http().count("POST", "/api/collections/users/auth-refresh") > 0; }));
        QTest::qWait(100);
        // Once to adopt the token, once as the sync repo built again on the new sign-in restores it.
        QCOMPARE(f.account.server.http().count("POST", "/api/collections/users/auth-refresh"), 2);
        QCOMPARE(f.container->read(signOnStateProvider)->user.email, QStringLiteral("alice@example.com"));
        QVERIFY(!f.screen->isPolling());
        QVERIFY(!f.screen->error());
    }

    void startRefusedShowsTheStatus()
    {
        PairFixture f;
        f.account.server.fail("POST", "/api/velmora/pair/start", 403);
        QVERIFY(f.open());
        QCOMPARE(f.screen->error(), std::optional(QStringLiteral("Pairing server returned 403")));
        QVERIFY(!f.screen->code());
        QVERIFY(!f.screen->isPolling());
        QVERIFY(f.screen->restartButton()->isEnabled());
        f.account.server.clearFaults();
        f.screen->restartButton()->click();
        QVERIFY(waitUntil([&] { return f.screen->code().has_value(); }));
        QVERIFY(!f.screen->error());
    }

    // The handed-over token never counts as a sign-in of its own: the device stays as it was, signed out or
    // with its expired sign-in, and the sign-in is still offered.
    void refreshRefusedEndsWithTheReason_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addRow("signed out") << false;
        QTest::addRow("sign-in expired") << true;
    }
    void refreshRefusedEndsWithTheReason()
    {
        QFETCH(bool, expired);
        PairFixture f;
        if (expired)
            f.account.persistSignIn(f.alice, f.account.server.tokenFor(f.alice, f.clock->nowMs() / 1000 - 60));
        f.account.server.fail("POST", "/api/collections/users/auth-refresh", 401);
        QVERIFY(f.open());
        f.approve();
        f.screen->poll();
        QVERIFY(waitUntil([&] { return f.screen->error().has_value(); }));
        QVERIFY2(f.screen->error()->startsWith(QStringLiteral("Couldn't finish sign-in: ")), qPrintable(*f.screen->error()));
        QVERIFY(!f.screen->isPolling());
        QVERIFY(!f.screen->isBusy());
        QVERIFY(!f.signedOn());
        QVERIFY(!runTask(f.container->readAsync(syncRepoProvider)).value()->isSignedIn());
        const auto auth = runTask(f.container->readAsync(authProvider));
        QVERIFY(auth.ok() && !auth.value().signedIn);
        QCOMPARE(auth.value().message.has_value(), expired);
        QCOMPARE(f.account.prefs->contains(kAuthPrefKey), expired);
    }

    void closingThePageMidPollChangesNothing()
    {
        PairFixture f;
        QVERIFY(f.open());
        f.approve();
        f.account.server.delay("GET", kPoll, 200ms);
        f.screen->poll();
        f.screen.reset();
        QTest::qWait(350);
        QVERIFY(!f.signedOn());
        QCOMPARE(f.account.server.http().count("POST", "/api/collections/users/auth-refresh"), 0);
    }

    void qrCodeReadsAsThePairingLink()
    {
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbarimg.isEmpty())
            QSKIP("zbarimg is not installed (Debian package zbar-tools; tools/deps.sh installs it)");
        PairFixture f;
        QVERIFY(f.open());
        const QImage image = f.screen->qrTile()->image();
        QCOMPARE(image.size(), QSize(240, 240));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qr.png"));
        QVERIFY(image.save(file));
        QProcess zbar;
        zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        QVERIFY(zbar.waitForFinished(10'000));
        QCOMPARE(zbar.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), pairDeepLink(*f.screen->code()));
    }
};

VELMORA_TEST_MAIN(TestPairTv)
#include "tst_pair_tv.moc"
