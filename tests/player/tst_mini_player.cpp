// The floating mini player on real clips over loopback, with the real broker on a fake account server:
// its own "mini" lease, the last channel asked for winning over a late lease, closing, the footer for a
// live channel and a film, the capacity snack bar, the window's place in its area, the hand-over to and
// from the full player on a one-connection pool, and a gate taking the window while it plays.

#include "test_main.h"
#include "data/player/tracked_players.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "shell_rig.h"
#include "ui/shell/velmora_app.h"

#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

class TestMiniPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A cloud pull the last test left in flight ends once its server is gone; its coroutine finishes here.
    void cleanupTestCase() { QTest::qWait(300); }

    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }

    void lastRequestedChannelWinsAndCloseLetsGo()
    {
        ShellRig rig;
        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 400ms);
        QVERIFY(rig.overlay->isHidden());
        rig.showMini(rig.live(1));
        QVERIFY(rig.overlay->isVisible());
        const std::shared_ptr<MediaPlayer> player = rig.overlay->player();
        QVERIFY(player);
        rig.showMini(rig.live(2));  // before A's lease came
        QCOMPARE(rig.overlay->titleText(), rig.live(2).name);
        QVERIFY(waitUntil([&] { return rig.overlay->lease().has_value(); }));
        QVERIFY(rig.overlay->lease()->url.contains(QStringLiteral("/2.ts")));
        QVERIFY(waitUntil([&] { return rig.home.leases().size() == 1; }));
        QCOMPARE(rig.overlay->player(), player);  // one player for every channel
        QVERIFY(waitUntil([&] { return player->state().playing; }));
        QCOMPARE(rig.container().read(trackedPlayersProvider)->isTracked(player), true);
        // Live by its kind, whatever length the stream reports.
        QVERIFY(rig.overlay->showsLiveBadge());
        QVERIFY(rig.overlay->positionText().isEmpty());

        rig.overlay->closeButton()->click();
        QVERIFY(!rig.container().read(miniPlayerProvider).has_value());
        QVERIFY(rig.overlay->isHidden());
        QVERIFY(!rig.overlay->player());
        QVERIFY(!rig.container().read(trackedPlayersProvider)->isTracked(player));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
    }

    // Another profile must not inherit the stream the last one left playing in the corner.
    void switchingProfileClosesIt()
    {
        ShellRig rig;
        rig.showMini(rig.live(1));
        const std::shared_ptr<MediaPlayer> player = rig.overlay->player();
        QVERIFY(player);
        QVERIFY(waitUntil([&] { return rig.home.leases().size() == 1; }));

        QVERIFY(runTask(rig.container().notifier(currentProfileIdProvider)->set(QStringLiteral("p_kid"))).ok());
        QVERIFY(waitUntil([&] { return rig.overlay->isHidden(); }));
        QVERIFY(!rig.container().read(miniPlayerProvider).has_value());
        QVERIFY(!rig.container().read(trackedPlayersProvider)->isTracked(player));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));

        // The new profile opens its own as before.
        rig.showMini(rig.live(2));
        QVERIFY(rig.overlay->isVisible());
        QVERIFY(waitUntil([&] { return rig.overlay->lease().has_value(); }));
    }

    void filmShowsPositionAndDuration()
    {
        ShellRig rig;
        rig.showMini(rig.film());
        QVERIFY(waitUntil([&] { return rig.overlay->durationText() == QStringLiteral("02:00"); }, 8s));
        QVERIFY(!rig.overlay->showsLiveBadge());
        QCOMPARE(rig.overlay->durationText(), QStringLiteral("02:00"));
        QVERIFY(rig.overlay->positionText().startsWith(QStringLiteral("00:")));
        rig.clearMini();
    }

    void capacityOffersManage()
    {
        ShellRig rig(1);
        const QString pool = rig.media.url().toLower();
        rig.home.seedLease(pool, pool + QStringLiteral("|ua"));
        rig.showMini(rig.live(1));
        QVERIFY(waitUntil([&] { return rig.snacks->isShowing(); }));
        QCOMPARE(rig.snacks->actionLabel(), QStringLiteral("Manage"));
        QVERIFY(!rig.snacks->message().contains(QStringLiteral("pw-ua")));
        QVERIFY(!rig.overlay->lease());
        QVERIFY(rig.overlay->isVisible());
        rig.clearMini();
    }

    void windowPlacementClampsIntoItsArea()
    {
        ShellRig rig;
        rig.showMini(rig.live(1));
        QCOMPARE(rig.overlay->pos(), QPoint(904, 532));
        rig.overlay->dragBy(QPoint(400, 0));  // past the right edge
        QCOMPARE(rig.overlay->pos(), QPoint(904, 532));
        rig.overlay->dragBy(QPoint(-300, -200));
        QCOMPARE(rig.overlay->pos(), QPoint(604, 332));
        // The main window shrinks: the window and its close button stay inside.
        rig.area->resize(640, 400);
        QTRY_COMPARE(rig.overlay->pos(), QPoint(264, 132));
        rig.area->resize(300, 200);
        QTRY_COMPARE(rig.overlay->pos(), QPoint(16, 16));
        rig.overlay->dragBy(QPoint(50, 50));
        QCOMPARE(rig.overlay->pos(), QPoint(16, 16));
        rig.clearMini();
    }

    // Each way the engine and its lease move over: one connection serves both, and the picture goes on.
    void handOverMovesTheStreamBothWays()
    {
        ShellRig rig(1);
        rig.router->push(routes::play, rig.live(1));
        PlayerScreen *full = rig.fullPlayer();
        QVERIFY(full);
        const std::shared_ptr<MediaPlayer> engine = full->playback().player();
        QVERIFY(waitUntil([&] { return full->playback().lease() && engine->state().position > 300ms; }, 8s));
        const std::optional<QString> leaseId = full->playback().lease()->id;
        const VideoRenderContext *context = engine->renderContext();
        QVERIFY(context);

        auto *mini = full->findChild<QToolButton *>(QStringLiteral("playerMini"));
        QVERIFY(mini);
        mini->click();
        QCOMPARE(rig.router->paths(), QStringList{QStringLiteral("/")});
        QVERIFY(rig.overlay->isVisible());
        QCOMPARE(rig.overlay->player(), engine);
        QVERIFY(rig.overlay->lease());
        QCOMPARE(rig.overlay->lease()->id, leaseId);
        // The engine keeps its file and its render context: nothing is opened or read again, the stream moves on.
        QCOMPARE(engine->renderContext(), context);
        const auto handedAt = engine->state().position;
        QVERIFY(handedAt > 300ms);
        QVERIFY(waitUntil([&] { return engine->state().position > handedAt + 200ms; }, 5s));
        QVERIFY(!rig.snacks->isShowing());
        QCOMPARE(rig.home.leases().size(), 1);

        rig.overlay->openButton()->click();
        QVERIFY(rig.overlay->isHidden());
        full = rig.fullPlayer();
        QVERIFY(full);
        QCOMPARE(full->playback().player(), engine);
        QVERIFY(full->playback().lease());
        QCOMPARE(full->playback().lease()->id, leaseId);
        QCOMPARE(engine->renderContext(), context);
        const auto backAt = engine->state().position;
        QVERIFY(backAt >= handedAt);
        QVERIFY(waitUntil([&] { return engine->state().position > backAt + 200ms; }, 5s));
        QVERIFY(full->errorText().isEmpty());
        QCOMPARE(rig.home.leases().size(), 1);
        QVERIFY(rig.container().read(trackedPlayersProvider)->isTracked(engine));

        QVERIFY(rig.router->pop());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        QVERIFY(!rig.container().read(trackedPlayersProvider)->isTracked(engine));
    }

    // Setting an app PIN while the mini player and a full player play: the routed pages leave the window.
    void gateTakingTheWindowStopsEveryPlayer()
    {
        ShellRig rig;
        VelmoraApp app(rig.container());
        app.resize(1280, 800);
        app.show();
        QVERIFY(waitUntil([&] { return app.router() != nullptr; }));
        rig.showMini(rig.live(1));
        app.router()->push(routes::play, rig.live(2));
        const std::shared_ptr<TrackedPlayers> players = rig.container().read(trackedPlayersProvider);
        QVERIFY(waitUntil([&] { return rig.home.leases().size() == 3; }, 8s));  // the overlay under test as well
        const qsizetype before = players->trackedCount();
        QVERIFY(before >= 2);

        QVERIFY(runTask(PinController(rig.device->prefs).set(QStringLiteral("1234"))).ok());
        rig.container().invalidate(pinControllerProvider);
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::PinLock; }));
        QVERIFY(!app.router());
        QVERIFY(!rig.container().read(miniPlayerProvider).has_value());
        QVERIFY(waitUntil([&] { return players->trackedCount() == 0; }));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        QTest::qWait(50);
        QVERIFY(app.findChildren<PlayerScreen *>().isEmpty());
        QVERIFY(app.findChildren<MiniPlayerOverlay *>().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestMiniPlayer)
#include "tst_mini_player.moc"
