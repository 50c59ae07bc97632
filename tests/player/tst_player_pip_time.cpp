// The time watched in picture-in-picture counts: leaving the player, the mini player or the next item carry
// where the host's window stopped into the saved position and the last watching event, also when the window
// says so only after the page has gone (and then for the profile that watched alone); leaving while the
// window opens waits for nothing. The sleep timer closes the window and leaves the page paused where it
// stopped, holding no connection until it plays again.

#include "test_main.h"
#include "data/playback/playback_notifier.h"
#include "data/profiles/profiles_notifier.h"
#include "pip_rig.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

enum class Leave { back, mini, nextItem };

// The profile that watches.
const QString kWatcher = QStringLiteral("default");

// The position of the last "stop" event sent for id; none before one.
std::optional<qint64> stoppedEventAt(const ShellRig &rig, const QString &id)
{
    std::optional<qint64> at;
    for (const QJsonObject &event : rig.eventsOf(id)) {
        if (event.value("action").toString() == "stop")
            at = event.value("positionMs").toInteger();
    }
    return at;
}

// The film playing in the full player from where it was left last time (40 s of its 120).
PlayerScreen *filmPlayingOn(ShellRig &rig)
{
    const Channel film = rig.film();
    PlaybackPosition stored;
    stored.positionSeconds = 40;
    stored.durationSeconds = 120;
    stored.title = film.name;
    if (!runTask(rig.container().notifier(playbackProvider)->save(film.id, stored)).ok())
        return nullptr;
    PlayerScreen *page = playing(rig, film);
    return page && waitUntil([&] { return page->playback().player()->state().position > 40s; }, 10s) ? page : nullptr;
}

// The resume position of id as the store holds it for profile, in whole seconds; none while there is none.
std::optional<qint64> storedSeconds(const ShellRig &rig, const QString &profile, const QString &id)
{
    const QJsonObject stored = rig.storedPositions(profile);
    if (!stored.contains(id))
        return std::nullopt;
    return PlaybackPosition::fromJson(stored.value(id).toObject()).positionSeconds;
}

}  // namespace

Q_DECLARE_METATYPE(Leave)

class TestPlayerPipTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    void cleanupTestCase() { QTest::qWait(300); }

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
        QWidget root;
        host::PipController host(&root, true);
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);
        const Channel film = rig.film();
        PlayerScreen *page = filmPlayingOn(rig);
        QVERIFY(page);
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
        const auto saved = [&] { return storedSeconds(rig, kWatcher, film.id).value_or(-1); };
        QVERIFY2(waitUntil([&] { return saved() == windowStopped.count() / 1000; }, 5s),
                 qPrintable(QStringLiteral("saved %1 s, the window stopped at %2 ms")
                                .arg(saved())
                                .arg(windowStopped.count())));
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

    // The window's answer comes after the page has gone; the profile that watched keeps the position.
    void theWindowsTimeStaysWithTheProfileThatWatched()
    {
        ShellRig rig;
        QWidget root;
        host::PipController host(&root, true);
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);
        const QString film = rig.film().id;
        PlayerScreen *page = filmPlayingOn(rig);
        QVERIFY(page);
        QVERIFY(inTheHostsWindow(page, host));
        QTest::qWait(1500);

        controlButton(page, QStringLiteral("playerBack"))->click();
        // On the same turn: the window's report can only come after it.
        QCoro::Task<> switching = rig.container().notifier(currentProfileIdProvider)->set(QStringLiteral("kids"));
        QCOMPARE(rig.container().read(currentProfileIdProvider), QStringLiteral("kids"));
        QVERIFY(runTask(std::move(switching)).ok());
        QVERIFY(waitUntil([&] { return hostStoppedAt(hostEvents).has_value(); }, 5s));
        QVERIFY(waitUntil([&] { return stoppedEventAt(rig, film).has_value(); }, 5s));
        QCOMPARE(*stoppedEventAt(rig, film), hostStoppedAt(hostEvents)->count());
        QTest::qWait(300);
        QVERIFY(storedSeconds(rig, kWatcher, film) >= 40);
        QCOMPARE(storedSeconds(rig, QStringLiteral("kids"), film), std::nullopt);
    }

    // Leaving while the window opens: it never shows, nothing waits for it, and the page's place is saved.
    void leavingWhileTheWindowOpens()
    {
        ShellRig rig;
        atAViewersPace(rig);
        const QString stream = QStringLiteral("/movie/ua/pw-ua/42");
        QWidget root;
        host::PipController host(&root, true);
        const QString film = rig.film().id;
        PlayerScreen *page = filmPlayingOn(rig);
        QVERIFY(page);
        rig.media.watchConnections(stream);
        pipButton(page)->click();
        QVERIFY(waitUntil([&] { return host.window() && !host.isShown(); }, 5s));
        const std::chrono::milliseconds handedOver = page->playback().suspendedAt();

        controlButton(page, QStringLiteral("playerBack"))->click();
        QVERIFY(waitUntil([&] { return stoppedEventAt(rig, film).has_value(); }, 5s));
        QCOMPARE(*stoppedEventAt(rig, film), handedOver.count());
        QVERIFY(waitUntil([&] { return storedSeconds(rig, kWatcher, film) == handedOver.count() / 1000; }, 5s));
        QVERIFY(waitUntil([&] { return !host.window() && rig.media.openConnections(stream) == 0; }, 5s));
        QTest::qWait(600);
        QVERIFY(!host.isShown());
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

VELMORA_TEST_MAIN(TestPlayerPipTime)
#include "tst_player_pip_time.moc"
