// The multi-view tile on the real engine and the clips over loopback, with the real broker on a fake
// account server: the open delay, late leases, the retry schedule, capacity refusals, the sound moving
// between tiles, and a demo channel playing.

#include "test_main.h"
#include "../broker/broker_fixture.h"
#include "../player/player_fixture.h"
#include "data/player/tracked_players.h"
#include "container_builder.h"
#include "demo_server.h"
#include "source_builder.h"
#include "fake_server.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "ui/router/router.h"
#include "ui/screens/player/quad/quad_tile.h"
#include "ui/screens/player/quad/quad_tile_parts.h"
#include "ui/widgets/snack_bar_host.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Short enough for a test, in the proportions of the real 2, 5 and 8 s.
constexpr QuadTileTiming kQuick{.retryFirst = 60ms, .retryStep = 90ms, .heartbeat = 60s, .longPress = 500ms};

// Tiles in a routed page over one Xtream account "A" on the media server, whose stream 9 answers as the
// test says: the clip, a short piece of it (a live stream that stops), or 404.
struct TileRig
{
    // A test can change stream9 while a tile runs, and the change applies from the next request
    // on. That is how a stream is made to fail, play and fail again.
    enum class Stream { clip, shortPiece, missing };

    // The order of the members matters, as they are destroyed from the last to the first: the
    // tiles before the stack that is above them, and the stack before the device whose container
    // the tiles use. The servers go last.
    Household home;
    FakeServer media;
    Stream stream9 = Stream::missing;
    QByteArray clip;
    std::unique_ptr<Device> device;
    QStackedWidget stack;
    std::unique_ptr<Router> router;
    // The stack owns the host as its parent, so there is no delete for this pointer. It must stay
    // declared after stack, which its initialiser uses.
    SnackBarHost *snacks = new SnackBarHost(&stack);
    std::vector<std::unique_ptr<QuadTile>> tiles;

    // limit is how many leases the account's pool gives out, and signedIn decides whether the
    // leases go through the broker. Signed out, a tile gets a lease without asking the account
    // server.
    explicit TileRig(int limit = 5, bool signedIn = false)
    {
        QFile file(kClipTs);
        if (file.open(QIODevice::ReadOnly))
            clip = file.readAll();
        for (int id = 1; id <= 3; ++id)
            media.serveFile(QStringLiteral("/live/ua/pw-ua/%1.ts").arg(id), kClipTs, "video/mp2t");
        // The handler keeps the rig's address, so a rig must stay where it was built. It reads
        // stream9 anew for each request.
        media.on("GET", QStringLiteral("/live/ua/pw-ua/9.ts"), [this](const CapturedRequest &request) {
            switch (stream9) {
            case Stream::clip: return FakeServer::fileReply(request, clip, "video/mp2t");
            // A transport stream is made of 188-byte packets, so the piece is cut to whole ones by
            // dividing and multiplying again. A clip of 1,000,000 bytes gives 200,000, then 1063
            // packets, which is 199,844 bytes.
            case Stream::shortPiece: return FakeServer::fileReply(request, clip.left(clip.size() / 5 / 188 * 188), "video/mp2t");
            case Stream::missing: break;
            }
            return FakeReply::withStatus(404);
        });
        device = home.device({xtreamAccount(QStringLiteral("A"), media.url(), QStringLiteral("ua"), limit)}, signedIn);
        std::vector<Route> routes;
        routes.push_back({QStringLiteral("/"), [](const std::any &) { return new QWidget; }, {}});
        routes.push_back({QStringLiteral("/providers/manage"), [](const std::any &) { return new QLabel(QStringLiteral("manage")); }, {}});
        router = std::make_unique<Router>(std::move(routes), &stack);
        Router::attach(&stack, router.get());
        stack.resize(1280, 800);
        // Opens the first page before any tile is made, because tile() uses the stack's current
        // widget as the parent.
        router->go(QStringLiteral("/"));
        stack.show();
    }
    // A tile belongs to its unique_ptr and also has a Qt parent. Deleting the tiles first takes
    // them off the page, so the page can't delete them a second time.
    ~TileRig() { tiles.clear(); }

    [[nodiscard]] Channel live(qint64 streamId) const { return liveChannel(QStringLiteral("A"), streamId); }

    // The pointer returned is valid as long as the rig, which keeps the tile. The tile is shown at
    // once, so its open delay may already be running when this returns.
    QuadTile *tile(QuadTileInputs inputs, QuadTileActions actions = {}, QuadTileTiming timing = kQuick)
    {
        tiles.push_back(std::make_unique<QuadTile>(*device->container, std::move(inputs), std::move(actions), timing,
                                                   stack.currentWidget()));
        QuadTile *t = tiles.back().get();
        // Lays the tiles out in two columns of 640 by 400: the third has index 2, so it goes to x
        // 0 and y 400.
        t->setGeometry(int(tiles.size() - 1) % 2 * 640, int(tiles.size() - 1) / 2 * 400, 640, 400);
        t->show();
        return t;
    }
    // Counts what reached the media server, so a test can tell a kept connection from one that was
    // opened again.
    [[nodiscard]] qsizetype streamRequests(qint64 streamId) const
    {
        return media.count("GET", QStringLiteral("/live/ua/pw-ua/%1.ts").arg(streamId));
    }
};

// The defaults describe a tile in slot 0 that has the sound and opens without delay. Tests with
// more tiles pass their own slot and give the sound to one of them only.
QuadTileInputs liveInputs(const Channel &channel, int slot = 0, bool active = true, std::chrono::milliseconds delay = 0ms)
{
    return {.channel = channel, .slotIndex = slot, .active = active, .live = true, .large = false, .openDelay = delay};
}

}  // namespace

// Each test builds its own rig, or its own server, so leases, retries and request counts start
// from nothing. Waits on the engine and the servers poll for a state, while plain checks right
// after setInputs() show what has to change at once.
class TestQuadTile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Plays into a null audio output, so no sound device is needed. Qt Test runs this before the
    // first test, and so before any player exists.
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    // A lease release the last test left in flight ends once its server is gone.
    void cleanupTestCase() { QTest::qWait(200); }

    void playsWithSoundAndKeepsItsPlayerWhenTheSoundMoves()
    {
        TileRig rig;
        QuadTile *first = rig.tile(liveInputs(rig.live(1), 0, true));
        QuadTile *second = rig.tile(liveInputs(rig.live(2), 1, false));
        QVERIFY(waitUntil([&] { return first->player() && second->player(); }));
        // Only the tile with the sound says AUDIO, while the other one plays as LIVE. The long
        // limit leaves time for the real engine to open and decode.
        QVERIFY(waitUntil([&] { return first->healthText() == QStringLiteral("AUDIO"); }, 8s));
        QVERIFY(waitUntil([&] { return second->healthText() == QStringLiteral("LIVE"); }, 8s));
        QVERIFY(first->chrome()->isSoundOn());
        QVERIFY(!second->chrome()->isSoundOn());
        QVERIFY(!first->lease()->brokered);
        QVERIFY(!first->isLeaseHeartbeating());  // an uncoordinated lease has nothing to keep alive
        // These copies let the test compare the very same players later, and keep the first one
        // alive after its tile has given it back.
        const std::shared_ptr<MediaPlayer> firstPlayer = first->player();
        const std::shared_ptr<MediaPlayer> secondPlayer = second->player();
        const qsizetype requests = rig.streamRequests(1) + rig.streamRequests(2);

        // Inputs are replaced as a whole, so the test copies the present ones and changes a field.
        // Anything left out would count as a change too.
        QuadTileInputs a = first->inputs();
        a.active = false;
        first->setInputs(a);
        QuadTileInputs b = second->inputs();
        b.active = true;
        b.openDelay = 850ms;  // its turn moved: nothing reopens for that
        second->setInputs(b);
        // The labels change inside setInputs(), but the volume reaches the engine later and is
        // therefore waited for below.
        QCOMPARE(first->healthText(), QStringLiteral("LIVE"));
        QCOMPARE(second->healthText(), QStringLiteral("AUDIO"));
        QVERIFY(second->chrome()->isSoundOn());
        QCOMPARE(first->player(), firstPlayer);
        QCOMPARE(second->player(), secondPlayer);
        QVERIFY(waitUntil([&] { return secondPlayer->propertyText("volume").startsWith(QStringLiteral("100")); }));
        QVERIFY(waitUntil([&] { return firstPlayer->propertyText("volume").startsWith(QStringLiteral("0")); }));
        // No further request means that neither stream was opened again for the change of sound.
        QCOMPARE(rig.streamRequests(1) + rig.streamRequests(2), requests);
        QVERIFY(!second->isOpenScheduled());

        // Not live any more: the player and the lease go back at once.
        a.live = false;
        first->setInputs(a);
        QVERIFY(!first->player());
        QVERIFY(!first->lease());
        QCOMPARE(first->healthText(), QStringLiteral("QUEUED"));
        // The test still holds firstPlayer, so this shows that the tile took it off the tracked
        // list, not merely that the object is gone.
        QVERIFY(!rig.device->container->read(trackedPlayersProvider)->isTracked(firstPlayer));
    }

    void queuedDuringItsOpenDelayOpensNothing()
    {
        // Signed in, a tile that opens has to ask the account server for a lease. The count of 0
        // POSTs further down therefore proves that it never got that far.
        TileRig rig(5, true);
        QuadTile *tile = rig.tile(liveInputs(rig.live(1), 0, true, 200ms));
        QVERIFY(tile->isWaiting());
        QCOMPARE(tile->healthText(), QStringLiteral("QUEUED"));
        QVERIFY(!tile->player());
        QuadTileInputs queued = tile->inputs();
        queued.live = false;
        tile->setInputs(queued);
        QVERIFY(!tile->isOpenScheduled());
        // Waits past the 200 ms open delay, so an opening that was not really cancelled would show
        // up.
        QTest::qWait(300);
        QVERIFY(!tile->player());
        QVERIFY(!tile->video()->isVisible());
        QCOMPARE(rig.home.requestsTo("POST"), 0);
        QCOMPARE(rig.streamRequests(1), 0);

        // An empty slot offers its button, which replaces.
        int replaced = 0;
        // Without a channel the tile is an empty slot, and being live opens nothing. The index is
        // 2 and the label counts from 1, so the button says "Slot 3".
        QuadTile *empty = rig.tile({.slotIndex = 2, .live = true}, {.replace = [&] { ++replaced; }});
        QVERIFY(empty->slotButton()->isVisible());
        QCOMPARE(empty->slotButton()->text(), QStringLiteral("Slot 3"));
        QCOMPARE(empty->healthText(), QString());
        empty->slotButton()->click();
        QCOMPARE(replaced, 1);
        QVERIFY(!empty->player());
    }

    void aLeaseArrivingAfterTheTileLeftThePlayingOrderIsReleased()
    {
        TileRig rig(5, true);
        // Holds back the answer so that the tile can leave the playing order while its request is
        // still under way.
        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 300ms);
        QuadTile *tile = rig.tile(liveInputs(rig.live(1)));
        // The request must have reached the server first. Otherwise the tile might be stopped
        // before it asked, and there would be no late lease to test.
        QVERIFY(waitUntil([&] { return rig.home.requestsTo("POST") == 1; }));
        QuadTileInputs queued = tile->inputs();
        queued.live = false;
        tile->setInputs(queued);
        // The server has granted the lease by then, so the tile must give it back although it no
        // longer wants it. Both the DELETE and the empty list are checked.
        QVERIFY(waitUntil([&] { return rig.home.requestsTo("DELETE") == 1 && rig.home.leases().isEmpty(); }));
        QVERIFY(!tile->lease());
        QVERIFY(!tile->player());
        QCOMPARE(rig.streamRequests(1), 0);

        // Signed in, a played lease is brokered and kept alive.
        queued.live = true;
        tile->setInputs(queued);
        QVERIFY(waitUntil([&] { return tile->lease().has_value(); }));
        QVERIFY(tile->lease()->brokered);
        QVERIFY(tile->isLeaseHeartbeating());
    }

    void retriesAfterTwoFiveAndEightThenWaitsForRetry()
    {
        TileRig rig;
        // Long enough that a loaded machine still reads the failed state before the retry starts.
        constexpr QuadTileTiming timing{.retryFirst = 300ms, .retryStep = 300ms, .heartbeat = 60s, .longPress = 500ms};
        QuadTile *tile = rig.tile(liveInputs(rig.live(9)), {}, timing);
        // The interval stays readable after the timer ran out, until the next retry starts it again.
        int attempt = 0;
        // Each wait is the first one plus a step for every earlier retry: 300, 300 + 300 and 300 +
        // 2 * 300. The real 2, 5 and 8 s follow the same rule with a step of 3 s.
        for (const std::chrono::milliseconds expected : {300ms, 600ms, 900ms}) {
            ++attempt;
            QVERIFY(waitUntil([&] { return tile->attempts() == attempt; }));
            QCOMPARE(tile->retryInterval(), expected);
            QCOMPARE(tile->healthText(), QStringLiteral("FAILED"));
            QVERIFY(!tile->failureText().isEmpty());
        }
        // The fourth failure, after the third retry, schedules nothing.
        QVERIFY(waitUntil([&] { return !tile->isRetryScheduled() && tile->error().has_value() && !tile->isBuffering(); }));
        // By now the three automatic retries are used up, and the failed state has to stay until
        // somebody presses the button.
        QTest::qWait(300);
        QVERIFY(!tile->isRetryScheduled());
        QCOMPARE(tile->attempts(), 3);
        QCOMPARE(tile->healthText(), QStringLiteral("FAILED"));
        QVERIFY(tile->retryButton()->isVisible());
        // The stream's address has the account's password in its path, so a failure text that
        // quoted the address would show it on the tile.
        QVERIFY(!tile->failureText().contains(QStringLiteral("pw-ua")));

        tile->retryButton()->click();
        // The button sets the count back to 0 at once. The new failure then begins the schedule
        // from the start, with 300 ms again.
        QCOMPARE(tile->attempts(), 0);
        QVERIFY(waitUntil([&] { return tile->isRetryScheduled(); }));
        QCOMPARE(tile->retryInterval(), 300ms);
    }

    void twoRetriesThenALongPlayLeaveOnlyOneMore()
    {
        TileRig rig;
        QuadTile *tile = rig.tile(liveInputs(rig.live(9)));
        // Two failures are counted and the second retry is still pending, so the switch to the
        // short piece is in place when that retry asks for the stream.
        QVERIFY(waitUntil([&] { return tile->attempts() == 2 && tile->isRetryScheduled(); }));
        rig.stream9 = TileRig::Stream::shortPiece;
        QVERIFY(waitUntil([&] { return tile->healthText() == QStringLiteral("AUDIO"); }, 8s));
        // Once the piece plays, the stream is taken away again, so the retry after its end must
        // fail.
        rig.stream9 = TileRig::Stream::missing;
        // The piece ends: a live stream that stops has failed, and that takes the third retry.
        QVERIFY(waitUntil([&] { return tile->attempts() == 3; }, 8s));
        // Playing did not set the count back: it goes from 2 to 3, and the next failure schedules
        // nothing. Otherwise a stream that keeps stopping would be retried without end.
        QVERIFY(waitUntil([&] { return tile->error().has_value() && !tile->isRetryScheduled() && !tile->isBuffering(); }, 8s));
        QTest::qWait(100);
        QCOMPARE(tile->attempts(), 3);
        QVERIFY(!tile->isRetryScheduled());
        QCOMPARE(tile->healthText(), QStringLiteral("FAILED"));
    }

    void defaultScheduleStartsAtTwoSeconds()
    {
        TileRig rig;
        // Uses the default timing but only reads the interval, so the test doesn't have to wait
        // the two seconds.
        QuadTile *tile = rig.tile(liveInputs(rig.live(9)), {}, QuadTileTiming{});
        QVERIFY(waitUntil([&] { return tile->isRetryScheduled(); }));
        QCOMPARE(tile->retryInterval(), 2000ms);
    }

    void aFullPoolSaysSoAndOffersManage()
    {
        TileRig rig(1, true);
        const QString pool = rig.media.url().toLower();
        // Fills the only place of the pool before the tile asks. The seeded keys have to match the
        // tile's own pool, which is why the server's address is put in lower case first.
        rig.home.seedLease(pool, pool + QStringLiteral("|ua"));
        QuadTile *tile = rig.tile(liveInputs(rig.live(1)));
        QVERIFY(waitUntil([&] { return tile->error().has_value(); }));
        QCOMPARE(tile->healthText(), QStringLiteral("FAILED"));
        QVERIFY(!tile->failureText().isEmpty());
        QVERIFY(rig.snacks->isShowing());
        QCOMPARE(rig.snacks->message(), *tile->error());
        QCOMPARE(rig.snacks->actionLabel(), QStringLiteral("Manage"));
        // 200 ms is well past the first retry of 60 ms. A refusal for lack of room is final until
        // the user acts, unlike a stream that fails.
        QTest::qWait(200);
        QVERIFY(!tile->isRetryScheduled());
        QVERIFY(!tile->lease());
        // The action leads to a page of the rig's router, so the route set up in the constructor
        // is needed here.
        rig.snacks->triggerAction();
        QCOMPARE(rig.router->currentPath(), QStringLiteral("/providers/manage"));
    }

    void aPoolOfTwoRefusesTheThirdTile()
    {
        TileRig rig(2, true);
        QuadTile *a = rig.tile(liveInputs(rig.live(1), 0, true));
        QuadTile *b = rig.tile(liveInputs(rig.live(2), 1, false));
        // Both leases must be there before the third tile is added. Otherwise the order of arrival
        // would decide which tile is refused.
        QVERIFY(waitUntil([&] { return a->lease() && b->lease(); }));
        QuadTile *c = rig.tile(liveInputs(rig.live(3), 2, false));
        QVERIFY(waitUntil([&] { return c->error().has_value(); }));
        QCOMPARE(c->healthText(), QStringLiteral("FAILED"));
        QCOMPARE(rig.snacks->actionLabel(), QStringLiteral("Manage"));
        QVERIFY(!c->lease());
        // The refused tile left nothing behind on the server, and the two that were playing kept
        // their leases.
        QCOMPARE(rig.home.leases().size(), 2);
    }

    void gesturesRunTheirActions()
    {
        TileRig rig;
        int selected = 0, replaced = 0, opened = 0;
        // Not live, so no player or lease is involved: the gestures have to work on a queued tile
        // as well.
        QuadTile *tile = rig.tile({.channel = rig.live(1), .slotIndex = 0, .live = false},
                                  {.select = [&] { ++selected; }, .replace = [&] { ++replaced; }, .open = [&] { ++opened; }},
                                  {.longPress = 100ms});
        QVERIFY(QTest::qWaitForWindowExposed(&rig.stack));
        const QPoint middle = tile->rect().center();
        QTest::mouseClick(tile, Qt::LeftButton, {}, middle);
        QCOMPARE(selected, 1);
        QTest::mouseDClick(tile, Qt::LeftButton, {}, middle);
        QCOMPARE(opened, 1);
        // A simulated double click also contains single presses, which may count as taps, so the
        // number is read anew before the long press.
        const int taps = selected;
        QTest::mousePress(tile, Qt::LeftButton, {}, middle, 1000);
        // The action runs while the button is still held. The release that follows must not add a
        // tap.
        QVERIFY(waitUntil([&] { return replaced == 1; }));
        QTest::mouseRelease(tile, Qt::LeftButton, {}, middle);
        QCOMPARE(selected, taps);  // a long press is not a tap
        QCOMPARE(opened, 1);
    }

    // Needs no rig: the demo server plays the part of the provider, and the container gets its
    // source directly. The tile is declared after the container and the window, so it is destroyed
    // before both.
    void playsADemoChannel()
    {
        demo::DemoServer server;
        QVERIFY(server.isListening());
        ContainerBuilder setup;
        setup.withSources({sources::xtream(QStringLiteral("D"), server.url(), QStringLiteral("demo")).password(QStringLiteral("demo-pass"))});
        const std::unique_ptr<ProviderContainer> container = setup.build();
        QWidget window;
        window.resize(640, 400);
        Channel channel = liveChannel(QStringLiteral("D"), 101);
        channel.name = QStringLiteral("Demo One");
        QuadTile tile(*container, liveInputs(channel), {}, kQuick, &window);
        tile.resize(640, 400);
        window.show();
        // Reaching AUDIO takes the whole path, from the source through the lease to a decoded
        // stream, so it comes before the checks on the player and the picture.
        QVERIFY(waitUntil([&] { return tile.healthText() == QStringLiteral("AUDIO"); }, 10s));
        QVERIFY(tile.player()->state().playing);
        QVERIFY(tile.video()->isVisible());
        QCOMPARE(tile.chrome()->nameText(), QStringLiteral("Demo One"));
        // The address in the lease is put together from the source's user and password and the
        // channel's stream id, 101.
        QVERIFY(tile.lease()->url.contains(QStringLiteral("/live/demo/demo-pass/101.ts")));
    }
};

VELMORA_TEST_MAIN(TestQuadTile)
#include "tst_quad_tile.moc"
