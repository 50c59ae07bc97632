// The multi-view page on the real engine and the clips, in a routed stack: the stored budget queuing
// tiles, the keys, the sound while the full player covers it, tiles that keep their players across
// layouts, and loading layouts.

#include "test_main.h"
#include "../broker/broker_fixture.h"
#include "../player/player_fixture.h"
#include "data/player/quad_view_store.h"
#include "fake_server.h"
#include "platform/media/media_player.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/quad/quad_layout_sheets.h"
#include "ui/screens/player/quad/quad_view_chrome.h"
#include "ui/screens/player/quad/quad_view_screen.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/theme/quad_tokens.h"
#include "ui/widgets/snack_bar_host.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Everything one page test needs: clips served locally, a device signed in to that server and a
// routed stack. Member order matters, because members go in reverse order: the router goes before
// the stack that shows its pages, and the stack before the device whose container the page uses.
struct ViewRig
{
    Household home;
    FakeServer media;
    std::unique_ptr<Device> device;
    QStackedWidget stack;
    std::unique_ptr<Router> router;
    // Owned by the stack as its child, so this pointer must not be used once the stack is gone.
    SnackBarHost *snacks = new SnackBarHost(&stack);
    QList<Channel> channels;
    // Set by the "/play" route with the channel it was handed, and empty until then.
    std::optional<Channel> played;

    // Without a stored budget the preference stays unset and the page falls back to its default.
    // The budget is written here, before a page exists to read it.
    explicit ViewRig(std::optional<int> storedBudget = std::nullopt, int count = 4)
    {
        // Ids start at 1, so slot 0 normally shows "A:1" and slot 3 "A:4". The served path has to
        // match the address built from the account below, or the tiles would find no clip.
        for (int id = 1; id <= count; ++id) {
            media.serveFile(QStringLiteral("/live/ua/pw-ua/%1.ts").arg(id), kClipTs, "video/mp2t");
            Channel c = liveChannel(QStringLiteral("A"), id);
            c.name = QStringLiteral("Channel %1").arg(id);
            channels << c;
        }
        device = home.device({xtreamAccount(QStringLiteral("A"), media.url(), QStringLiteral("ua"))}, false);
        if (storedBudget)
            device->prefs->setInt(kQuadBudgetKey, *storedBudget);
        std::vector<Route> routes;
        routes.push_back({QStringLiteral("/"), [](const std::any &) { return new QLabel(QStringLiteral("home")); }, {}});
        // A push without an argument becomes empty args, which is how the empty page is reached.
        routes.push_back({QStringLiteral("/quad"),
                          [this](const std::any &argument) -> QWidget * {
                              const QuadViewArgs *args = routeArgument<QuadViewArgs>(argument);
                              return new QuadViewScreen(*device->container, args ? *args : QuadViewArgs{});
                          },
                          {}});
        // A label stands in for the full player: it opens no stream, so what the tests see of
        // players and leases is the page's own doing.
        routes.push_back({QStringLiteral("/play"),
                          [this](const std::any &argument) -> QWidget * {
                              if (const Channel *c = routeArgument<Channel>(argument))
                                  played = *c;
                              return new QLabel(QStringLiteral("player"));
                          },
                          {}});
        router = std::make_unique<Router>(std::move(routes), &stack);
        Router::attach(&stack, router.get());
        stack.resize(1280, 800);
        router->go(QStringLiteral("/"));
        stack.show();
    }

    // No args means a push with no argument at all, not a push of empty args.
    QuadViewScreen *open(std::optional<QuadViewArgs> args)
    {
        if (args)
            router->push(routes::quad, *args);
        else
            router->push(QStringLiteral("/quad"));
        return screen();
    }
    QuadViewScreen *openAll() { return open(QuadViewArgs{.channels = channels, .initialIndex = 0, .initialIds = std::nullopt}); }
    [[nodiscard]] QuadViewScreen *screen() const { return stack.findChild<QuadViewScreen *>(); }
    // The load sheet still open (a finished one waits for its deferred delete).
    [[nodiscard]] QuadLoadSheet *loadSheet() const
    {
        // A dismissed sheet and a new one can both be children of the stack for a moment, so
        // finished hosts are passed over.
        for (QuadLoadSheet *sheet : stack.findChildren<QuadLoadSheet *>())
            if (BottomSheet *host = BottomSheet::of(sheet); host && !host->isFinished())
                return sheet;
        return nullptr;
    }
};

}  // namespace

class TestQuadView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sound goes to the null output, so the tests need no audio device. It has to be set before
    // the first player is created.
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    // Keeps the event loop turning a little after the last test, so queued calls and deferred
    // deletes still run before the application goes.
    void cleanupTestCase() { QTest::qWait(200); }

    // With nothing to pick from, the page has no tile and neither adding nor opening a stream is
    // on offer.
    void withoutArgumentItIsEmpty()
    {
        ViewRig rig;
        QuadViewScreen *screen = rig.open(std::nullopt);
        QVERIFY(screen);
        QVERIFY(screen->emptyState()->isVisible());
        QVERIFY(!screen->addStreamButton()->isEnabled());
        QVERIFY(!screen->tile(0));
        QCOMPARE(screen->chrome()->audioText(), QStringLiteral("Pick a stream"));
        QVERIFY(!screen->chrome()->openButton()->isEnabled());
    }

    void tilesKeepTheirGaps_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("focus");
        QTest::newRow("grid wide") << QSize(1280, 800) << false;
        QTest::newRow("grid 16:9") << QSize(1920, 1080) << false;
        // An odd width can't be split evenly around the gap, so this is the row where a rounding
        // slip would show.
        QTest::newRow("grid narrow, odd width") << QSize(901, 900) << false;
        QTest::newRow("focus wide") << QSize(1280, 800) << true;
        QTest::newRow("focus short") << QSize(1280, 600) << true;
    }

    // The bars are drawn over the tiles; the tiles keep the gap to the page's edges and to each other.
    void tilesKeepTheirGaps()
    {
        QFETCH(QSize, window);
        QFETCH(bool, focus);
        ViewRig rig;
        QuadViewScreen *screen = rig.openAll();
        // The page is resized after opening, so this covers laying out again as well as the first
        // layout.
        rig.stack.resize(window);
        if (focus)
            screen->toggleFocusMode();
        // Lets the resize and the mode change reach the tiles before their geometry is read.
        QCoreApplication::processEvents();
        const int gap = tokens::quadGap;
        QVERIFY(screen->chrome()->topBar()->geometry().bottom() < screen->height());
        for (int slot = 0; slot < 4; ++slot) {
            const QRect tile = screen->tile(slot)->geometry();
            QVERIFY2(screen->rect().adjusted(gap, gap, -gap, -gap).contains(tile), qPrintable(QStringLiteral("slot %1").arg(slot)));
            // The tile is grown on all sides, so testing each pair once is enough. QRect edges are
            // inclusive: with a gap of 8, a tile ending at x=99 grows to 106, so a neighbour at
            // 108 (8 free pixels) or 107 passes and one at 106 fails. One pixel of rounding is
            // thus allowed.
            for (int other = slot + 1; other < 4; ++other)
                QVERIFY2(!tile.adjusted(-gap + 1, -gap + 1, gap - 1, gap - 1).intersects(screen->tile(other)->geometry()),
                         qPrintable(QStringLiteral("slots %1 and %2").arg(slot).arg(other)));
        }
        if (!focus) {
            // Centred: the margins left and right differ by at most a pixel.
            const int left = screen->tile(0)->geometry().left();
            // QRect::right() is the last pixel inside the tile, hence the -1: in a page 1280 wide,
            // a tile ending at 1271 leaves 8 pixels, the same as a left edge at 8.
            const int right = screen->width() - 1 - screen->tile(1)->geometry().right();
            QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
        }
    }

    // With two connections, slots 0 and 1 play and the other two only wait. Making a waiting tile
    // active must move a connection, not add one.
    void aStoredBudgetOfTwoQueuesTheRest()
    {
        ViewRig rig(2);
        QuadViewScreen *screen = rig.openAll();
        QCOMPARE(screen->connectionBudget(), 2);
        QCOMPARE(screen->liveSlots(), QList<int>({0, 1}));
        // The second live tile opens a little after the first, so the connections don't all start
        // at once; the active tile, checked below, has no delay.
        QCOMPARE(screen->tile(1)->inputs().openDelay, 850ms);
        QCOMPARE(screen->tile(2)->healthText(), QStringLiteral("QUEUED"));
        QCOMPARE(screen->tile(3)->healthText(), QStringLiteral("QUEUED"));
        QCOMPARE(screen->tile(3)->queuedText(), QStringLiteral("Waiting for a free connection\n2 of 2 in use"));
        QCOMPARE(screen->tile(0)->queuedText(), QString());
        // A queued tile must hold no player, as a player would take a connection beyond the
        // budget.
        QVERIFY(!screen->tile(2)->player() && !screen->tile(3)->player());
        QVERIFY(screen->chrome()->audioText().startsWith(QStringLiteral("Audio: Channel 1")));
        QVERIFY(screen->chrome()->audioText().endsWith(QStringLiteral("2/2 live")));
        // The label changes only after the stream has really started, so this needs the event loop
        // and a generous limit.
        QVERIFY(waitUntil([&] { return screen->tile(0)->healthText() == QStringLiteral("AUDIO"); }, 8s));
        QCOMPARE(*rig.device->prefs->getString(kQuadLastLayoutKey), QStringLiteral(R"(["A:1","A:2","A:3","A:4"])"));

        // Tapping a queued tile makes it active: it plays at once and slot 1 gives its player back.
        QuadTile *second = screen->tile(1);
        QTest::mouseClick(screen->tile(3), Qt::LeftButton);
        QCOMPARE(screen->activeSlot(), 3);
        // The active slot comes first, then the filled slots in order: 3, 0, 1, 2 cut to two gives
        // 3 and 0, so slot 1 is the one that loses its player.
        QCOMPARE(screen->liveSlots(), QList<int>({3, 0}));
        QCOMPARE(screen->tile(1), second);  // the same tile, now queued
        QVERIFY(!second->player());
        // The tile is live at once, but its player may arrive a little later, so this one is
        // waited for.
        QVERIFY(waitUntil([&] { return screen->tile(3)->player() != nullptr; }));
        QCOMPARE(screen->tile(3)->inputs().openDelay, 0ms);

        // B cycles 2, 4, 3 and stores it.
        QTest::keyClick(screen, Qt::Key_B);
        QCOMPARE(screen->connectionBudget(), 4);
        QTest::keyClick(screen, Qt::Key_B);
        QCOMPARE(screen->connectionBudget(), 3);
        QCOMPARE(*rig.device->prefs->getInt(kQuadBudgetKey), 3);
        QVERIFY(screen->isChromeVisible());
    }

    void keysAndAnEmptyActiveSlot()
    {
        ViewRig rig(std::nullopt, 4);
        // Blank ids keep their places, so slots 0 and 2 are empty. Slot 0 is still the active one,
        // and having nothing to play it takes no place among the live slots.
        QuadViewScreen *screen = rig.open(QuadViewArgs{.channels = rig.channels, .initialIndex = 0,
                                                       .initialIds = QStringList{"", "A:2", "", "A:4"}});
        QCOMPARE(screen->activeSlot(), 0);
        QCOMPARE(screen->chrome()->audioText(), QStringLiteral("Pick a stream"));
        QCOMPARE(screen->liveSlots(), QList<int>({1, 3}));
        QVERIFY(!screen->chrome()->openButton()->isEnabled());
        // The key must respect the same rule as the disabled button: an empty active slot opens no
        // player.
        QTest::keyClick(screen, Qt::Key_O);
        QCOMPARE(rig.router->currentPath(), QStringLiteral("/quad"));

        // The grid reads 0 1 over 2 3, so Right goes from 0 to 1 and Down from 1 to 3. Digit keys
        // count from one: 3 picks slot 2.
        QTest::keyClick(screen, Qt::Key_Right);
        QCOMPARE(screen->activeSlot(), 1);
        QTest::keyClick(screen, Qt::Key_Down);
        QCOMPARE(screen->activeSlot(), 3);
        QTest::keyClick(screen, Qt::Key_3);
        QCOMPARE(screen->activeSlot(), 2);
        QTest::keyClick(screen, Qt::Key_F);
        QVERIFY(screen->isFocusMode());
        QTest::keyClick(screen, Qt::Key_F);

        // A focused bar button keeps the arrows; Escape still leaves.
        screen->chrome()->layoutButton()->setFocus();
        // Left is spent on moving the focus along the bar. Had the page taken it too, the active
        // slot would have gone from 2 to another.
        QTest::keyClick(screen->chrome()->layoutButton(), Qt::Key_Left);
        QCOMPARE(screen->activeSlot(), 2);
        QVERIFY(screen->focusWidget() != screen->chrome()->layoutButton());
        // Sent to whichever widget has the focus now, to show that Escape gets past the bar's
        // buttons to the page.
        QTest::keyClick(screen->focusWidget(), Qt::Key_Escape);
        QCOMPARE(rig.router->currentPath(), QStringLiteral("/"));
    }

    void tilesKeepTheirPlayersAcrossLayoutsAndTheCoveredViewIsSilent()
    {
        ViewRig rig;
        QuadViewScreen *screen = rig.openAll();
        // Slot 3 is the last in the playing order, so its player shows that the staggered openings
        // are through.
        QVERIFY(waitUntil([&] { return screen->tile(3)->player() && screen->tile(0)->lease(); }, 8s));
        // Holding the players keeps them alive, so a new player can't reuse an old one's address
        // and pass for it in the comparisons below.
        std::array<std::shared_ptr<MediaPlayer>, 4> players;
        for (int slot = 0; slot < 4; ++slot)
            players[size_t(slot)] = screen->tile(slot)->player();
        screen->toggleFocusMode();
        // In focus mode the active tile is the large one, so this moves and resizes tiles while
        // they play.
        screen->selectSlot(2);
        QVERIFY(screen->tile(2)->inputs().large);
        for (int slot = 0; slot < 4; ++slot)
            QCOMPARE(screen->tile(slot)->player(), players[size_t(slot)]);

        screen->openActiveFullPlayer();
        QCOMPARE(rig.router->currentPath(), QStringLiteral("/play"));
        QCOMPARE(rig.played->id, QStringLiteral("A:3"));
        QVERIFY(!screen->tile(2)->player());  // its connection went to the full player
        QVERIFY(!screen->tile(2)->lease());
        // The other tiles go on playing under the full player. Being inactive is what silences
        // them.
        for (int slot : {0, 1, 3}) {
            QVERIFY(!screen->tile(slot)->inputs().active);
            QCOMPARE(screen->tile(slot)->player(), players[size_t(slot)]);
        }
        // The page stayed in the stack while covered, so the same pointer is good after the pop,
        // and the slot chosen before is active again.
        rig.router->pop();
        QCOMPARE(rig.router->currentPath(), QStringLiteral("/quad"));
        QVERIFY(screen->tile(2)->inputs().active);
        // Slot 2 gave its player away, so it has to open the stream anew before it can be heard.
        QVERIFY(waitUntil([&] { return screen->tile(2)->healthText() == QStringLiteral("AUDIO"); }, 8s));
    }

    void loadingLayouts()
    {
        ViewRig rig;
        QuadViewScreen *screen = rig.open(QuadViewArgs{.channels = rig.channels, .initialIndex = 0,
                                                       .initialIds = QStringList{"A:1", "", "", ""}});
        // The first opening has written the last layout already.
        screen->loadLayoutSheet();
        auto *sheet = rig.loadSheet();
        QVERIFY(sheet);
        // The title counts as row 0 and the last layout as row 1, so presets start at row 2.
        QCOMPARE(sheet->rowTexts(), QStringList({"Load quad layout", "Last layout"}));
        BottomSheet::of(sheet)->dismiss();
        // Lets the dismissed sheet finish, so the next lookup finds the new sheet.
        QTest::qWait(20);

        // "Mine" has one id that isn't among the channels, and "Gone" has none that is.
        rig.device->prefs->setString(kQuadPresetsKey, QStringLiteral(R"([{"name":"Mine","ids":["zz","A:3"]},)"
                                                                     R"({"name":"Gone","ids":["x","y"]}])"));
        screen->loadLayoutSheet();
        sheet = rig.loadSheet();
        // The count is of saved ids, including "zz", not of those that can be shown.
        QCOMPARE(sheet->rowTexts().value(2), QStringLiteral("Mine\n2 streams"));
        // Two lines, in a row with room for both.
        QVERIFY(sheet->list()->item(2)->sizeHint().height()
                >= sheet->list()->item(1)->sizeHint().height() + sheet->list()->fontMetrics().lineSpacing());
        // The signal is raised directly, so the test doesn't depend on where the row is drawn.
        Q_EMIT sheet->list()->itemClicked(sheet->list()->item(2));
        // An unknown id leaves its place blank instead of moving the others up: "zz", "A:3"
        // becomes "", "A:3" and two blanks. The active slot then moves to 1, the one slot with a
        // stream. The load takes effect after the sheet closes, hence the retrying compare.
        QTRY_COMPARE(quadSlotIds(screen->slotChannels()), QStringList({"", "A:3", "", ""}));
        QCOMPARE(screen->activeSlot(), 1);
        // What is stored is the layout as shown, so the unknown id is not carried along.
        QCOMPARE(*rig.device->prefs->getString(kQuadLastLayoutKey), QStringLiteral(R"(["","A:3","",""])"));

        screen->loadLayoutSheet();
        sheet = rig.loadSheet();
        QVERIFY(sheet);
        // Row 3 is "Gone". When no id resolves, the current tiles stay as they were and a message
        // says why.
        Q_EMIT sheet->list()->itemClicked(sheet->list()->item(3));
        QTRY_COMPARE(rig.snacks->message(), QStringLiteral("None of those channels are in this list."));
        QCOMPARE(quadSlotIds(screen->slotChannels()), QStringList({"", "A:3", "", ""}));
    }
};

VELMORA_TEST_MAIN(TestQuadView)
#include "tst_quad_view.moc"
