/*
 * Runs the home screen inside a real router and page stack and checks what the user would see as
 * sources are added, fail, are switched or removed. Most tests build a HomeFixture, fill its
 * lineUps for the sources that should load, call start() to open the page and then add() for each
 * source; one test builds the sidebar alone. Sources, favorites and recents go in through the
 * container's notifiers, and the screen picks the changes up from there. That happens through the
 * event loop, so checks that depend on it poll with QTRY macros, while plain QCOMPARE is kept for
 * what must hold at once.
 */
#include "test_main.h"
#include "container_builder.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/live/channel_loader.h"
#include "data/player/mini_player_notifier.h"
#include "data/player/quad_view_args.h"
#include "data/sources/providers_notifier.h"
#include "platform/errors.h"
#include "platform/images/image_loader.h"
#include "platform/services.h"
#include "platform/state/state.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/router/router.h"
#include "ui/screens/live/category_tile_delegate.h"
#include "ui/screens/live/channel_panel.h"
#include "ui/screens/live/home_banners.h"
#include "ui/screens/live/home_cards.h"
#include "ui/screens/live/home_navigation.h"
#include "ui/screens/live/home_screen.h"
#include "ui/screens/live/home_sidebar.h"
#include "ui/screens/live/live_channel_list.h"
#include "ui/screens/player/quad/quad_channel_picker.h"
#include "ui/screens/player/quad/quad_slot_selector.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar_host.h"

#include <QCoroTimer>
#include <QHelpEvent>
#include <QToolTip>
#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// The id is also the key into HomeFixture::lineUps and the tail of the name, so m3u("b") is shown
// as "Playlist b". The address is never fetched, because the fixture replaces the channel loader.
IptvProvider m3u(const QString &id)
{
    IptvProvider p;
    p.id = id;
    p.name = QStringLiteral("Playlist ") + id;
    p.kind = ProviderKind::m3u;
    p.m3uUrl = QStringLiteral("http://127.0.0.1:1/") + id + QStringLiteral(".m3u");
    return p;
}

// Ids are "source:index", so the second row of source "a" is "a:1". Even indexes go to News and
// odd ones to Sports: a count of 10 gives five of each, which the search test relies on.
QList<Channel> channels(const QString &source, int count)
{
    QList<Channel> list;
    for (int i = 0; i < count; ++i) {
        Channel c;
        c.id = source + QStringLiteral(":%1").arg(i);
        c.providerId = source;
        c.name = QStringLiteral("Channel %1").arg(i);
        c.url = QStringLiteral("http://127.0.0.1:1/%1.ts").arg(i);
        c.group = i % 2 ? QStringLiteral("Sports") : QStringLiteral("News");
        list << c;
    }
    return list;
}

// The home in a routed stack over memory stores; the line-ups come from the table below, failing for
// a source whose table entry is missing.
struct HomeFixture
{
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    // Read at each load, not when start() runs, so a test can add an entry later and retry. A
    // missing key makes the load fail; a key with an empty list would load as an empty line-up.
    QHash<QString, QList<Channel>> lineUps;
    // Held back before each load answers. Zero skips the wait.
    std::chrono::milliseconds channelDelay{0};
    // Declared before the stack on purpose: members are destroyed in reverse order, so the router
    // goes first, then the stack with its pages, and the container they refer to goes last.
    std::unique_ptr<ProviderContainer> container;
    QStackedWidget stack;
    std::unique_ptr<Router> router;
    // Filled by the "/play" page builder, so it stays empty until a channel is opened.
    std::optional<Channel> played;
    // Filled by the "/quad" page builder with what the picker handed over.
    std::optional<QuadViewArgs> quad;

    // Call once per fixture, before add(), home() or panel(). The container has to be built before
    // go("/"), because the home page's builder dereferences it. The lambdas keep the fixture's
    // address, so the fixture must stay where it is for as long as the container and router live.
    void start()
    {
        auto *self = this;
        container = ContainerBuilder()
                        .withPrefs(prefs)
                        .with(imageLoaderProvider.overrideWithValue(nullptr))
                        .with(channelsProvider.overrideWith([self](Ref, IptvProviderPtr source) -> QCoro::Task<LineUp> {
                            const QString id = source->id;
                            // The wait comes before the lookup, so an entry added to lineUps
                            // during the delay is still found.
                            if (self->channelDelay.count() > 0)
                                co_await QCoro::sleepFor(self->channelDelay);
                            if (!self->lineUps.contains(id))
                                throw ProgrammingError(
                                    QStringLiteral("Playlist failed: http://127.0.0.1:1/live/alice/s3cret/1.ts"));
                            co_return self->lineUps.value(id);
                        }))
                        .build();
        // The page builders run when a path is opened, not here. The two player pages are plain
        // labels: the tests need only the path and the argument that came with it.
        std::vector<Route> routes;
        routes.push_back({QStringLiteral("/"), [self](const std::any &) { return new HomeScreen(*self->container); }, {}});
        routes.push_back({QStringLiteral("/play"),
                          [self](const std::any &argument) -> QWidget * {
                              if (const Channel *c = routeArgument<Channel>(argument))
                                  self->played = *c;
                              return new QLabel(QStringLiteral("player"));
                          },
                          {}});
        routes.push_back({QStringLiteral("/quad"),
                          [self](const std::any &argument) -> QWidget * {
                              if (const QuadViewArgs *args = routeArgument<QuadViewArgs>(argument))
                                  self->quad = *args;
                              return new QLabel(QStringLiteral("quad"));
                          },
                          {}});
        router = std::make_unique<Router>(std::move(routes), &stack);
        Router::attach(&stack, router.get());
        // 1280 is on the wide side of the layout switch, which lies between 899 and 900, so tests
        // that do not resize see the sidebar layout.
        stack.resize(1280, 800);
        router->go(QStringLiteral("/"));
        stack.show();
    }
    // Waits until the notifier has finished adding. QVERIFY2 returns only from this helper, so
    // after a failed add the calling test still runs on, with the failure recorded.
    void add(const IptvProvider &p)
    {
        const auto done = runTask(container->notifier(providersProvider)->add(p));
        QVERIFY2(done.ok(), qPrintable(done.message()));
    }
    // Looked up anew on each call, so no test holds a pointer to a page that has been replaced. It
    // is null before start() has opened the page.
    HomeScreen *home() const { return stack.findChild<HomeScreen *>(); }
    ChannelPanel *panel() const { return home()->panel(); }
};

// The dialog is a window of its own, not a child of the stack, so it is searched among the
// top-level widgets until one shows or the wait times out. Hidden dialogs are skipped: one that
// was cancelled a moment ago may still exist and must not be taken for the new one. Returns null
// on a timeout, so callers check before use.
ConfirmDialog *openConfirm()
{
    ConfirmDialog *found = nullptr;
    (void)QTest::qWaitFor([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<ConfirmDialog *>(w); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

}  // namespace

class TestHomeScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Goes through the bodies in the order a new user could meet them: no source at all, a source
    // without live TV, then a playlist that loads and fails.
    void bodyStates()
    {
        HomeFixture f;
        // Keeps the loading body up long enough to be seen. With an instant answer it could come
        // and go between two polls of the check below.
        f.channelDelay = 100ms;
        f.start();
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::onboarding);

        IptvProvider emby = m3u("e");
        // Only the kind matters here: it makes the source one whose live TV depends on the
        // account, so the page shows a message instead of channels.
        emby.kind = ProviderKind::emby;
        f.add(emby);
        QTRY_COMPARE(f.home()->messageText(), QStringLiteral("Live TV is not enabled for this account."));
        QVERIFY(f.home()->rail()->entry("movies")->isEnabled());  // the library flag
        // No source to search in: a snack bar, and nothing opens.
        SnackBarHost snacks(&f.stack);
        // One pixel below the wide layout, because the search entry clicked next is in the bottom
        // bar, which the wide layout hides.
        f.stack.resize(899, 700);
        QTRY_VERIFY(!f.home()->bottomNav()->isHidden());
        f.home()->bottomNav()->entry("search")->click();
        QCOMPARE(snacks.message(), QStringLiteral("Pick a provider first."));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));

        f.add(m3u("broken"));  // no line-up in the table: it fails
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::loading);
        QTRY_VERIFY(f.panel()->failureText().startsWith(QStringLiteral("Failed to load channels:\n")));
        // The loader's error carries an address with a user name and a password in its path. The
        // panel may show the failure but neither of those two parts.
        QVERIFY2(!f.panel()->failureText().contains("s3cret"), qPrintable(f.panel()->failureText()));
        QVERIFY(!f.panel()->failureText().contains("alice"));
    }

    // Source "a" loads and "broken" does not, so the test can move from a working source to a
    // failing one, repair it and go back.
    void aFailingSourceKeepsTheWayToMendIt()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 3);
        f.start();
        f.add(m3u("a"));
        f.add(m3u("broken"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        // The picker lists the sources in the order they were added, so entry 1 is "broken" and
        // entry 0 is "a".
        f.home()->chooseProvider(f.home()->sidebar()->sourcePicker()->itemData(1).value<IptvProviderPtr>());
        QTRY_VERIFY(!f.panel()->failureText().isEmpty());

        // The failure takes only the channel area: the picker, "Remove", "Retry" and the menu stay.
        QCOMPARE(f.home()->body(), HomeScreen::Body::content);
        QVERIFY(f.home()->sidebar()->showsSourceSection());
        QVERIFY(f.home()->sidebar()->sourcePicker()->isEnabled());
        QVERIFY(!f.home()->sidebar()->removeButton()->isHidden());
        QVERIFY(!f.panel()->retryButton()->isHidden());
        QVERIFY(f.panel()->retryButton()->isEnabled());
        QStringList menu;
        for (const MenuEntry &entry : f.home()->moreMenu())
            menu << entry.value;
        QVERIFY(menu.contains("manage"));
        // The fixture has no page for this path, so only the path is checked. The pop brings the
        // home page back for the retry below.
        f.home()->chooseMenuEntry("manage");
        QCOMPARE(f.router->currentPath(), QStringLiteral("/providers/manage"));
        f.router->pop();

        // The panel comes back once the playlist answers again.
        f.lineUps["broken"] = channels("broken", 5);
        // The loader looks the source up again on a retry and now finds the five channels added
        // above.
        f.panel()->retryButton()->click();
        QTRY_COMPARE(f.panel()->shownCount(), 5);
        QVERIFY(f.panel()->failureText().isEmpty());

        f.home()->chooseProvider(f.home()->sidebar()->sourcePicker()->itemData(0).value<IptvProviderPtr>());
        QTRY_COMPARE(f.panel()->shownCount(), 3);
    }

    // Asks twice for the same removal: cancelling must leave both sources, confirming must leave
    // one.
    void removingASourceAsksFirst()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 3);
        f.start();
        f.add(m3u("a"));
        f.add(m3u("b"));  // failing: its removal is what the user came for
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        f.home()->chooseProvider(f.home()->sidebar()->sourcePicker()->itemData(1).value<IptvProviderPtr>());
        QTRY_VERIFY(!f.panel()->failureText().isEmpty());

        f.home()->sidebar()->removeButton()->click();
        ConfirmDialog *dialog = openConfirm();
        QVERIFY(dialog);
        // The question has to name the source it is about to remove, so that picking the wrong one
        // is noticed.
        QVERIFY2(dialog->findChild<QLabel *>("dialogMessage")->text().contains("\"Playlist b\""),
                 qPrintable(dialog->findChild<QLabel *>("dialogMessage")->text()));
        dialog->cancelButton()->click();
        // A removal would run through the event loop, so counting at once would pass even if
        // Cancel removed the source. The pause gives a wrong removal time to show.
        QTest::qWait(50);
        QCOMPARE(runTask(f.container->readAsync(providersProvider)).value().size(), 2);

        f.home()->sidebar()->removeButton()->click();
        dialog = openConfirm();
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        QTRY_COMPARE(runTask(f.container->readAsync(providersProvider)).value().size(), 1);
        // The removed source was the selected one, so the selection has to fall to the one that is
        // left.
        QTRY_COMPARE(f.home()->selectedProvider()->id, QStringLiteral("a"));
    }

    void tapPlaysAndLongPressOpensTheMiniPlayer()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 30);
        f.start();
        f.add(m3u("a"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        QCOMPARE(f.panel()->shownCount(), 30);
        LiveChannelList *list = f.panel()->list();
        // Row rectangles are used as click targets below, and they are reliable only once the
        // window is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&f.stack));

        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second.center());
        // Held 100 ms past the platform's press-and-hold interval. qWait keeps the event loop
        // running, so a timer that detects the hold can fire before the release.
        QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second.center());
        // Row 1 was held, so the mini player must have "a:1". The later click on row 0 has to open
        // "a:0" instead, which shows that the two gestures do not mix up their rows.
        const auto mini = f.container->read(miniPlayerProvider);
        QVERIFY(mini.has_value());
        QCOMPARE(mini->id, QStringLiteral("a:1"));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));  // a long press opens nothing else

        const QRect first = list->visualRect(list->model()->index(0, 0));
        // QTest's own clock does not see the wait: a delay keeps this press from counting as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center(), 1000);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/play"));
        QCOMPARE(f.played->id, QStringLiteral("a:0"));
    }

    // The star says what a click on it does; the rest of the row keeps the guide's tip.
    void theStarHasATipOfItsOwn()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 5);
        f.start();
        f.add(m3u("a"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        QVERIFY(QTest::qWaitForWindowExposed(&f.stack));
        LiveChannelList *list = f.panel()->list();
        auto *delegate = qobject_cast<ChannelRowDelegate *>(list->itemDelegate());
        QVERIFY(delegate);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        const QPoint star = delegate->starRect(row).center();
        // Sends the tooltip event by hand, so the answer does not depend on the style's hover
        // delay. Takes a point in viewport coordinates and returns an empty string when no tip
        // shows.
        const auto styleTipAt = [list](const QPoint &at) {
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(styleTipAt(star), QStringLiteral("Favorite"));
        QVERIFY(runTask(f.container->notifier(favoritesProvider)->toggle("a:0")).ok());
        // The macro calls styleTipAt again at each try, so a new event is sent each time until the
        // row has taken in the changed favorite.
        QTRY_COMPARE(styleTipAt(star), QStringLiteral("Unfavorite"));

        // This tip comes from the list itself after a delay that starts with the mouse move, so it
        // is polled for.
        QTest::mouseMove(list->viewport(), row.center());
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("No guide data"));
        // Resting on the star never brings the row's tip (the style may bring the star's own).
        const auto rowTipShows = [] { return QToolTip::isVisible() && QToolTip::text() == "No guide data"; };
        QTest::mouseMove(list->viewport(), star);
        QTRY_VERIFY(!rowTipShows());
        // Waits past the list's own delay, so a row tip wrongly scheduled by the move onto the
        // star would have shown by now.
        QTest::qWait(LiveChannelList::kTooltipDelayMs + 200);
        QVERIFY(!rowTipShows());
    }

    void aStripAppearingKeepsTheRowUnderThePointer()
    {
        HomeFixture f;
        // Sixty rows give the list enough room to scroll by the height of the strip. A short list
        // could not make up for the shift.
        f.lineUps["a"] = channels("a", 60);
        f.start();
        f.add(m3u("a"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        QVERIFY(QTest::qWaitForWindowExposed(&f.stack));
        LiveChannelList *list = f.panel()->list();
        QVERIFY(f.panel()->rows()->isHidden());
        // Row 6 is far enough down to tell a kept row from a list that simply stayed at its top.
        const QPoint pointer = list->visualRect(list->model()->index(6, 0)).center();
        QCursor::setPos(list->viewport()->mapToGlobal(pointer));
        // The list's top edge in screen coordinates, so it moves when the layout above the list
        // grows.
        const int topBefore = list->viewport()->mapToGlobal(QPoint()).y();

        QVERIFY(runTask(f.container->notifier(recentsProvider)->push("a:3")).ok());
        QTRY_VERIFY(!f.panel()->rows()->isHidden());
        QTRY_VERIFY(list->viewport()->mapToGlobal(QPoint()).y() > topBefore + 50);  // the strip pushed the list down
        // The cursor has not moved and the list has slid down, so row 6 is under it only if the
        // list scrolled by the same distance: a strip 120 pixels high needs a scroll of 120.
        QCOMPARE(list->indexAt(list->viewport()->mapFromGlobal(QCursor::pos())).row(), 6);
    }

    // A pointer that rested over the list since the page appeared is no one's: the list shows from its top.
    void aStripAppearingUnderAStillPointerLeavesTheListAtItsTop()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 60);
        f.start();
        f.add(m3u("a"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        QVERIFY(QTest::qWaitForWindowExposed(&f.stack));
        LiveChannelList *list = f.panel()->list();
        // The same place as in the previous test, but here the pointer is set before the page is
        // hidden and shown again, so it has not moved since the page appeared. That alone makes
        // the list stay at its top.
        QCursor::setPos(list->viewport()->mapToGlobal(list->visualRect(list->model()->index(6, 0)).center()));
        // The page opens again under the pointer where it is.
        f.panel()->hide();
        f.panel()->show();
        const int topBefore = list->viewport()->mapToGlobal(QPoint()).y();

        QVERIFY(runTask(f.container->notifier(recentsProvider)->push("a:3")).ok());
        QTRY_VERIFY(!f.panel()->rows()->isHidden());
        QTRY_VERIFY(list->viewport()->mapToGlobal(QPoint()).y() > topBefore + 50);
        // Checked only after the list has moved down, since before that a scroll value of 0 would
        // prove nothing.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 0);
    }

    void quadViewPicksOverTheVisibleChannels()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 10);
        f.start();
        f.add(m3u("a"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        f.panel()->quadButton()->click();
        auto *picker = f.stack.findChild<QuadChannelPickerSheet *>();
        QVERIFY(picker);
        // The first four visible channels fill the four slots, while all ten are offered to choose
        // from.
        QCOMPARE(picker->ids(), QStringList({"a:0", "a:1", "a:2", "a:3"}));
        QCOMPARE(picker->shownIds().size(), 10);
        BottomSheet::of(picker)->dismiss();
        // Lets the dismissed sheet close and be deleted. The next findChild takes the first picker
        // it finds, which must not be the old one.
        QTest::qWait(50);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));  // dismissed: nothing opens

        f.panel()->quadButton()->click();
        picker = f.stack.findChild<QuadChannelPickerSheet *>();
        QVERIFY(picker);
        picker->slots()->removeButton(1)->click();
        picker->startButton()->click();
        QTRY_COMPARE(f.router->currentPath(), QStringLiteral("/quad"));
        QVERIFY(f.quad.has_value());
        QCOMPARE(f.quad->channels.size(), 10);
        QCOMPARE(f.quad->initialIndex, 0);
        // The emptied slot stays as an empty string, so the others keep their places: removing
        // slot 1 leaves "a:2" in slot 2 and does not move it up.
        QCOMPARE(f.quad->initialIds, std::optional<QStringList>(QStringList({"a:0", "", "a:2", "a:3"})));
    }

    // A name of any length elides in its row with its count still in view, and keeps its whole text in the
    // tooltip; the list never scrolls sideways.
    void longCategoryNamesElide()
    {
        // Far longer than any row, so a layout that took its width from the text would show in the
        // checks below.
        const QString longName = QStringLiteral("Sports ") + QString(200'000, u'W');
        HomeSidebar sidebar({});
        HomePickerState state;
        // Each entry is a channel count and a group name.
        state.groups = {{12, longName}, {3, QStringLiteral("News")}};
        sidebar.setState(state);
        sidebar.resize(sidebar.width(), 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QListWidget *list = sidebar.categories();
        // Four fixed rows come before the groups, so row 4 is the first group.
        QListWidgetItem *item = list->item(4);
        QCOMPARE(item->toolTip(), longName);
        // A maximum of 0 means there is nothing to scroll to sideways.
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        QVERIFY(list->visualItemRect(item).width() <= list->viewport()->width());
        const QFontMetrics metrics = list->fontMetrics();
        // Within 200 pixels only the name is cut: the ellipsis comes before the separator and the
        // count stays whole. The short name below fits and is left as it is.
        const QString shown = CategoryTileDelegate::shownText(longName, QStringLiteral("12"), metrics, 200);
        QVERIFY2(shown.startsWith(QStringLiteral("Sports W")) && shown.endsWith(QStringLiteral("…  ·  12")),
                 qPrintable(shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= 200);
        QCOMPARE(CategoryTileDelegate::shownText(QStringLiteral("News"), QStringLiteral("3"), metrics, 200),
                 QStringLiteral("News  ·  3"));
    }

    void categoriesSearchAndRows()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 10);
        f.lineUps["b"] = channels("b", 4);
        f.start();
        f.add(m3u("a"));
        f.add(m3u("b"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        // The favorite belongs to "b" and the recent channel to "a", while "a" is the selected
        // source. The favorites are therefore empty here, and "Recently watched" is the only strip
        // title.
        QVERIFY(runTask(f.container->notifier(favoritesProvider)->toggle("b:1")).ok());
        QVERIFY(runTask(f.container->notifier(recentsProvider)->push("a:3")).ok());

        // Favourites of another source only: the empty text, while the sidebar counts them.
        f.home()->chooseCategory(CategorySelection::favorites());
        QTRY_VERIFY(!f.panel()->emptyLabel()->isHidden());
        QCOMPARE(f.panel()->emptyLabel()->text(), QStringLiteral("No favorites yet — tap the star on any channel."));
        // Row 1 is the favorites row. Its count covers all sources, so it shows 1 even though the
        // panel is empty.
        QVERIFY(f.home()->sidebar()->categories()->item(1)->text().endsWith(QStringLiteral("1")));
        QVERIFY(f.home()->sidebar()->showsSourceSection());

        f.home()->chooseCategory(CategorySelection::all());
        QTRY_COMPARE(f.panel()->rows()->rowTitles(), QStringList({"Recently watched"}));
        // Shown again with nothing changed, the sidebar keeps its rows (and with them its scroll place).
        QListWidgetItem *firstGroup = f.home()->sidebar()->categories()->item(4);
        QVERIFY(firstGroup);
        f.home()->chooseCategory(CategorySelection::all());
        QCOMPARE(f.home()->sidebar()->categories()->item(4), firstGroup);
        QVERIFY(!f.panel()->rows()->isHidden());
        QTest::keyClicks(f.panel()->searchField(), "port");
        // The names, "Channel 0" to "Channel 9", do not contain "port"; the group of the five odd
        // ones does.
        QCOMPARE(f.panel()->shownCount(), 5);  // the group "Sports" matches
        QVERIFY(f.panel()->rows()->isHidden());
        QCOMPARE(f.home()->query(), QStringLiteral("port"));
        f.panel()->searchField()->clear();
        // QLineEdit emits textEdited only for edits by the user, not for clear(), so the signal is
        // sent by hand to let the screen see the emptied field.
        Q_EMIT f.panel()->searchField()->textEdited(QString());
        QVERIFY(!f.panel()->rows()->isHidden());

        // Choosing a source resets the category and empties the search.
        f.home()->chooseCategory(CategorySelection::ofGroup("News"));
        QTest::keyClicks(f.panel()->searchField(), "x");
        // The source chosen is the one already selected, and the reset has to happen all the same.
        f.home()->chooseProvider(f.home()->selectedProvider());
        QCOMPARE(f.home()->category(), CategorySelection::all());
        QCOMPARE(f.panel()->searchField()->text(), QString());
        QCOMPARE(f.home()->query(), QString());

        // Removing the selected source: the first option, category all, the query kept.
        f.home()->chooseProvider(f.home()->sidebar()->sourcePicker()->itemData(1).value<IptvProviderPtr>());
        QTRY_COMPARE(f.home()->selectedProvider()->id, QStringLiteral("b"));
        // Set after the switch to "b", because choosing a source empties the query. Removal must
        // not do that, although it also changes the selected source.
        f.home()->changeQuery("keep");
        f.home()->removeProvider();
        ConfirmDialog *confirm = openConfirm();
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        QTRY_COMPARE(f.home()->selectedProvider()->id, QStringLiteral("a"));
        QCOMPARE(f.home()->query(), QStringLiteral("keep"));
        // With one source left there is nothing to choose between, so the section goes away.
        QVERIFY(!f.home()->sidebar()->showsSourceSection());
    }

    void wideAndNarrow()
    {
        HomeFixture f;
        f.lineUps["a"] = channels("a", 3);
        f.start();
        f.add(m3u("a"));
        QTRY_COMPARE(f.home()->body(), HomeScreen::Body::content);
        // Asks for the menu anew each time, since its entries depend on the current width.
        const auto values = [&f] {
            QStringList out;
            for (const MenuEntry &e : f.home()->moreMenu())
                out << e.value;
            return out;
        };
        // 900 is the narrowest wide layout and 899 the widest narrow one, so the two halves of the
        // test pin the switch to a single pixel.
        f.stack.resize(900, 700);
        QTRY_VERIFY(f.home()->isWide());
        QVERIFY(!f.home()->rail()->isHidden());
        QVERIFY(f.home()->bottomNav()->isHidden());
        QVERIFY(!f.home()->tuneAction()->isHidden());
        QVERIFY(!values().contains("epg") && !values().contains("tidy"));

        f.stack.resize(899, 700);
        QTRY_VERIFY(!f.home()->isWide());
        QVERIFY(f.home()->rail()->isHidden());
        QVERIFY(!f.home()->bottomNav()->isHidden());
        QVERIFY(f.home()->tuneAction()->isHidden());
        // The narrow layout hides the tune action, and these two entries appear in the menu
        // instead; in the wide layout they must not be there.
        QVERIFY(values().contains("epg") && values().contains("tidy"));
        QCOMPARE(f.home()->bottomNav()->values(), QStringList({"live", "search", "more"}));
        QVERIFY(!f.home()->narrowHeader()->showsSourceChips());  // one live option: no source chips
        QCOMPARE(f.home()->narrowHeader()->categoryChips().size(), 5);
    }
};

VELMORA_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
