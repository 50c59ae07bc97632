// Zapping on the full player, pressed at every moment of the life of the channel left (the session's own
// states and a zap still on its way included), and a second zap at every moment of the first one's target,
// with the next lease slow as from an account server far away. What the channel left behind reports
// meanwhile (its first picture, its position) reaches nothing: the cover lifts on the next channel's own
// picture, under its name, and its "start" event carries its own position. A wait the engine is in when the
// next channel starts shows as the next channel's.

#include "test_main.h"
#include "shell_rig.h"
#include "ui/screens/player/zap_banner.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// The cover stays until the engine shows the next channel's picture; it goes on its own once that came.
bool coverLiftsOnItsPicture(PlayerScreen *page, const Channel &next)
{
    bool early = false;
    const bool lifted = waitUntil(
        [&] {
            if (page->pictureCovered())
                return false;
            early = !page->playback().hasShownPicture() || !enginePlays(page->playback(), next);
            return true;
        },
        10s);
    if (early)
        qWarning("the cover lifted before %s showed its picture", qPrintable(next.name));
    return lifted && !early;
}

}  // namespace

class TestPlayerZaps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    void cleanupTestCase() { QTest::qWait(300); }

    void zap_data() { addMoments(); }
    void zap()
    {
        QFETCH(Moment, moment);
        ShellRig rig;
        // Away from a wait, the next channel is slow to answer: its own wait must show.
        const Channel next = rig.live(zapsAt(moment) ? 9 : engineWaitsAt(moment) ? 7 : 2);
        PlayerScreen *page = fullPlayerAt(moment, rig);
        QVERIFY(page);
        const std::shared_ptr<MediaPlayer> engine = page->playback().player();

        rig.holdNextLease(400ms);
        page->playLiveChannel(next);
        QCOMPARE(page->channel().id, next.id);
        QVERIFY(page->pictureCovered());
        QVERIFY(page->zapBannerVisible());
        QCOMPARE(page->zapBanner()->nameText(), next.name);
        QVERIFY(page->errorText().isEmpty());
        // The channel left behind plays on until the next one's lease comes; nothing it says counts.
        Q_EMIT engine->positionChanged(61s);
        Q_EMIT engine->playbackRestarted();
        reportOn(*engine);
        QVERIFY(page->pictureCovered());
        if (engineWaitsAt(moment)) {
            QVERIFY(showsSpinner(page));
            QVERIFY(page->pictureCovered());
        }

        QVERIFY(coverLiftsOnItsPicture(page, next));
        QVERIFY(settles(Moment::playing, rig, page->playback(), [page] { return page->errorText(); }, next));
        QVERIFY(waitUntil([&] { return !rig.startsOf(next.id).isEmpty(); }));
        QVERIFY(rig.startsOf(next.id).first().value("positionMs").toInteger() < 61000);
    }

    // The second zap comes while the first one's target is at each moment of its life, and its lease is slow
    // (within the broker's budget). The first target's late first picture is sent by hand; while it opens, its
    // server's answer also falls due while the second lease is on its way.
    void secondZap_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<int>("pauseMs");
        QTest::addRow("before the first's lease") << Moment::beforeLease << qint64(2) << 0;
        QTest::addRow("while the first opens") << Moment::opening << qint64(7) << 1000;
        QTest::addRow("while the first waits for its picture") << Moment::waitingForPicture << qint64(7) << 0;
        QTest::addRow("while the first buffers") << Moment::buffering << qint64(8) << 0;
        QTest::addRow("while the first stalls") << Moment::stalled << qint64(8) << 0;
        QTest::addRow("while the first plays") << Moment::playing << qint64(2) << 0;
        QTest::addRow("after the first failed") << Moment::failed << qint64(3) << 0;
        QTest::addRow("after the first ended") << Moment::ended << qint64(4) << 0;
    }
    void secondZap()
    {
        QFETCH(Moment, moment);
        QFETCH(qint64, first);
        QFETCH(int, pauseMs);
        ShellRig rig;
        rig.router->push(routes::play, rig.live(1));
        PlayerScreen *page = rig.fullPlayer();
        QVERIFY(reach(Moment::playing, page->playback(), [page] { return page->errorText(); }));
        const std::shared_ptr<MediaPlayer> engine = page->playback().player();

        rig.holdNextLeaseFor(moment);
        page->playLiveChannel(rig.live(first));
        QVERIFY(reach(moment, page->playback(), [page] { return page->errorText(); }));
        QTest::qWait(pauseMs);

        const Channel second = rig.live(9);
        rig.holdNextLease(600ms);
        page->playLiveChannel(second);
        QCOMPARE(page->zapBanner()->nameText(), second.name);
        QVERIFY(page->pictureCovered());
        Q_EMIT engine->playbackRestarted();
        QVERIFY(page->pictureCovered());

        QVERIFY(coverLiftsOnItsPicture(page, second));
        QCOMPARE(page->channel().id, second.id);
        QVERIFY(settles(Moment::playing, rig, page->playback(), [page] { return page->errorText(); }, second));
    }
};

VELMORA_TEST_MAIN(TestPlayerZaps)
#include "tst_player_zaps.moc"
