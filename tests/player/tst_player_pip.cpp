// Picture-in-picture from the full player, with the host's own controller (headless) in the process and a
// panel that counts the connections open to the stream: one viewer holds one connection at every moment.
// The page's engine lets go before the host opens the stream, keeps its lease meanwhile, and plays again
// where the host stopped (a live channel at its live edge), or where it was when the host refuses or fails;
// a zap or the mini player ends picture-in-picture before the next stream opens.

#include "test_main.h"
#include "pip_rig.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

enum class PipEnd { exitButton, windowClosed, hostRefuses, hostCannotPlay };

}  // namespace

Q_DECLARE_METATYPE(PipEnd)

class TestPlayerPip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    void cleanupTestCase() { QTest::qWait(300); }

    void oneViewerOneConnection_data()
    {
        QTest::addColumn<bool>("film");
        QTest::addColumn<PipEnd>("end");
        QTest::newRow("film, Exit PiP") << true << PipEnd::exitButton;
        QTest::newRow("live channel, window closed") << false << PipEnd::windowClosed;
        QTest::newRow("film, the host refuses") << true << PipEnd::hostRefuses;
        QTest::newRow("live channel, the host cannot play it") << false << PipEnd::hostCannotPlay;
    }
    void oneViewerOneConnection()
    {
        QFETCH(bool, film);
        QFETCH(PipEnd, end);
        ShellRig rig;
        atAViewersPace(rig);
        Channel channel = film ? rig.film() : rig.live(1);
        // The host opens the channel's own address, the page its lease's.
        if (end == PipEnd::hostCannotPlay)
            channel.url = rig.media.url(QStringLiteral("/live/ua/pw-ua/gone.ts"));
        const QString stream = film ? QStringLiteral("/movie/ua/pw-ua/42") : QStringLiteral("/live/ua/pw-ua/1.");
        rig.media.watchConnections(stream);
        auto root = std::make_unique<QWidget>();
        host::PipController host(root.get(), true);
        if (end == PipEnd::hostRefuses)
            root.reset();
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);

        PlayerScreen *page = playing(rig, channel);
        QVERIFY(page);
        PlaybackSession &playback = page->playback();
        const std::shared_ptr<MediaPlayer> engine = playback.player();
        const bool hostPlays = end == PipEnd::exitButton || end == PipEnd::windowClosed;
        std::chrono::milliseconds from = engine->state().position;
        if (hostPlays) {
            QVERIFY(inTheHostsWindow(page, host));
            // The host reads the stream alone; the page keeps its engine, its lease and its place.
            QTest::qWait(300);
            QCOMPARE(rig.media.openConnections(stream), 1);
            QCOMPARE(rig.media.mostConnections(stream), 1);
            QVERIFY(playback.isSuspended());
            QCOMPARE(engine->propertyText("idle-active"), QStringLiteral("yes"));
            QCOMPARE(playback.player(), engine);
            QVERIFY(playback.lease());
            QCOMPARE(rig.home.leases().size(), 1);
            if (end == PipEnd::exitButton)
                pipButton(page)->click();
            else
                host.window()->close();
            QVERIFY(waitUntil([&] { return hostStoppedAt(hostEvents).has_value(); }, 5s));
            from = *hostStoppedAt(hostEvents);
        } else {
            pipButton(page)->click();
            QVERIFY(waitUntil([&] { return rig.snacks->isShowing(); }, 10s));
            from = std::max(from, playback.suspendedAt());
        }
        QVERIFY(!playback.isSuspended());

        // The page plays again: an item with an end where the host stopped (or where it stood when the host
        // refused), a live channel at its live edge, which is where the new connection begins.
        QVERIFY(waitUntil([&] { return engine->state().playing && engine->state().position > 0ms; }, 10s));
        const std::chrono::milliseconds resumed = engine->state().position;
        const QString positions = QStringLiteral("%1 from %2").arg(resumed.count()).arg(from.count());
        if (film)
            QVERIFY2(resumed >= from - 500ms && resumed < from + 2500ms, qPrintable(positions));
        else
            QVERIFY2(resumed < from, qPrintable(positions));
        QVERIFY(waitUntil([&] { return engine->state().position > resumed + 300ms; }, 10s));
        QVERIFY(page->errorText().isEmpty());
        QCOMPARE(pipButton(page)->toolTip(), QStringLiteral("Picture-in-Picture"));
        if (end == PipEnd::hostRefuses)
            QCOMPARE(rig.snacks->message(), QStringLiteral("PiP failed: no root view"));
        if (end == PipEnd::hostCannotPlay)
            QVERIFY(rig.snacks->message().startsWith(QStringLiteral("PiP failed: ")));
        QCOMPARE(rig.media.openConnections(stream), 1);
        QCOMPARE(rig.media.mostConnections(stream), 1);
        QCOMPARE(rig.home.leases().size(), 1);
    }

    void leavingTheStreamEndsPictureInPictureFirst_data()
    {
        QTest::addColumn<bool>("zap");
        QTest::newRow("zap") << true;
        QTest::newRow("Mini player") << false;
    }
    void leavingTheStreamEndsPictureInPictureFirst()
    {
        QFETCH(bool, zap);
        ShellRig rig;
        atAViewersPace(rig);
        const QString streams = QStringLiteral("/live/ua/pw-ua/");
        rig.media.watchConnections(streams);
        QWidget root;
        host::PipController host(&root, true);
        PlayerScreen *page = playing(rig, rig.live(1));
        QVERIFY(page);
        QVERIFY(inTheHostsWindow(page, host));

        if (zap) {
            page->playLiveChannel(rig.live(2));
            QVERIFY(waitUntil([&] { return page->channel().id == rig.live(2).id; }, 5s));
            QVERIFY(!host.window());
            QVERIFY(settles(Moment::playing, rig, page->playback(), [page] { return page->errorText(); }, rig.live(2)));
        } else {
            page->findChild<QToolButton *>(QStringLiteral("playerMini"))->click();
            QVERIFY(waitUntil([&] { return rig.overlay->isVisible(); }, 5s));
            QVERIFY(!host.window());
            QVERIFY(settles(Moment::playing, rig, rig.overlay->playback(), [&] { return rig.overlay->failureText(); },
                            rig.live(1)));
        }
        QCOMPARE(rig.media.mostConnections(streams), 1);
    }
};

VELMORA_TEST_MAIN(TestPlayerPip)
#include "tst_player_pip.moc"
