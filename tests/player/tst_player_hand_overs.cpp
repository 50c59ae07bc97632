// The mini player handing its stream to the full player, and the full player left, each at every moment of
// the stream's life, the session's own states (its stall check, the wait for a first picture, a zap's next
// lease, the zap cover) included; then a live stream that ends, stalls or never answers in the mini player of
// a one-connection account, and the full player opening after it.

#include "test_main.h"
#include "data/player/tracked_players.h"
#include "shell_rig.h"
#include "ui/shell/mini_failure.h"

#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

class TestPlayerHandOvers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    // Releases sent at the end of a test reach the account server before the process ends.
    void cleanupTestCase() { QTest::qWait(300); }

    void miniToFull_data() { addMoments(false); }
    void miniToFull()
    {
        QFETCH(Moment, moment);
        ShellRig rig;
        const Channel channel = rig.live(streamFor(moment));
        rig.holdNextLeaseFor(moment);
        rig.showMini(channel);
        QVERIFY(reach(moment, rig.overlay->playback(), [&] { return rig.overlay->failureText(); }));
        const std::shared_ptr<MediaPlayer> engine = rig.overlay->player();
        const bool handsOn = rig.overlay->lease().has_value();

        rig.overlay->openButton()->click();
        reportOn(*engine);
        QVERIFY(rig.overlay->isHidden());
        PlayerScreen *full = rig.fullPlayer();
        QVERIFY(full);
        QCOMPARE(full->channel().name, channel.name);
        QCOMPARE(full->playback().player() == engine, handsOn);
        QVERIFY(settles(moment, rig, full->playback(), [full] { return full->errorText(); }, channel));
        // It starts from the engine's state: a wait it is already in shows.
        if (engineWaitsAt(moment))
            QVERIFY(showsSpinner(full));
    }

    // Leaving the page lets go of its engine and its lease, also of a lease still on its way.
    void back_data() { addMoments(); }
    void back()
    {
        QFETCH(Moment, moment);
        ShellRig rig;
        PlayerScreen *full = fullPlayerAt(moment, rig);
        QVERIFY(full);
        const std::shared_ptr<MediaPlayer> engine = full->playback().player();

        QVERIFY(rig.router->pop());
        reportOn(*engine);
        QVERIFY(!rig.container().read(trackedPlayersProvider)->isTracked(engine));
        // The late lease too: asked for, granted and released.
        QVERIFY(waitUntil([&] { return rig.home.requestsTo("POST") >= 1 && rig.home.leases().isEmpty(); }));
        if (moment == Moment::beforeLease || moment == Moment::nextLease)
            QVERIFY(waitUntil([&] { return rig.home.requestsTo("DELETE") >= 1 && rig.home.leases().isEmpty(); }));
        QTest::qWait(20);
        QCOMPARE(rig.router->paths(), QStringList{QStringLiteral("/")});
    }

    // A one-connection account: the mini player's stream that stops lets its connection go and says so in its
    // own space, and the full player then finds the connection free.
    void miniStreamThatStopsLetsItsConnectionGo_data()
    {
        QTest::addColumn<qint64>("stream");
        QTest::addColumn<QString>("reason");
        QTest::addRow("ends") << qint64(4) << kStopped;
        QTest::addRow("stalls") << qint64(5) << kStopped;
        QTest::addRow("never answers")
            << qint64(6) << QStringLiteral("Could not start mini player: the server did not answer in time.");
    }
    void miniStreamThatStopsLetsItsConnectionGo()
    {
        QFETCH(qint64, stream);
        QFETCH(QString, reason);
        ShellRig rig(1, PlaybackTiming{StreamLeaseHolder::kHeartbeatPeriod, 1500ms, 2500ms});
        const Channel channel = rig.live(stream);
        rig.showMini(channel);
        QVERIFY(waitUntil([&] { return rig.overlay->failureText() == reason; }, 12s));
        QVERIFY(!rig.overlay->lease());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        MiniFailure *failure = rig.overlay->failure();
        QVERIFY(failure->isVisible());
        QVERIFY(failure->retryButton()->isVisible());
        QVERIFY(failure->closeButton()->isVisible());
        QVERIFY(rig.overlay->showsLiveBadge());

        rig.overlay->openButton()->click();
        PlayerScreen *full = rig.fullPlayer();
        QVERIFY(full);
        QVERIFY(waitUntil([&] { return full->playback().lease().has_value(); }, 8s));
        QCOMPARE(rig.home.leases().size(), 1);
        QVERIFY(!full->errorText().contains(QStringLiteral("in use")));
        QVERIFY(!rig.snacks->isShowing() || !rig.snacks->message().contains(QStringLiteral("in use")));
    }

    // Retry in the failure asks for the stream again; Close takes the window away.
    void retryAndCloseInTheFailure()
    {
        ShellRig rig;
        rig.showMini(rig.live(3));
        QVERIFY(waitUntil([&] { return !rig.overlay->failureText().isEmpty(); }, 8s));
        QVERIFY(rig.overlay->failureText().startsWith(QStringLiteral("Could not start mini player: ")));
        QCOMPARE(rig.home.requestsTo("POST"), 1);
        rig.overlay->failure()->retryButton()->click();
        QVERIFY(rig.overlay->failureText().isEmpty());
        QVERIFY(waitUntil([&] { return !rig.overlay->failureText().isEmpty(); }, 8s));
        QCOMPARE(rig.home.requestsTo("POST"), 2);
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        rig.overlay->failure()->closeButton()->click();
        QVERIFY(rig.overlay->isHidden());
        QVERIFY(!rig.container().read(miniPlayerProvider).has_value());
    }
};

VELMORA_TEST_MAIN(TestPlayerHandOvers)
#include "tst_player_hand_overs.moc"
