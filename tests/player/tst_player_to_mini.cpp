// The full player's "Mini player" pressed at every moment of the stream's life, the session's own states (its
// stall check, the wait for a first picture, a zap's next lease, the zap cover) included, and there and at once
// back to the full player.

#include "test_main.h"
#include "shell_rig.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

class TestPlayerToMini : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    // Releases sent at the end of a test reach the account server before the process ends.
    void cleanupTestCase() { QTest::qWait(300); }

    // Pressed at each moment, and there and at once back to the full player. The page left hears nothing
    // more, whatever its engine and its session report on the way out; where the engine waits, the full
    // player that takes the stream shows its spinner.
    void fullToMini_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<bool>("andBack");
        for (const Moment moment : kMoments) {
            QTest::addRow("%s", momentName(moment)) << moment << false;
            QTest::addRow("%s, and back", momentName(moment)) << moment << true;
        }
    }
    void fullToMini()
    {
        QFETCH(Moment, moment);
        QFETCH(bool, andBack);
        ShellRig rig;
        PlayerScreen *full = fullPlayerAt(moment, rig);
        QVERIFY(full);
        const Channel channel = channelAt(moment, rig);
        const std::shared_ptr<MediaPlayer> engine = full->playback().player();
        const bool handsOn = full->playback().lease().has_value();
        QSignalSpy leftHears(&full->session(), &PlayerSession::bufferingChanged);
        QSignalSpy leftFails(&full->session(), &PlayerSession::streamFailed);

        full->findChild<QToolButton *>(QStringLiteral("playerMini"))->click();
        reportOn(*engine);
        QCOMPARE(rig.router->paths(), QStringList{QStringLiteral("/")});
        QVERIFY(rig.overlay->isVisible());
        QCOMPARE(rig.overlay->titleText(), channel.name);
        // A stream that plays moves over with its engine; one without a lease is asked for again.
        QCOMPARE(rig.overlay->player() == engine, handsOn);
        if (andBack) {
            rig.overlay->openButton()->click();
            reportOn(*engine);
            PlayerScreen *back = rig.fullPlayer();
            QVERIFY(back && back != full);
            QCOMPARE(back->playback().player() == engine, handsOn);
            QVERIFY(settles(moment, rig, back->playback(), [back] { return back->errorText(); }, channel));
            if (engineWaitsAt(moment))
                QVERIFY(showsSpinner(back));
        } else {
            QVERIFY(settles(moment, rig, rig.overlay->playback(), [&] { return rig.overlay->failureText(); }, channel));
        }
        QCOMPARE(leftHears.count(), 0);
        QCOMPARE(leftFails.count(), 0);
    }
};

VELMORA_TEST_MAIN(TestPlayerToMini)
#include "tst_player_to_mini.moc"
