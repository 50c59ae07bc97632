// Picture-in-picture from the full player, with the host's own controller (headless) in the process and a
// panel that counts the connections open to the stream: one viewer holds one connection at every moment.
// The page's engine lets go before the host opens the stream, keeps its lease meanwhile, and plays again
// where the host stopped (a live channel at its live edge), or where it was when the host refuses or fails;
// a zap or the mini player ends picture-in-picture before the next stream opens. The time watched in the
// window counts: leaving the player, the mini player or the next item carry where the window stopped into
// the saved position, and the sleep timer closes the window and leaves the page paused there, holding no
// connection until it plays again.

#include "test_main.h"
#include "data/pip/pip_bridge.h"
#include "data/playback/playback_notifier.h"
#include "pip_controller.h"
#include "pip_window.h"
#include "shell_rig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

enum class PipEnd { exitButton, windowClosed, hostRefuses, hostCannotPlay };
enum class Leave { back, mini, nextItem };

// The film and channels 1 and 2 come at a viewer's pace, as from a panel, so every reader holds its connection
// while it plays.
void atAViewersPace(ShellRig &rig)
{
    QFile film(kFilm);
    QFile clip(kClipTs);
    if (!film.open(QIODevice::ReadOnly) || !clip.open(QIODevice::ReadOnly))
        qFatal("the test media are missing");
    const QByteArray filmBytes = film.readAll();
    rig.media.on("GET", QStringLiteral("/movie/ua/pw-ua/42.mp4"), [filmBytes](const CapturedRequest &request) {
        FakeReply reply = FakeServer::fileReply(request, filmBytes, "video/mp4");
        return reply.streamed(8 * 1024, 100ms);
    });
    const QByteArray whole = clip.readAll();
    for (const QString &channel : {QStringLiteral("1"), QStringLiteral("2")})
        rig.media.on("GET", QStringLiteral("/live/ua/pw-ua/%1.ts").arg(channel),
                     FakeReply::text(whole, 200, "video/mp2t").streamed(whole.size() / 25, 200ms, false));
}

QToolButton *pipButton(const PlayerScreen *page)
{
    return page->findChild<QToolButton *>(QStringLiteral("playerPip"));
}

// The full player playing channel, its picture-in-picture button offered; null when that does not happen.
PlayerScreen *playing(ShellRig &rig, const Channel &channel)
{
    rig.router->push(routes::play, channel);
    PlayerScreen *page = rig.fullPlayer();
    const std::shared_ptr<MediaPlayer> engine = page->playback().player();
    const bool plays =
        waitUntil([&] { return page->playback().hasShownPicture() && engine->state().position > 500ms; }, 10s);
    // Offered, also once the bars have faded.
    return plays && waitUntil([&] { return !pipButton(page)->isHidden(); }) ? page : nullptr;
}

// The button pressed, and the host's window showing the stream; false when it does not.
bool inTheHostsWindow(const PlayerScreen *page, const host::PipController &host)
{
    pipButton(page)->click();
    return waitUntil([&] { return host.isShown() && pipButton(page)->toolTip() == QStringLiteral("Exit PiP"); }, 10s);
}

std::optional<std::chrono::milliseconds> hostStoppedAt(const QSignalSpy &events)
{
    for (const QList<QVariant> &event : events) {
        const auto pip = event.first().value<PipEvent>();
        if (pip.kind == PipEventKind::didStop)
            return std::chrono::milliseconds(pip.positionMs);
    }
    return std::nullopt;
}

// The resume position stored for id, in whole seconds; none while there is none.
std::optional<qint64> savedSeconds(const ShellRig &rig, const QString &id)
{
    const AsyncValue<PlaybackPositions> positions = rig.container().read(playbackProvider);
    if (!positions.valueOrNull() || !positions.valueOrNull()->contains(id))
        return std::nullopt;
    return positions.valueOrNull()->value(id).positionSeconds;
}

// The position of the last "stop" event sent for id; none before one.
std::optional<qint64> stoppedEventAt(const ShellRig &rig, const QString &id)
{
    std::optional<qint64> at;
    for (const QJsonObject &record : rig.home.server.records(kScrobblesCollection)) {
        if (record.value("channelId").toString() == id && record.value("action").toString() == "stop")
            at = record.value("positionMs").toInteger();
    }
    return at;
}

QToolButton *controlButton(const PlayerScreen *page, const QString &name)
{
    return page->findChild<QToolButton *>(name);
}

}  // namespace

Q_DECLARE_METATYPE(PipEnd)
Q_DECLARE_METATYPE(Leave)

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

    void theWindowsTimeIsSaved_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::newRow("Back") << Leave::back;
        QTest::newRow("Mini player") << Leave::mini;
        QTest::newRow("next episode") << Leave::nextItem;
    }
    void theWindowsTimeIsSaved()
    {
        QFETCH(Leave, leave);
        ShellRig rig;
        atAViewersPace(rig);
        QWidget root;
        host::PipController host(&root, true);
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);
        const Channel film = rig.film();
        PlaybackPosition stored;
        stored.positionSeconds = 40;
        stored.durationSeconds = 120;
        stored.title = film.name;
        QVERIFY(runTask(rig.container().notifier(playbackProvider)->save(film.id, stored)).ok());
        PlayerScreen *page = playing(rig, film);
        QVERIFY(page);
        // Where the film was left last time.
        QVERIFY(waitUntil([&] { return page->playback().player()->state().position > 40s; }, 10s));
        QVERIFY(inTheHostsWindow(page, host));
        const std::chrono::milliseconds handedOver = page->playback().suspendedAt();
        // The page's engine stands still meanwhile; the window plays on.
        QTest::qWait(2500);

        switch (leave) {
        case Leave::back:
            controlButton(page, QStringLiteral("playerBack"))->click();
            QVERIFY(rig.fullPlayer() == nullptr);
            break;
        case Leave::mini:
            controlButton(page, QStringLiteral("playerMini"))->click();
            break;
        case Leave::nextItem: {
            Channel next = film;
            next.id = QStringLiteral("A:episode:43");
            page->switchChannel(next);
            break;
        }
        }
        QVERIFY(waitUntil([&] { return hostStoppedAt(hostEvents).has_value(); }, 5s));
        const std::chrono::milliseconds windowStopped = *hostStoppedAt(hostEvents);
        QVERIFY2(windowStopped > handedOver + 1500ms,
                 qPrintable(QStringLiteral("%1 after %2").arg(windowStopped.count()).arg(handedOver.count())));
        QVERIFY2(waitUntil([&] { return savedSeconds(rig, film.id) == windowStopped.count() / 1000; }, 5s),
                 qPrintable(QStringLiteral("saved %1 s, the window stopped at %2 ms").arg(savedSeconds(rig, film.id).value_or(-1)).arg(windowStopped.count())));
        QVERIFY(waitUntil([&] { return stoppedEventAt(rig, film.id).has_value(); }, 5s));
        QCOMPARE(*stoppedEventAt(rig, film.id), windowStopped.count());
        if (leave == Leave::mini) {
            // The corner goes on from there too.
            QVERIFY(waitUntil([&] { return rig.overlay->isVisible(); }, 5s));
            const std::shared_ptr<MediaPlayer> engine = rig.overlay->playback().player();
            QVERIFY(waitUntil(
                [&] {
                    const std::chrono::milliseconds at = engine->state().position;
                    return engine->state().playing && at >= windowStopped - 500ms && at < windowStopped + 3s;
                },
                10s));
        }
        if (leave == Leave::nextItem)
            QVERIFY(waitUntil([&] { return rig.fullPlayer() && rig.fullPlayer()->channel().id == "A:episode:43"; }));
    }

    void theSleepTimerClosesTheWindow_data()
    {
        QTest::addColumn<bool>("film");
        QTest::newRow("film") << true;
        QTest::newRow("live channel") << false;
    }
    void theSleepTimerClosesTheWindow()
    {
        QFETCH(bool, film);
        ShellRig rig;
        atAViewersPace(rig);
        const Channel channel = film ? rig.film() : rig.live(1);
        const QString stream = film ? QStringLiteral("/movie/ua/pw-ua/42") : QStringLiteral("/live/ua/pw-ua/1.");
        rig.media.watchConnections(stream);
        QWidget root;
        host::PipController host(&root, true);
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);
        PlayerScreen *page = playing(rig, channel);
        QVERIFY(page);
        QVERIFY(inTheHostsWindow(page, host));
        QTest::qWait(1500);

        page->setSleep(50ms);
        QVERIFY(waitUntil([&] { return hostStoppedAt(hostEvents).has_value(); }, 5s));
        QVERIFY(!host.window());
        // Paused where the window stopped, and nobody reads the stream.
        QVERIFY(waitUntil([&] { return rig.media.openConnections(stream) == 0; }, 5s));
        QTest::qWait(500);
        QCOMPARE(rig.media.openConnections(stream), 0);
        QVERIFY(page->playback().isHeldClosed());
        QVERIFY(!page->session().isPlaying());
        QCOMPARE(controlButton(page, QStringLiteral("playerPlayPause"))->toolTip(), QStringLiteral("Play"));
        QCOMPARE(controlButton(page, QStringLiteral("playerSleep"))->toolTip(), QStringLiteral("Sleep timer"));
        QCOMPARE(pipButton(page)->toolTip(), QStringLiteral("Picture-in-Picture"));
        const std::chrono::milliseconds windowStopped = *hostStoppedAt(hostEvents);
        if (film)
            QCOMPARE(page->session().position(), windowStopped);

        // Play opens it again there (a live channel at its live edge), on one connection.
        controlButton(page, QStringLiteral("playerPlayPause"))->click();
        const std::shared_ptr<MediaPlayer> engine = page->playback().player();
        QVERIFY(waitUntil(
            [&] {
                const std::chrono::milliseconds at = engine->state().position;
                return engine->state().playing && page->session().isPlaying() && at > 0ms
                       && (!film || (at >= windowStopped - 500ms && at < windowStopped + 3s));
            },
            10s));
        QVERIFY(!page->playback().isSuspended());
        QCOMPARE(rig.media.openConnections(stream), 1);
        QCOMPARE(rig.media.mostConnections(stream), 1);
    }
};

VELMORA_TEST_MAIN(TestPlayerPip)
#include "tst_player_pip.moc"
