/*
 * Drives the app's window shell from start to close against a container built for the test, with
 * preferences that arrive after a chosen delay. Most tests store profiles or PINs first, build a
 * VelmoraApp on the container, then wait for it to settle on the PIN lock, the launch picker or
 * the routed pages. Others check the PIN screen alone, the route table, theme changes and the
 * closing of the main window. Stored data has to be in place before the app is built, and widgets
 * have to go before the container they were built on is restarted.
 */
#include "test_main.h"
#include "data/account/sync/cloud_notice.h"
#include "data/sources/iptv_provider.h"
#include "data/player/quad_view_args.h"
#include "data/player/tracked_players.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "platform/media/media_player.h"
#include "confirm_answer.h"
#include "container_fixture.h"
#include "task_wait.h"
#include "test_paths.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/shell/launch_picker.h"
#include "ui/shell/main_window.h"
#include "ui/root_screen.h"
#include "ui/route_table.h"
#include "ui/routes.h"
#include "ui/screens/library/person_screen.h"
#include "ui/screens/sources/manage_providers_screen.h"
#include "ui/screens/guide/epg_screen.h"
#include "ui/screens/placeholder_screen.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/profiles/pin_screen.h"
#include "ui/screens/profiles/profile_edit_dialog.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "ui/screens/profiles/pin_tries.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/screens/player/quad/quad_view_screen.h"
#include "ui/shell/velmora_app.h"
#include "ui/widgets/snack_bar_host.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Base for the tests: a container whose stored preferences arrive late, by 1 ms unless a test asks
// for more. A longer delay holds the loading state open long enough to be checked.
struct Fixture : ContainerFixture
{
    explicit Fixture(std::chrono::milliseconds prefsDelay = 1ms)
    {
        // A change to setup is followed by restart(), so that the container in use is one built
        // with it. The test with the manual clock keeps the same order.
        setup.prefsArriveAfter(prefsDelay);
        restart();
    }
    void twoProfiles()
    {
        // Written as raw JSON straight into the preferences, so it has to happen before the app
        // reads them. No current profile is stored here, and "default" then counts as the current
        // one.
        prefs->setString("profiles.v1", R"([{"id":"default","name":"Me"},{"id":"p_2","name":"Kid"}])");
    }
    // Goes through a PinController made directly on the preferences, so storing the PIN does not
    // need the container's own controller to be loaded.
    void appPin(const QString &pin) { (void)runTask(PinController(prefs).set(pin)); }
};

// The screen a routed page shows, looking through the shell's wrappers.
QString pageName(QWidget *page)
{
    // An empty name equals no expected page, so a waitUntil on this function goes on polling until
    // a known screen turns up.
    if (!page)
        return {};
    // The root screen reports for itself which screen it shows, for example HubScreen at "/", so
    // its answer is taken before any search by type.
    if (auto *root = page->findChild<RootScreen *>())
        return root->shownScreen();
    if (page->findChild<PlayerScreen *>())
        return QStringLiteral("PlayerScreen");
    if (auto *placeholder = page->findChild<PlaceholderScreen *>())
        return placeholder->screenName();
    if (page->findChild<EpgScreen *>())
        return QStringLiteral("EpgScreen");
    if (page->findChild<ManageProvidersScreen *>())
        return QStringLiteral("ManageProvidersScreen");
    if (page->findChild<QuadViewScreen *>())
        return QStringLiteral("QuadViewScreen");
    if (page->findChild<PersonScreen *>())
        return QStringLiteral("PersonScreen");
    // This page is found by its object name instead of a type of its own, and the returned text is
    // what the routes() rows expect.
    if (page->findChild<QWidget *>(QStringLiteral("notFoundPage")))
        return QStringLiteral("Page not found");
    return {};
}

}  // namespace

// Qt Test runs the private slots one after another. Each test that needs a container makes its own
// Fixture, so stored profiles, PINs and locks do not carry over to the next.
class TestAppShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so that players created later use null audio and video
    // outputs and need no sound device or video window.
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}, {"vo", "null"}}); }

    void oneProfileNoPinShowsRoutedShell()
    {
        Fixture f;
        VelmoraApp app(*f.container);
        // router() is null while the PIN lock or the launch picker holds the window, so a non-null
        // router means the routed pages are up.
        QVERIFY(waitUntil([&] { return app.router() != nullptr; }));
        QCOMPARE(app.shell(), VelmoraApp::Shell::Routed);
        QCOMPARE(pageName(app.router()->currentPage()), QStringLiteral("HubScreen"));
        QCOMPARE(app.router()->currentPath(), QStringLiteral("/"));
    }

    void aCloudNoticeShowsOnceAsASnackBar()
    {
        Fixture f;
        QWidget window;
        auto *app = new VelmoraApp(*f.container, &window);
        // The app and the snack bar host are siblings under the same window. Both belong to it,
        // and since it is declared after the fixture it is destroyed before the container.
        auto *host = new SnackBarHost(&window);
        auto notices = f.container->notifier(cloudNoticeProvider);
        notices->post(QStringLiteral("The account server refused a change of your favourites: no"));
        QVERIFY(waitUntil([&] { return host->isShowing(); }));
        QCOMPARE(host->message(), QStringLiteral("The account server refused a change of your favourites: no"));
        host->dismiss();
        // The same text again, after the first bar was dismissed, must neither bring the bar back
        // nor count as a new notice.
        notices->post(QStringLiteral("The account server refused a change of your favourites: no"));
        // That nothing happens cannot be waited for as a condition, so the event loop gets 50 ms
        // in which a wrong second bar could appear.
        QTest::qWait(50);
        QVERIFY(!host->isShowing());
        // The serial counts accepted notices: the first post made it 1 and the repeated one left
        // it there.
        QCOMPARE(f.container->read(cloudNoticeProvider).serial, quint64(1));
        (void)app;
    }

    // The two gates come in a fixed order: the PIN lock first, then the picker because two
    // profiles exist, and the routed pages only after a pick.
    void pinThenPickerThenHub()
    {
        Fixture f;
        f.twoProfiles();
        f.appPin("1234");
        VelmoraApp app(*f.container);
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::PinLock; }));
        auto *pin = app.findChild<PinScreen *>();
        QVERIFY(pin);
        pin->field()->setText("1234");
        pin->submit();
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::LaunchPicker; }));
        auto *picker = app.findChild<LaunchPicker *>();
        QVERIFY(picker);
        // The tiles are filled in after the picker appears. rowOf() is negative until the profile
        // has a row, and an index made from that would be invalid.
        QVERIFY(waitUntil([&] { return picker->tiles()->rowOf("p_2") >= 0; }));
        QCOMPARE(picker->grid()->findChildren<QPushButton *>().size(), 0);  // tiles are painted, not widgets
        // The click below needs a real tile position, so the window gets a size and is shown
        // before visualRect() is asked.
        app.resize(900, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QModelIndex kid = picker->tiles()->index(picker->tiles()->rowOf("p_2"));
        // Item views receive mouse events on their viewport, and visualRect() is in viewport
        // coordinates, so the centre of the tile can be used as it is.
        QTest::mouseClick(picker->grid()->viewport(), Qt::LeftButton, {}, picker->grid()->visualRect(kid).center());
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::Routed; }));
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("p_2"));
    }

    // The current id is "default" both before and after the click, so the shell has to leave the
    // picker because of the pick itself; waiting for a changed id would keep it there for good.
    void pickingTheCurrentProfilePassesThePicker()
    {
        Fixture f;
        f.twoProfiles();
        VelmoraApp app(*f.container);
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::LaunchPicker; }));
        auto *picker = app.findChild<LaunchPicker *>();
        QVERIFY(waitUntil([&] { return picker->tiles()->rowOf("default") >= 0; }));
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("default"));
        app.resize(900, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QModelIndex me = picker->tiles()->index(picker->tiles()->rowOf("default"));
        QTest::mouseClick(picker->grid()->viewport(), Qt::LeftButton, {}, picker->grid()->visualRect(me).center());
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::Routed; }));
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("default"));
    }

    // A profile added during a run leaves the window where it was; the picker waits for the next start.
    void aSecondProfileAddedInSettingsStaysThere()
    {
        Fixture f;
        {
            // The inner scope destroys this app before restart(), because it was built on the
            // container that the restart replaces.
            VelmoraApp app(*f.container);
            QVERIFY(waitUntil([&] { return app.router() != nullptr; }));
            QVERIFY(waitUntil([&] { return f.container->read(profilesProvider).hasValue(); }));
            // Two pages are pushed so that the test can tell staying on /profiles from being sent
            // back to the start, and can check that /settings still lies beneath it.
            app.router()->push(routes::settings);
            app.router()->push(routes::profiles);
            auto added = runTask(f.container->notifier(profilesProvider)->add("Kid", "🦊", 0xFF8AC2FF, std::nullopt));
            QVERIFY2(added.ok(), qPrintable(added.message()));
            // Gives the shell time to react to the new profile, so that a wrongly opened picker
            // would be seen by the checks below.
            QTest::qWait(50);
            QCOMPARE(app.shell(), VelmoraApp::Shell::Routed);
            QCOMPARE(app.router()->currentPath(), QStringLiteral("/profiles"));
            app.router()->popPage(app.router()->currentPage());
            QCOMPARE(app.router()->currentPath(), QStringLiteral("/settings"));
        }
        // The added profile is kept in the stored preferences, so the next start finds two
        // profiles and opens the picker.
        f.restart();
        VelmoraApp next(*f.container);
        QVERIFY(waitUntil([&] { return next.shell() == VelmoraApp::Shell::LaunchPicker; }));
    }

    // Where a pick is required the back keys leave nothing, and the picker says so.
    void pickerBackKeysSayAPickIsNeeded()
    {
        Fixture f;
        f.twoProfiles();
        VelmoraApp app(*f.container);
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::LaunchPicker; }));
        auto *picker = app.findChild<LaunchPicker *>();
        QVERIFY(waitUntil([&] { return picker->tiles()->rowOf("p_2") >= 0; }));
        app.resize(900, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(!picker->backHint()->isVisible());
        // The key goes to the grid, where the focus is when someone is choosing a tile, so the
        // picker has to catch it from there.
        picker->grid()->setFocus();
        QTest::keyClick(picker->grid(), Qt::Key_Escape);
        QVERIFY(picker->backHint()->isVisible());
        QCOMPARE(picker->backHint()->text(), QStringLiteral("Choose a profile to continue."));
        // Alt+Left is the second back key. Like Escape, it must not take the window past the
        // picker.
        QTest::keyClick(picker->grid(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(app.shell(), VelmoraApp::Shell::LaunchPicker);
    }

    // A capped profile deletes itself while nobody above the cap has a PIN: "Me" takes its place, and its
    // PIN refused, the launch picker takes the window, though "Me" is the only profile left, until its
    // PIN is entered there.
    void aRefusedPlaceTakerLeavesThePickerInTheWindow()
    {
        Fixture f;
        // Both profiles have a cap, Kid the lower one. Neither is uncapped, and the PIN set below
        // belongs to "Me", the one who takes over when Kid is deleted.
        f.prefs->setString("profiles.v1", R"([{"id":"default","name":"Me","maxRating":"PG-13"},{"id":"p_2","name":"Kid","maxRating":"G"}])");
        f.prefs->setString("profiles.current", "p_2");
        QVERIFY(runTask(ProfilePinController(f.prefs, "default").set("5555")).ok());
        VelmoraApp app(*f.container);
        app.resize(900, 600);
        app.show();
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::LaunchPicker; }));
        auto *picker = app.findChild<LaunchPicker *>();
        QVERIFY(waitUntil([&] { return picker->tiles()->rowOf("p_2") >= 0; }));
        // Kid has no PIN, so activating the tile leads straight to the routed pages without a
        // prompt.
        picker->screen()->activate("p_2");
        // The router is checked together with the shell state because the next line uses it at
        // once.
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::Routed && app.router(); }));
        app.router()->push(routes::profiles);
        auto *screen = app.router()->currentPage()->findChild<ProfilesScreen *>();
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return screen->tiles()->rowOf("p_2") >= 0; }));
        screen->edit(f.container->read(currentProfileProvider));
        auto *editor = shownDialog<ProfileEditDialog>();
        QVERIFY(editor);
        editor->deleteButton()->click();
        // Deleting asks for confirmation first; only after the yes does the PIN prompt for the
        // profile that takes over appear.
        QVERIFY(answerConfirm(true));
        auto *prompt = shownDialog<PinPromptDialog>();
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QStringLiteral("Enter PIN for Me"));
        // Cancelling refuses the switch to "Me" but does not bring Kid back: the picker that
        // follows has a single row.
        prompt->cancelButton()->click();
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::LaunchPicker; }));
        QVERIFY(!app.router());
        // The routed pages have replaced the first picker in the meantime, so the old pointer must
        // not be used and the new picker is looked up.
        picker = app.findChild<LaunchPicker *>();
        QVERIFY(waitUntil([&] { return picker && picker->tiles()->rowCount() == 1; }));
        picker->screen()->activate("default");
        prompt = shownDialog<PinPromptDialog>();
        QVERIFY(prompt);
        // The right PIN, now asked for by the picker, makes "Me" current and opens the routed
        // pages at "/".
        QTest::keyClicks(prompt->field(), "5555");
        prompt->submit();
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::Routed && app.router(); }));
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("default"));
        QCOMPARE(app.router()->currentPath(), QStringLiteral("/"));
    }

    void shellShowsWhilePinControllerLoads()
    {
        // With preferences 150 ms late, the PIN controller is still loading when the app is built,
        // which is the state this test is about.
        Fixture f(150ms);
        f.appPin("1234");
        VelmoraApp app(*f.container);
        // Checked without waiting: until it is known whether a PIN is set, the shell shows the
        // routed pages, and the lock replaces them once the controller has loaded.
        QCOMPARE(app.shell(), VelmoraApp::Shell::Routed);
        QVERIFY(waitUntil([&] { return app.shell() == VelmoraApp::Shell::PinLock; }));
        QVERIFY(!app.router());  // the routed pages left the window with the gate
    }

    void pinScreenEdgeCases()
    {
        Fixture f;
        // Ten digits, more than the "4–8 digits" the screen states as its rule. A longer stored
        // PIN must still fit in the field and unlock.
        f.appPin("0123456789");
        (void)runTask(f.container->readAsync(pinControllerProvider));
        PinScreen screen(*f.container);
        screen.submit();  // empty field
        QCOMPARE(screen.errorText(), QStringLiteral("Incorrect PIN"));
        // Typed key by key, so each refused letter is dropped on its own and the digits around it
        // stay: 1, 2 and 3.
        QTest::keyClicks(screen.field(), "12ab3");
        QCOMPARE(screen.field()->text(), QStringLiteral("123"));  // letters never appear
        screen.submit();
        // A wrong entry empties the field. Otherwise the digits typed next would be added to "123"
        // and the right PIN would fail.
        QCOMPARE(screen.field()->text(), QString());
        QVERIFY(!f.container->read(pinUnlockProvider));
        QTest::keyClicks(screen.field(), "0123456789");
        screen.submit();
        QVERIFY(f.container->read(pinUnlockProvider));
    }

    // After five wrong entries the lock makes the next try wait, counting down, also after a restart.
    void pinScreenWaitsAfterFiveWrongEntries()
    {
        Fixture f;
        // The test moves this clock by hand, so the 30 s wait passes without real time. The setup
        // keeps it, so it also serves the container made by the second restart.
        auto clock = std::make_shared<ManualClock>();
        f.setup.withClock(clock);
        f.restart();
        f.appPin("2580");
        auto screen = std::make_unique<PinScreen>(*f.container);
        // The state of the lock is loaded after the screen is built; entries made before that
        // would not test the counting.
        QVERIFY(waitUntil([&] { return screen->tries()->hasLock(); }));
        auto *unlock = screen->findChild<QPushButton *>("unlockButton");
        QCOMPARE(screen->findChild<QLabel *>("pinRule")->text(), QStringLiteral("4–8 digits"));
        // The field has to be enabled before every one of these tries, so the wait may begin only
        // after the last wrong entry and not sooner.
        for (int i = 0; i < kPinFreeTries; ++i) {
            QVERIFY(screen->field()->isEnabled());
            QTest::keyClicks(screen->field(), "1111");
            QTest::keyClick(screen->field(), Qt::Key_Return);  // Enter submits
        }
        QCOMPARE(screen->errorText(), QStringLiteral("Too many wrong PINs. Try again in 30 s."));
        QVERIFY(!screen->field()->isEnabled() && !unlock->isEnabled());

        // The screen was built on the container, so it has to go before restart() replaces that
        // container.
        screen.reset();
        f.restart();
        screen = std::make_unique<PinScreen>(*f.container);
        QVERIFY(waitUntil([&] { return screen->tries()->hasLock(); }));
        QVERIFY(!screen->field()->isEnabled());
        // 25 s of the 30 s pass, which leaves the 5 s expected in the text. The screen updates its
        // countdown on its own, hence the wait for the new text.
        clock->advance(25'000);
        QVERIFY(waitUntil([&] { return screen->errorText() == "Too many wrong PINs. Try again in 5 s."; }));
        // The last 5 s bring the total to 30 s. The field opens again and the message goes away
        // without any entry being made.
        clock->advance(5'000);
        QVERIFY(waitUntil([&] { return screen->field()->isEnabled(); }));
        QCOMPARE(screen->errorText(), QString());
        QTest::keyClicks(screen->field(), "2580");
        screen->submit();
        QVERIFY(f.container->read(pinUnlockProvider));
    }

    void pinScreenWaitsForController()
    {
        Fixture f(200ms);
        f.appPin("1");
        PinScreen screen(*f.container);
        // This is the stored PIN, so only the controller that is still loading can keep submit()
        // from unlocking.
        screen.field()->setText("1");
        screen.submit();  // controller still loading: nothing happens
        // No error either: a PIN that cannot be checked yet is not reported as a wrong one.
        QCOMPARE(screen.errorText(), QString());
        QVERIFY(!f.container->read(pinUnlockProvider));
    }

    void routes_data()
    {
        QTest::addColumn<QString>("location");
        // The table holds a plain number for the kind of argument, and routes() turns it into the
        // object that is pushed.
        QTest::addColumn<int>("argument");  // 0 none, 1 channel, 2 source, 3 text, 4 wrong type
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        // The pairing address does not stay on a page of its own: the path becomes "/" and the hub
        // is shown, with the query gone from the path.
        QTest::addRow("pair with a code") << "/pair?code=x" << 0 << "/" << "HubScreen";
        QTest::addRow("quad without argument") << "/quad" << 0 << "/quad" << "QuadViewScreen";
        QTest::addRow("person without argument") << "/person" << 0 << "/person" << "PersonScreen";
        QTest::addRow("play with a channel") << "/play" << 1 << "/play" << "PlayerScreen";
        // The player cannot open without a channel, so a missing argument and one of the wrong
        // type both end at the not found page, while the path stays /play.
        QTest::addRow("play without channel") << "/play" << 0 << "/play" << "Page not found";
        QTest::addRow("play with a wrong type") << "/play" << 4 << "/play" << "Page not found";
        QTest::addRow("epg with a source") << "/epg" << 2 << "/epg" << "EpgScreen";
        // A valid argument of a type the route does not take is refused too: a channel opens /play
        // but not /search.
        QTest::addRow("search with a channel") << "/search" << 1 << "/search" << "Page not found";
        QTest::addRow("unknown path") << "/nope" << 0 << "/nope" << "Page not found";
        QTest::addRow("two-segment route") << "/providers/manage" << 0 << "/providers/manage" << "ManageProvidersScreen";
    }

    void routes()
    {
        QFETCH(QString, location);
        QFETCH(int, argument);
        QFETCH(QString, path);
        QFETCH(QString, page);
        Fixture f;
        VelmoraApp app(*f.container);
        QVERIFY(waitUntil([&] { return app.router() != nullptr; }));
        // Left empty when the row's number is 0, which stands for a push without an argument.
        std::any arg;
        // std::any gives a value back only as the exact type stored, so the source goes in as a
        // shared pointer to const and the wrong type is a plain int.
        if (argument == 1)
            arg = Channel{"s:1", "s", "One", "http://x", {}, {}, {}, {}, false, 0, {}, {}};
        else if (argument == 2)
            arg = std::make_shared<const IptvProvider>();
        else if (argument == 3)
            arg = QStringLiteral("Ann");
        else if (argument == 4)
            arg = 42;
        app.router()->push(location, arg);
        // The path has to be right as soon as push() returns, whereas the page's content may be
        // built later and is waited for.
        QCOMPARE(app.router()->currentPath(), path);
        QVERIFY(waitUntil([&] { return pageName(app.router()->currentPage()) == page; }));
    }

    void everyRouteIsInTheTable()
    {
        Fixture f;
        const auto table = makeRouteTable(*f.container);
        // The count and the positions are fixed on purpose, so adding, removing or moving a route
        // means changing these numbers. Index 24 counts from zero, so it is the 25th route.
        QCOMPARE(table.size(), size_t(29));
        QStringList paths;
        for (const Route &r : table)
            paths << r.path;
        QCOMPARE(paths.first(), QStringLiteral("/"));
        QCOMPARE(paths.last(), QStringLiteral("/pair"));
        QCOMPARE(paths.indexOf("/channel-overrides"), 24);
    }

    void themeModes()
    {
        Fixture f;
        // Neither value is a known mode: "Dark" fails on its capital letter, as modes are stored
        // in lower case, and "blue" does not exist. Both fall back to System.
        for (const char *stored : {"Dark", "blue"}) {
            f.prefs->setString("theme_mode.v1", stored);
            // Makes the provider read the preferences again. Without it, the second pass would get
            // the mode loaded in the first one.
            f.container->invalidate(themeModeProvider);
            QCOMPARE(runTask(f.container->readAsync(themeModeProvider)).value(), ThemeMode::System);
        }
        QVERIFY(runTask(f.container->notifier(themeModeProvider)->set(ThemeMode::Light)).ok());
        QCOMPARE(*f.prefs->getString("theme_mode.v1"), QStringLiteral("light"));
        QCOMPARE(runTask(f.container->readAsync(isTvModeProvider)).value(), false);
    }

    void themeSwitchRestylesEveryOpenPage()
    {
        Fixture f;
        VelmoraApp app(*f.container);
        QVERIFY(waitUntil([&] { return app.router() != nullptr; }));
        app.router()->push(routes::movies);
        app.router()->push(routes::settings);  // covers the movies page, which stays alive
        app.resize(900, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The brand of the pages below the top one: they are covered, not gone.
        const auto brandColours = [&] {
            QList<QColor> colours;
            // Searches the whole app, then leaves out labels inside the current page, so what
            // remains are the labels of covered pages.
            for (QLabel *label : app.findChildren<QLabel *>())
                if (label->property("textRole").toString() == QLatin1String("brand")
                    && !app.router()->currentPage()->isAncestorOf(label)) {
                    // Qt may put off styling a widget that is not visible, so the palette can be
                    // out of date until the label is polished.
                    label->ensurePolished();
                    colours << label->palette().color(QPalette::WindowText);
                }
            return colours;
        };
        // Light comes twice so that the change is tested in both directions; a page styled only
        // once would keep the colour of the first mode.
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark, ThemeMode::Light}) {
            QVERIFY(runTask(f.container->notifier(themeModeProvider)->set(mode)).ok());
            const QColor expected = themeFor(mode).scheme.primary;
            QVERIFY(waitUntil([&] { return activeTheme().scheme.primary == expected; }));
            const QList<QColor> colours = brandColours();
            // With an empty list the loop below would pass without comparing a single colour.
            QVERIFY(!colours.isEmpty());  // the movies page ("/" shows the onboarding)
            for (const QColor &colour : colours)
                QCOMPARE(colour, expected);
            // Painted widgets read the colours where they are drawn.
            QCOMPARE(AppColors::of(app.router()->currentPage()).primaryText, themeFor(mode).scheme.onSurface);
        }
    }

    void closingTwiceDisposesOnceAndDestroysOnceAfterTheWait()
    {
        Fixture f;
        const auto players = f.container->read(trackedPlayersProvider);
        // Gives the closing sequence one live player to dispose of, so that the count falling from
        // 1 to 0 shows it was done.
        auto player = players->create(TrackedPlayerProfile::liveTv);
        QCOMPARE(players->trackedCount(), 1);
        // The window has no parent and is not deleted here: it destroys itself at the end of the
        // closing sequence, and the QPointer then turns null.
        QPointer<MainWindow> window = new MainWindow(*f.container);
        window->show();
        QSignalSpy started(window.data(), &MainWindow::closeSequenceStarted);
        QElapsedTimer timer;
        timer.start();
        // When it goes, not when the test looks: a busy machine may look late.
        qint64 destroyedAt = -1;
        connect(window.data(), &QObject::destroyed, this, [&] { destroyedAt = timer.elapsed(); });
        window->close();
        QTest::qWait(100);
        // This second close comes about 100 ms into the wait. It must neither start another
        // sequence, so the spy stays at 1, nor destroy the window early.
        window->close();
        QCOMPARE(started.size(), 1);
        QVERIFY(window);
        QVERIFY(waitUntil([&] { return players->trackedCount() == 0; }));
        QVERIFY(waitUntil([&] { return window.isNull(); }));
        // The timer starts just before the first close. The limit is 50 ms below the wait, because
        // a timer may fire slightly early.
        QVERIFY2(destroyedAt >= 1150, qPrintable(QString::number(destroyedAt)));  // not before the 1200 ms wait
    }
};

// The test class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after
// it for the slots and meta-object to be compiled in.
VELMORA_TEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
