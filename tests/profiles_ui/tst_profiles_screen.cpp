/*
 * Drives the profiles screen the way a user would: tests seed profiles and PINs in preferences,
 * build a container, open the screen, then type and click in the dialogs that appear. Results are
 * checked both on screen and in what the providers hold afterwards. Seeding has to come before the
 * screen opens, since opening builds the container and waits for the profile list to load. Dialogs
 * and saves arrive through the event loop, so checks poll for a state instead of reading it once.
 * Table-driven tests take their rows from the slot of the same name ending in "_data".
 */
#include "test_main.h"
#include "container_fixture.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profile_pick.h"
#include "data/profiles/profiles_notifier.h"
#include "fake_ai_server.h"
#include "shown_dialog.h"
#include "task_wait.h"
#include "ui/models/tile_grid_view.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/profiles/profile_choices.h"
#include "ui/screens/profiles/profile_edit_dialog.h"
#include "ui/screens/profiles/profile_editor_parts.h"
#include "ui/screens/profiles/profile_tile_delegate.h"
#include "ui/screens/profiles/profiles_screen.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/text_prompt_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The fixture stores this PIN for "p_2" before a test starts. The deliberately wrong entries, such
// as "9999" and "0000", have to stay different from it.
const QString kKidPin = QStringLiteral("1234");

// Proves absence by giving a late dialog 50 ms to appear and then scanning the top-level windows.
// Hidden dialogs that are not deleted yet do not count. The cast needs D to be a QObject class
// with its own Q_OBJECT macro, or it would match a base class as well.
template<typename D>
bool noDialogShows()
{
    QTest::qWait(50);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
            return false;
    // Reached when no visible window is a D. A dialog that needs longer than the wait above would
    // go unnoticed, so this suits dialogs that open at once or within a few turns of the event
    // loop.
    return true;
}

// Two profiles, "Kid" behind a PIN, in a window with a snack bar host.
struct ProfilesFixture : ContainerFixture
{
    // Stands in for the image service: open() puts its address into the AI configuration, so
    // avatar requests end up here and can be counted.
    FakeAiServer ai;
    // Members of this struct are destroyed before those of the base, so the window goes away while
    // the container the screen was built on still exists.
    QWidget window;
    ProfilesScreen *screen = nullptr;
    // Counts calls of the callback handed to the screen. This is separate from the picked signal:
    // the picking rows expect a successful pick in manage mode to raise the signal and leave this
    // at 0.
    int picks = 0;

    // The kid argument is pasted into a JSON array after "Me", so it may hold several objects
    // parted by commas, as the tests with "Dad" do. One of them needs the id "p_2", because open()
    // waits for that tile and the PIN is stored under that id.
    explicit ProfilesFixture(const QString &current = QStringLiteral("default"),
                             const QString &kid = QStringLiteral(R"({"id":"p_2","name":"Kid","emoji":"🦊","color":4294955366})"))
    {
        // Preferences are filled before any container exists, so the providers find these profiles
        // on their first read.
        prefs->setString("profiles.v1", QStringLiteral(R"([{"id":"default","name":"Me"},%1])").arg(kid));
        prefs->setString("profiles.current", current);
        (void)runTask(ProfilePinController(prefs, "p_2").set(kKidPin));
    }
    // Kept apart from the constructor so a test can store further PINs or an AI key first. Passing
    // true gives the manage mode with adding and editing, false the launch picker.
    void open(bool manage)
    {
        container = setup.build({aiServiceConfigProvider.overrideWithValue(AiServiceConfig{ai.url(), {}})});
        window.resize(900, 700);
        // Parented to the window, which owns it from here on. The test for the missing key finds
        // it again through SnackBarHost::of(&window).
        new SnackBarHost(&window);
        screen = new ProfilesScreen(*container, manage, [this] { ++picks; }, &window);
        screen->resize(window.size());
        window.show();
        // The profile list arrives asynchronously. Without this wait a test could activate a tile
        // that has no row yet, or look up a profile that is not loaded.
        QVERIFY(waitUntil([this] { return screen->tiles()->rowOf("p_2") >= 0; }));
    }
    // Asks the provider, not the preference, so it shows what the running app takes as the current
    // profile.
    [[nodiscard]] QString current() const { return container->read(currentProfileIdProvider); }
    // Looks a profile up in the list the provider holds now. An unknown id gives a default Profile
    // with an empty id, which the deletion tests use as the sign that a profile is gone. A list
    // without a value gives the same result, so changes are polled for.
    [[nodiscard]] Profile stored(const QString &id) const
    {
        for (const Profile &p : container->read(profilesProvider).valueOr({}))
            if (p.id == id)
                return p;
        return {};
    }
    // Opens the editor, entering the profile's PIN first when it is asked.
    ProfileEditDialog *edit(const QString &id, const QString &pin = kKidPin)
    {
        // An empty id becomes nullopt, which asks the screen for a new profile instead of an
        // existing one.
        screen->edit(id.isEmpty() ? std::nullopt : std::optional<Profile>(stored(id)));
        // The stored PIN decides whether a prompt is expected, so this helper fits the first edit
        // of a protected profile in a visit. Later edits of it do not ask again and have to go
        // through screen->edit directly, or the wait for a prompt ends in nullptr.
        if (!id.isEmpty() && ProfilePinController(prefs, id).isSet()) {
            auto *prompt = shownDialog<PinPromptDialog>();
            if (!prompt)
                return nullptr;
            // Key events are sent to the field as typing would, so any input limits on it apply
            // here too.
            QTest::keyClicks(prompt->field(), pin);
            prompt->submit();
        }
        // After a wrong PIN the prompt stays and no editor opens, so callers that depend on the
        // result check it for null first.
        return shownDialog<ProfileEditDialog>();
    }
};

}  // namespace

// Test slots build their own fixture, so profiles, PINs and unlocked state set up by one row are
// not carried to the next through it.
class TestProfilesScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each entry is a PIN typed and submitted; "cancel" presses Cancel, "escape" Escape, "close" closes the prompt.
    void picking_data()
    {
        // "tile" is what gets activated, "after" the profile that must be current at the end, and
        // "picks" the number of callback calls. The starting profile and the mode together decide
        // whether a PIN is asked.
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("picks");
        // Kid has a PIN, but is already in use, and manage mode lets the current profile through
        // without asking.
        QTest::addRow("manage: the current profile is never asked") << true << "p_2" << "p_2" << QStringList() << "p_2" << 0;
        // The first entry is refused and the same prompt takes the second. The switch happens, yet
        // picks stays 0 because manage mode does not call the callback.
        QTest::addRow("manage: wrong then right PIN") << true << "default" << "p_2" << QStringList{"9999", kKidPin} << "p_2" << 0;
        QTest::addRow("manage: Cancel changes nothing") << true << "default" << "p_2" << QStringList{"cancel"} << "default" << 0;
        // Same profile and PIN as in the first row, but at launch nobody has proved who they are
        // yet, so being the last current profile is not enough.
        QTest::addRow("launch: the last current profile is asked") << false << "p_2" << "p_2" << QStringList{kKidPin} << "p_2" << 1;
        QTest::addRow("launch: the current profile without PIN ends the picker") << false << "default" << "default" << QStringList() << "default" << 1;
        QTest::addRow("launch: Cancel keeps the picker") << false << "default" << "p_2" << QStringList{"cancel"} << "default" << 0;
        QTest::addRow("manage: Escape changes nothing") << true << "default" << "p_2" << QStringList{"9999", "escape"} << "default" << 0;
        QTest::addRow("launch: closing the prompt keeps the picker") << false << "default" << "p_2" << QStringList{"close"} << "default" << 0;
    }
    void picking()
    {
        QFETCH(bool, manage);
        QFETCH(QString, current);
        QFETCH(QString, tile);
        QFETCH(QStringList, entries);
        QFETCH(QString, after);
        QFETCH(int, picks);
        ProfilesFixture f(current);
        f.open(manage);
        // Set up before the tile is activated, because a pick that needs no PIN may be signalled
        // during that very call.
        QSignalSpy done(f.screen, &ProfilesScreen::picked);
        f.screen->activate(tile);
        for (const QString &entry : entries) {
            auto *prompt = shownDialog<PinPromptDialog>();
            QVERIFY(prompt);
            QCOMPARE(prompt->windowTitle(), QStringLiteral("Enter PIN for Kid"));
            if (entry == "cancel") {
                prompt->cancelButton()->click();
                continue;
            }
            if (entry == "escape") {
                QTest::keyClick(prompt->field(), Qt::Key_Escape);
                continue;
            }
            if (entry == "close") {
                prompt->close();
                continue;
            }
            QTest::keyClicks(prompt->field(), entry);
            prompt->unlockButton()->click();
            // A refused PIN leaves the prompt open with an empty field. The next entry of the row
            // relies on that: it is typed into the same field and would otherwise be appended to
            // the old digits.
            if (entry != kKidPin) {
                QCOMPARE(prompt->errorText(), QStringLiteral("Incorrect PIN"));
                QCOMPARE(prompt->field()->text(), QString());
                QVERIFY(prompt->isVisible());
            }
        }
        if (entries.isEmpty())
            QVERIFY(noDialogShows<PinPromptDialog>());
        // The three ways to leave a prompt without a PIN. They must all have the same outcome: no
        // pick and an unchanged current profile.
        const QStringList givingUp{"cancel", "escape", "close"};
        // The last entry settles the outcome. {"9999", "1234"} ends in a PIN and expects one
        // signal, {"9999", "escape"} ends in giving up and expects none, and no entries at all
        // means the pick went straight through.
        const int passes = entries.isEmpty() || !givingUp.contains(entries.last()) ? 1 : 0;
        if (passes == 0)
            QTest::qWait(100);  // a pick that wrongly went on would have landed by now
        // When no signal is expected this is true at once, which is why the pause above comes
        // first.
        QVERIFY(waitUntil([&] { return done.size() == passes; }));
        QCOMPARE(f.current(), after);
        // Differs from the number of signals on purpose: a completed pick gives one signal in both
        // modes, but one callback call at launch and none in manage mode.
        QCOMPARE(f.picks, picks);
    }

    // The pages under "/profiles" belong to the profile that was current when they opened (its player, a
    // title above the new cap, a search): a switch starts over at home, a pick of the same one goes back.
    void leavingAfterAPick_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QStringList>("paths");
        QTest::addRow("another profile starts at home") << "p_2" << QStringList{"/"};
        QTest::addRow("the current profile goes back") << "default" << QStringList{"/", "/movies"};
    }
    void leavingAfterAPick()
    {
        QFETCH(QString, tile);
        QFETCH(QStringList, paths);
        ProfilesFixture f;
        // Builds the container by hand instead of calling open(), because here the route creates
        // the screen and the router owns the way in and out.
        f.container = f.setup.build({aiServiceConfigProvider.overrideWithValue(AiServiceConfig{f.ai.url(), {}})});
        auto *area = new QStackedWidget(&f.window);
        area->resize(900, 700);
        RouteRegistry registry({routes::root.path, routes::movies.path, routes::profiles.path});
        registry.add(routes::root, [] { return new QWidget; });
        registry.add(routes::movies, [] { return new QWidget; });
        // Manage mode with an empty callback, so the move away from the page is the screen's own
        // doing and not something the test supplies.
        registry.add(routes::profiles, [&f] { return new ProfilesScreen(*f.container, true, {}); });
        Router router(registry.take(), area);
        // Ties the router to the widget that holds its pages. The screen gets no router through
        // its constructor, so the attachment has to be in place before the profiles page opens.
        Router::attach(area, &router);
        f.window.show();
        // Builds the path "/", "/movies", "/profiles". Picking Kid must reduce it to "/" alone,
        // while picking the current "default" drops just the last page and leaves "/", "/movies".
        router.go(routes::root);
        router.push(routes::movies);
        router.push(routes::profiles);
        auto *screen = qobject_cast<ProfilesScreen *>(router.currentPage());
        QVERIFY(screen);
        QVERIFY(waitUntil([screen] { return screen->tiles()->rowOf("p_2") >= 0; }));
        screen->activate(tile);
        // Only Kid has a PIN, and it is not current here, so that row has to pass the prompt
        // before the router moves.
        if (tile == "p_2") {
            auto *prompt = shownDialog<PinPromptDialog>();
            QVERIFY(prompt);
            QTest::keyClicks(prompt->field(), kKidPin);
            prompt->submit();
        }
        QVERIFY(waitUntil([&] { return router.paths() == paths; }));
        QCOMPARE(f.current(), tile);
    }

    // The launch picker offers no way to change profiles: no add button, no add tile among the two
    // rows, and a direct call to edit() opens nothing even for a stored profile.
    void launchModeOnlyPicks()
    {
        ProfilesFixture f;
        f.open(false);
        QVERIFY(!f.screen->addButton());
        QCOMPARE(f.screen->tiles()->rowCount(), 2);
        QCOMPARE(f.screen->tiles()->rowOf(kAddTileId), -1);
        f.screen->edit(f.stored("p_2"));
        QVERIFY(noDialogShows<ProfileEditDialog>());
    }

    void editorVariants()
    {
        ProfilesFixture f;
        f.open(true);
        // Rows count from 0, so with Me and Kid in rows 0 and 1 the add tile comes last, in row 2.
        QCOMPARE(f.screen->tiles()->rowOf(kAddTileId), 2);
        auto *builtIn = f.edit("default");
        QCOMPARE(builtIn->windowTitle(), QStringLiteral("Edit profile"));
        // The built-in profile cannot be deleted, so its editor is made without that button. It is
        // also the profile that takes over when a current one is deleted.
        QVERIFY(!builtIn->deleteButton());
        QVERIFY(builtIn->setPinButton() && builtIn->clearPinButton());
        builtIn->reject();
        auto *fresh = f.edit({});
        QCOMPARE(fresh->windowTitle(), QStringLiteral("New profile"));
        // A profile that is not stored yet has nothing to delete and no id to keep a PIN under, so
        // neither button exists.
        QVERIFY(!fresh->deleteButton() && !fresh->setPinButton());
        QCOMPARE(fresh->draft().emoji, QStringLiteral("🍋"));
        // The value is above the largest signed 32-bit integer, so it is held in 64 bits. The cast
        // gives both sides of the comparison the same type.
        QCOMPARE(fresh->draft().colorValue, qint64(0xFFFF6A4A));
        // These two counts fix the size of the offered sets. Adding or removing an emoji or a
        // colour means changing them here too.
        QCOMPARE(fresh->emojiChips().size(), 32);
        QCOMPARE(fresh->swatches().size(), 6);
        fresh->save();  // a blank name does nothing
        QVERIFY(fresh->isVisible());
        fresh->reject();
        auto *kid = f.edit("p_2");
        QVERIFY(kid->deleteButton() && kid->setPinButton());
        QCOMPARE(kid->nameField()->text(), QStringLiteral("Kid"));
        kid->reject();
    }

    // Starts from a profile that has both a cap and an avatar path and checks that the editor can
    // take them away again, not merely replace them.
    void noLimitAndUseEmojiClearStoredFields()
    {
        ProfilesFixture f("default", R"({"id":"p_2","name":"Kid","maxRating":"PG","avatarPath":"/tmp/none.png"})");
        f.open(true);
        auto *editor = f.edit("p_2");
        QCOMPARE(editor->ratingBox()->currentText(), QStringLiteral("PG"));
        // Asks whether the button would show when the editor does, so the result depends on the
        // button's own state and not on whether the window is on screen yet.
        QVERIFY(editor->useEmojiButton()->isVisibleTo(editor));
        editor->ratingBox()->setCurrentText("No limit");
        editor->useEmojiButton()->click();
        QVERIFY(!editor->useEmojiButton()->isVisibleTo(editor));
        // The spaces around the name are there to show that saving trims it: "  Kiddo " has to be
        // stored as "Kiddo".
        editor->nameField()->setText("  Kiddo ");
        editor->chooseColor(0xFF8AC2FF);
        editor->saveButton()->click();
        // Saving finishes later, and the new name is the sign that it has. The other fields are
        // then read from one copy of the stored profile.
        QVERIFY(waitUntil([&] { return f.stored("p_2").name == "Kiddo"; }));
        const Profile kid = f.stored("p_2");
        QVERIFY(!kid.maxRating && !kid.avatarPath);
        QCOMPARE(kid.colorValue, qint64(0xFF8AC2FF));
        // An absent cap leaves the key out of the JSON altogether, rather than writing it with a
        // null or empty value.
        QVERIFY(!kid.toJson().contains("maxRating"));
    }

    void generatedAvatar()
    {
        ProfilesFixture f;
        // The key has to be stored for the generate button to lead to a prompt. Without one it
        // leads to a message, as the next test shows.
        QVERIFY(runTask(f.setup.credentials()->write(kAiKeyName, "sk-test")).ok());
        f.open(true);
        // An existing profile's prompt names the stored name, not the one being typed.
        auto *kid = f.edit("p_2");
        kid->nameField()->setText("Renamed");
        kid->generateButton()->click();
        auto *prompt = shownDialog<TextPromptDialog>();
        QVERIFY(prompt);
        QCOMPARE(prompt->field()->text(), QStringLiteral("a friendly Kid avatar"));
        prompt->reject();
        kid->reject();

        // Collects the profile lists published from here on, in order, so the test can see the
        // steps of a save and not just its end. States without a value are skipped.
        QList<QList<Profile>> published;
        auto listening = f.container->listen(profilesProvider, [&](const auto *, const AsyncValue<QList<Profile>> &v) {
            if (const auto *list = v.valueOrNull())
                published.append(*list);
        });
        auto *fresh = f.edit({});
        fresh->nameField()->setText("Zed");
        fresh->generateButton()->click();
        prompt = shownDialog<TextPromptDialog>();
        // A new profile has no stored name, so the suggestion is built from the one typed so far,
        // "Zed".
        QCOMPARE(prompt->field()->text(), QStringLiteral("a friendly Zed avatar"));
        prompt->confirmButton()->click();
        // The picture arrives in the draft first. Nothing is saved until the save button is
        // clicked, so no list has been published by then.
        QVERIFY(waitUntil([&] { return fresh->draft().avatarPath.has_value(); }));
        QVERIFY(fresh->preview()->showsAvatar());
        // The prompt dismissed earlier for Kid must not have sent anything, so the total is one.
        QCOMPARE(f.ai.imageRequests(), 1);
        fresh->saveButton()->click();
        // Saving a new profile with an avatar takes two publications: Zed is first added without a
        // path, then published again with one. Waiting for at least two and then comparing with
        // exactly two would also show an extra one that had already arrived.
        QVERIFY(waitUntil([&] { return published.size() >= 2; }));
        QCOMPARE(published.size(), 2);
        // Me, Kid and the new Zed, who is appended at the end. That is why last() finds him in
        // both lists.
        QCOMPARE(published[0].size(), 3);
        QCOMPARE(published[0].last().name, QStringLiteral("Zed"));
        QVERIFY(!published[0].last().avatarPath);
        QVERIFY(published[1].last().avatarPath.has_value());
        QVERIFY(published[1].last().id.startsWith("p_"));
    }

    void generatingWithoutKeySaysSo()
    {
        ProfilesFixture f;
        f.open(true);
        auto *editor = f.edit({});
        editor->generateButton()->click();
        // The message is the only answer to the click: the prompt for a description must not open
        // when there is no key to use it with.
        QVERIFY(waitUntil([&] {
            return SnackBarHost::of(&f.window)->message() == "Add an OpenAI key in Settings → AI to generate avatars.";
        }));
        QVERIFY(noDialogShows<TextPromptDialog>());
        editor->reject();
    }

    // One rule for a new PIN, stated above the fields: 4 to 8 digits, typed twice alike.
    void newPinRule_data()
    {
        // "typed" goes into the first field and "field" is what must remain there, "again" goes
        // into the second, and "stored" tells whether the PIN is accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("stored");
        QTest::addRow("3 digits are not stored") << "123" << "123" << "123" << false;
        QTest::addRow("8 digits are stored") << "12345678" << "12345678" << "12345678" << true;
        // The ninth digit is dropped, so the first field holds "12345678" and matches the eight
        // digits typed in the second.
        QTest::addRow("a ninth cannot be typed") << "123456789" << "12345678" << "12345678" << true;
        QTest::addRow("letters cannot be typed") << "12ab34" << "1234" << "1234" << true;
        QTest::addRow("two different entries are not stored") << "1234" << "1243" << "1234" << false;
    }
    void newPinRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, again);
        QFETCH(QString, field);
        QFETCH(bool, stored);
        ProfilesFixture f;
        f.open(true);
        // Me starts without a PIN in this fixture, so a PIN found at the end can only come from
        // this dialog.
        auto *editor = f.edit("default");
        editor->setPinButton()->click();
        auto *dialog = shownDialog<NewPinDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New PIN for Me"));
        QCOMPARE(dialog->findChild<QLabel *>("pinRule")->text(), QStringLiteral("4–8 digits"));
        // Typed key by key, because setting the text directly would bypass an input validator.
        // From "12ab34" only "1234" may get through.
        QTest::keyClicks(dialog->field(), typed);
        QCOMPARE(dialog->field()->text(), field);
        QTest::keyClick(dialog->field(), Qt::Key_Return);  // Enter moves on to the second field
        QTest::keyClicks(dialog->confirmField(), again);
        // The button follows the same rule as storing, so a PIN that would be refused cannot be
        // submitted by clicking either.
        QCOMPARE(dialog->saveButton()->isEnabled(), stored);
        // The message about differing PINs is expected only once the first is long enough. Among
        // the rows that is "1234" against "1243"; "123" twice is refused for its length.
        if (field.size() >= 4 && again != field)
            QCOMPARE(dialog->errorText(), QStringLiteral("The two PINs differ."));
        // Enter in the second field submits. For a refused PIN the dialog must stay open, so the
        // test closes it itself.
        QTest::keyClick(dialog->confirmField(), Qt::Key_Return);
        if (!stored) {
            QVERIFY(dialog->isVisible());
            dialog->reject();
        }
        ProfilePinController pins(f.prefs, "default");
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        QVERIFY(waitUntil([&] { return pins.isSet() == stored; }));
        // Where nothing was stored, checking the typed digits has to fail too: having no PIN must
        // not count as a match.
        QCOMPARE(pins.verify(field), stored);
        editor->reject();
    }

    // A capped profile behind a PIN cannot lift its cap without the PIN, even as the current profile.
    void editingAsksThePinFirst()
    {
        // Kid is both current and capped. Picking the current profile in manage mode asks nothing,
        // so this shows that editing follows a stricter rule.
        ProfilesFixture f("p_2", R"({"id":"p_2","name":"Kid","maxRating":"PG"})");
        f.open(true);
        f.screen->edit(f.stored("p_2"));
        auto *prompt = shownDialog<PinPromptDialog>();
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QStringLiteral("Enter PIN for Kid"));
        prompt->cancelButton()->click();
        QVERIFY(noDialogShows<ProfileEditDialog>());
        // Wrong entries are spread over separate prompts, cancelled and reopened. The count has to
        // survive that, or closing the prompt would give a fresh set of tries.
        for (int i = 0; i < kPinFreeTries; ++i) {
            f.screen->edit(f.stored("p_2"));
            prompt = shownDialog<PinPromptDialog>();
            QTest::keyClicks(prompt->field(), "0000");
            QTest::keyClick(prompt->field(), Qt::Key_Return);
            QVERIFY(prompt->isVisible());
            // The last pass leaves its prompt open, because the checks after the loop look at the
            // waiting state of that one.
            if (i + 1 < kPinFreeTries) {
                QCOMPARE(prompt->errorText(), QStringLiteral("Incorrect PIN"));
                prompt->cancelButton()->click();
                // Waits until the old prompt is hidden, so the next search for a shown prompt
                // finds the new one.
                QVERIFY(waitUntil([&] { return !prompt || !prompt->isVisible(); }));
            }
        }
        // The fifth wrong entry makes the prompt wait; it stays until cancelled.
        QVERIFY(prompt->errorText().startsWith("Too many wrong PINs. Try again in "));
        // While waiting, neither typing nor unlocking is possible. Cancel still works and is the
        // way out used below.
        QVERIFY(!prompt->unlockButton()->isEnabled() && !prompt->field()->isEnabled());
        prompt->cancelButton()->click();
        QVERIFY(noDialogShows<ProfileEditDialog>());
        QCOMPARE(f.stored("p_2").maxRating, std::optional<QString>("PG"));
    }

    // While a capped profile is current, adding a profile or raising or removing a cap takes the app PIN
    // where one is set, else the PIN of any profile without a cap; other changes take what they took.
    void capsNeedSomeoneAbove_data()
    {
        // The PINs used are "4321" for the app, "5555" for Me and "7777" for Dad. Kid's own PIN is
        // set by the fixture in every row.
        QTest::addColumn<QStringList>("keepers");  // "app", "me", "dad": who has a PIN besides the kid
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("typed");    // at the keeper's prompt; "cancel" gives up
        QTest::addColumn<QString>("title");        // the prompt's; empty: none shows
        QTest::addColumn<bool>("saved");
        const QString app = QStringLiteral("Enter PIN for Velmorane");
        QTest::addRow("adding, the app PIN") << QStringList{"app"} << "add" << QStringList{"4321"} << app << true;
        QTest::addRow("adding, an uncapped profile's PIN")
            << QStringList{"me"} << "add" << QStringList{"5555"} << "Enter PIN for Me" << true;
        // Without an app PIN any uncapped profile with a PIN can approve, so the title names both
        // and Dad's PIN is enough.
        QTest::addRow("raising, either uncapped profile's PIN")
            << QStringList{"me", "dad"} << "raise" << QStringList{"7777"} << "Enter PIN for Me or Dad" << true;
        QTest::addRow("removing, the app PIN") << QStringList{"app"} << "clear" << QStringList{"4321"} << app << true;
        // An app PIN takes precedence: once it is set, Me's PIN no longer approves the change,
        // even though Me has no cap.
        QTest::addRow("with an app PIN, an uncapped profile's PIN is refused")
            << QStringList{"app", "me"} << "raise" << QStringList{"5555", "cancel"} << app << false;
        // Kid's PIN opens the editor but does not approve lifting the cap that is put on Kid.
        QTest::addRow("the capped profile's own PIN is refused")
            << QStringList{"me"} << "clear" << QStringList{kKidPin, "cancel"} << "Enter PIN for Me" << false;
        QTest::addRow("lowering asks nothing") << QStringList{"me"} << "lower" << QStringList() << QString() << true;
        QTest::addRow("renaming asks nothing") << QStringList{"app"} << "rename" << QStringList() << QString() << true;
    }
    void capsNeedSomeoneAbove()
    {
        QFETCH(QStringList, keepers);
        QFETCH(QString, action);
        QFETCH(QStringList, typed);
        QFETCH(QString, title);
        QFETCH(bool, saved);
        // The argument holds two objects, so three profiles are loaded: Me and Dad without a cap,
        // and Kid, current, capped at PG.
        ProfilesFixture f("p_2", R"({"id":"p_2","name":"Kid","maxRating":"PG"},{"id":"p_3","name":"Dad"})");
        if (keepers.contains("app"))
            QVERIFY(runTask(PinController(f.prefs).set("4321")).ok());
        if (keepers.contains("me"))
            QVERIFY(runTask(ProfilePinController(f.prefs, "default").set("5555")).ok());
        if (keepers.contains("dad"))
            QVERIFY(runTask(ProfilePinController(f.prefs, "p_3").set("7777")).ok());
        f.open(true);
        // Guarded: an editor that closed goes on a later turn of the event loop.
        QPointer<ProfileEditDialog> editor = f.edit(action == "add" ? QString() : QStringLiteral("p_2"));
        // Opening Kid's editor already took Kid's PIN. The prompts handled further down are a
        // second question, asked at saving.
        QVERIFY(editor);
        QVERIFY(!editor->ratingNote());  // someone can lift the cap: every cap is offered
        // The full set, "No limit" included. The rows here all give a PIN to the app or to Me, so
        // the list is not cut short at PG.
        QCOMPARE(editor->ratingBox()->count(), 12);
        if (action == "add")
            editor->nameField()->setText("Teen");
        if (action == "rename")
            editor->nameField()->setText("Kiddo");
        // Starting from PG, "R" raises the cap, "G" lowers it and "No limit" removes it or creates
        // an uncapped profile. Renaming has no entry, so the box keeps its value and no approval
        // is needed.
        const QMap<QString, QString> caps{{"add", "No limit"}, {"raise", "R"}, {"clear", "No limit"}, {"lower", "G"}};
        if (caps.contains(action))
            editor->ratingBox()->setCurrentText(caps[action]);
        editor->saveButton()->click();
        for (const QString &entry : typed) {
            auto *prompt = shownDialog<PinPromptDialog>();
            QVERIFY(prompt);
            QCOMPARE(prompt->windowTitle(), title);
            QVERIFY(prompt->findChild<QLabel *>("pinReason")->text().startsWith("A profile with a rating cap is in use"));
            if (entry == "cancel") {
                prompt->cancelButton()->click();
                break;
            }
            QTest::keyClicks(prompt->field(), entry);
            prompt->submit();
            // Rows that end unsaved type a PIN that is valid for someone else, and it must be
            // refused like any wrong one.
            if (!saved)
                QCOMPARE(prompt->errorText(), QStringLiteral("Incorrect PIN"));
        }
        if (typed.isEmpty())
            QVERIFY(noDialogShows<PinPromptDialog>());
        // Giving up must leave no trace: Kid's cap is still PG and there are still three profiles.
        if (!saved) {
            QVERIFY(noDialogShows<PinPromptDialog>());
            QVERIFY(editor && editor->isVisible());  // given up at the PIN, the editor stays to lower the cap
            editor->reject();
            QCOMPARE(f.stored("p_2").maxRating, std::optional<QString>("PG"));
            QCOMPARE(f.container->read(profilesProvider).valueOr({}).size(), 3);
            return;
        }
        // The new profile makes four and is last in the list. Its missing cap shows that the
        // approved choice was stored as made.
        if (action == "add") {
            QVERIFY(waitUntil([&] { return f.container->read(profilesProvider).valueOr({}).size() == 4; }));
            const Profile teen = f.container->read(profilesProvider).valueOr({}).last();
            QCOMPARE(teen.name, QStringLiteral("Teen"));
            QVERIFY(!teen.maxRating);
            return;
        }
        // Renaming expects PG, the value from the start, so a save that touches only the name must
        // keep the cap.
        const std::optional<QString> expected = action == "raise"   ? std::optional<QString>("R")
                                                : action == "lower" ? std::optional<QString>("G")
                                                : action == "clear" ? std::nullopt
                                                                    : std::optional<QString>("PG");
        // Cap, closing and name are polled one after the other, because saving and closing the
        // editor finish on later turns of the event loop.
        QVERIFY(waitUntil([&] { return f.stored("p_2").maxRating == expected; }));
        QVERIFY(waitUntil([&] { return !editor || !editor->isVisible(); }));
        QVERIFY(waitUntil([&] { return f.stored("p_2").name == (action == "rename" ? QStringLiteral("Kiddo") : QStringLiteral("Kid")); }));
    }

    // Who deletes whom. While a capped profile is current, deleting any profile takes what raising a cap
    // takes; the profile that takes a deleted current one's place is entered as a pick of it would be, and
    // where that is refused the launch picker shows.
    void deleting_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("pins");   // who has a PIN besides the kid: "app", "me", "dad"
        QTest::addColumn<QStringList>("steps");  // after "Delete": "<prompt title>=<PIN or cancel>", or "confirm"
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("after");      // the current profile at the end
        QTest::addColumn<bool>("picker");        // the launch picker is required
        // These titles end in "=" so that a PIN or "cancel" can be appended to form a step, for
        // example "Enter PIN for Me=5555".
        const QString app = QStringLiteral("Enter PIN for Velmorane=");
        const QString either = QStringLiteral("Enter PIN for Me or Dad=");
        const QString me = QStringLiteral("Enter PIN for Me=");
        const QString dad = QStringLiteral("Enter PIN for Dad=");
        // The order of steps matters: approval for the capped user comes before the confirmation,
        // and entering the profile that takes over comes after the deletion. The app PIN covers
        // both, so Me's PIN is not asked here although it is set.
        QTest::addRow("kid deletes itself: the app PIN, which also enters Me")
            << "p_2" << "p_2" << QStringList{"app", "me"} << QStringList{app + "4321", "confirm"} << true << "default" << false;
        QTest::addRow("kid deletes itself: Me's PIN, which also enters Me")
            << "p_2" << "p_2" << QStringList{"me", "dad"} << QStringList{either + "5555", "confirm"} << true << "default" << false;
        // Dad may approve the deletion, but his PIN does not open Me. A second prompt therefore
        // follows once Kid is gone.
        QTest::addRow("kid deletes itself: Dad's PIN, then Me's")
            << "p_2" << "p_2" << QStringList{"me", "dad"} << QStringList{either + "7777", "confirm", me + "5555"} << true
            << "default" << false;
        // The refusal comes after the deletion, so it cannot bring Kid back. Me is current, but
        // the launch picker is required before going on.
        QTest::addRow("kid deletes itself: Dad's PIN, Me's refused")
            << "p_2" << "p_2" << QStringList{"me", "dad"} << QStringList{either + "7777", "confirm", me + "cancel"} << true
            << "default" << true;
        QTest::addRow("kid deletes itself: only Dad's PIN, Me has none")
            << "p_2" << "p_2" << QStringList{"dad"} << QStringList{dad + "7777", "confirm"} << true << "default" << false;
        // With no PIN to ask for, deleting is not blocked and the confirmation is the only step.
        QTest::addRow("kid deletes itself: nobody above has a PIN")
            << "p_2" << "p_2" << QStringList() << QStringList{"confirm"} << true << "default" << false;
        QTest::addRow("kid gives up at the app PIN")
            << "p_2" << "p_2" << QStringList{"app"} << QStringList{app + "cancel"} << false << "p_2" << false;
        // Dad's PIN opens Dad's editor, but with an app PIN set it does not approve the deletion.
        // Kid stays current, so nobody has to take over.
        QTest::addRow("kid deletes Dad: a wrong PIN, then the app PIN")
            << "p_2" << "p_3" << QStringList{"app", "dad"} << QStringList{app + "7777", app + "4321", "confirm"} << true << "p_2"
            << false;
        QTest::addRow("kid deletes Dad: Dad's PIN") << "p_2" << "p_3" << QStringList{"dad"} << QStringList{dad + "7777", "confirm"}
                                                  << true << "p_2" << false;
        QTest::addRow("kid deletes Dad: nobody above has a PIN")
            << "p_2" << "p_3" << QStringList() << QStringList{"confirm"} << true << "p_2" << false;
        QTest::addRow("Dad deletes the kid, as before")
            << "p_3" << "p_2" << QStringList{"app", "me"} << QStringList{"confirm"} << true << "p_3" << false;
        // Dad has no cap, so no approval comes before the confirmation. Me's PIN is asked
        // afterwards, because Me takes the place of the deleted current profile.
        QTest::addRow("Dad deletes himself: Me's PIN") << "p_3" << "p_3" << QStringList{"me"} << QStringList{"confirm", me + "5555"}
                                                     << true << "default" << false;
        QTest::addRow("Dad deletes himself: Me's PIN refused")
            << "p_3" << "p_3" << QStringList{"me"} << QStringList{"confirm", me + "cancel"} << true << "default" << true;
        QTest::addRow("Dad deletes himself: Me has no PIN")
            << "p_3" << "p_3" << QStringList() << QStringList{"confirm"} << true << "default" << false;
    }
    void deleting()
    {
        QFETCH(QString, current);
        QFETCH(QString, target);
        QFETCH(QStringList, pins);
        QFETCH(QStringList, steps);
        QFETCH(bool, deleted);
        QFETCH(QString, after);
        QFETCH(bool, picker);
        ProfilesFixture f(current, R"({"id":"p_2","name":"Kid","maxRating":"PG"},{"id":"p_3","name":"Dad"})");
        if (pins.contains("app"))
            QVERIFY(runTask(PinController(f.prefs).set("4321")).ok());
        if (pins.contains("me"))
            QVERIFY(runTask(ProfilePinController(f.prefs, "default").set("5555")).ok());
        if (pins.contains("dad"))
            QVERIFY(runTask(ProfilePinController(f.prefs, "p_3").set("7777")).ok());
        f.open(true);
        // Opens the editor of the profile to delete with that profile's own PIN. The value for Dad
        // is used only in rows where he has one.
        QPointer<ProfileEditDialog> editor = f.edit(target, target == "p_2" ? kKidPin : QStringLiteral("7777"));
        QVERIFY(editor);
        editor->deleteButton()->click();
        for (const QString &step : steps) {
            if (step == "confirm") {
                auto *confirm = shownDialog<ConfirmDialog>();
                QVERIFY(confirm);
                // The name is read while the profile still exists, so this step has to run before
                // the deletion.
                QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete %1?").arg(f.stored(target).name));
                confirm->confirmButton()->click();
                continue;
            }
            // Splits a step at the first "=": "Enter PIN for Me or Dad=7777" gives the title
            // "Enter PIN for Me or Dad" and the entry "7777".
            const QString title = step.section(u'=', 0, 0), entry = step.section(u'=', 1);
            QPointer<PinPromptDialog> prompt = shownDialog<PinPromptDialog>();
            QVERIFY(prompt);
            QCOMPARE(prompt->windowTitle(), title);
            const QString reason = prompt->findChild<QLabel *>("pinReason")->text();
            // Tells the two kinds of prompt apart by whether the target still exists: if it is
            // gone, the prompt is about entering Me, otherwise about approving the deletion.
            if (f.stored(target).id.isEmpty())
                QCOMPARE(reason, QStringLiteral("The profile in use was deleted: Me takes its place."));
            else
                QCOMPARE(reason, QStringLiteral("A profile with a rating cap is in use: deleting a profile needs this PIN."));
            if (entry == "cancel") {
                prompt->cancelButton()->click();
                QVERIFY(waitUntil([&] { return !prompt || !prompt->isVisible(); }));
                continue;
            }
            QTest::keyClicks(prompt->field(), entry);
            prompt->submit();
            // A prompt that is still visible has refused the PIN, and the next step types into it
            // again. An accepted one has to be gone before the next dialog is looked for.
            if (prompt->isVisible()) {
                QCOMPARE(prompt->errorText(), QStringLiteral("Incorrect PIN"));
                QTest::qWait(20);
            } else {
                QVERIFY(waitUntil([&] { return !prompt || !prompt->isVisible(); }));
            }
        }
        // After the listed steps nothing may be left open, so a question too many fails the row
        // just as a missing one does.
        QVERIFY(noDialogShows<PinPromptDialog>());
        QVERIFY(noDialogShows<ConfirmDialog>());
        // Works in both directions: a finished deletion makes the lookup come back empty, and an
        // abandoned one must still find the profile.
        QVERIFY(waitUntil([&] { return f.stored(target).id.isEmpty() == deleted; }));
        if (!deleted) {
            QVERIFY(editor && editor->isVisible());
            editor->reject();
        }
        QVERIFY(waitUntil([&] { return !editor || !editor->isVisible(); }));
        // Leaves time for changes that follow the closing of the editor, so the current profile
        // and the picker state are read once settled.
        QTest::qWait(20);
        QCOMPARE(f.current(), after);
        QCOMPARE(f.container->read(profilePickProvider) == ProfilePick::Required, picker);
    }

    // With nobody above the cap, a capped user may choose only caps up to the one a change starts from.
    void withoutAKeeperCapsStopAtTheCurrentOne()
    {
        // Neither the app, Me nor Dad has a PIN here, and Kid's own does not count as one that can
        // lift a cap.
        ProfilesFixture f("p_2", R"({"id":"p_2","name":"Kid","maxRating":"PG"})");
        f.open(true);
        // The limit covers both rating scales: starting from PG, the television ratings end at
        // TV-PG.
        const QStringList upToPg{"G", "PG", "TV-Y", "TV-Y7", "TV-G", "TV-PG"};
        const auto offered = [](ProfileEditDialog *editor) {
            QStringList caps;
            for (int i = 0; i < editor->ratingBox()->count(); ++i)
                caps << editor->ratingBox()->itemText(i);
            return caps;
        };
        // A new profile starts at the cap of the current one, so saving it untouched needs no
        // approval and stores PG.
        auto *fresh = f.edit({});
        QCOMPARE(offered(fresh), upToPg);
        QCOMPARE(fresh->ratingBox()->currentText(), QStringLiteral("PG"));
        QVERIFY(fresh->ratingNote() && fresh->ratingNote()->isVisibleTo(fresh));
        QCOMPARE(fresh->ratingNote()->text(),
                 QStringLiteral("Higher caps need an app PIN, and none is set."));
        fresh->nameField()->setText("Tot");
        fresh->saveButton()->click();
        QVERIFY(noDialogShows<PinPromptDialog>());
        QVERIFY(waitUntil([&] { return f.container->read(profilesProvider).valueOr({}).size() == 3; }));
        QCOMPARE(f.container->read(profilesProvider).valueOr({}).last().maxRating, std::optional<QString>("PG"));

        auto *kid = f.edit("p_2");
        QCOMPARE(offered(kid), upToPg);
        kid->reject();
        // An uncapped profile has no cap to raise: every choice stays.
        auto *me = f.edit("default");
        // Me has no cap, so the full list stays on offer and the note about higher caps is not
        // created, even while Kid is current.
        QCOMPARE(offered(me), ratingCapChoices());
        QVERIFY(!me->ratingNote());
        me->reject();
    }

    // A pick reloads the profile list; the picked profile's cap holds from the very next edit.
    void aCapHoldsRightAfterItsProfileIsPicked()
    {
        ProfilesFixture f("default", R"({"id":"p_2","name":"Kid","maxRating":"PG"})");
        f.open(true);
        // Runs edit() inside the picked signal, before control returns to the event loop. The
        // editor must know Kid's cap at that moment, with the reloaded list possibly still on its
        // way.
        connect(f.screen, &ProfilesScreen::picked, f.screen, [&f] { f.screen->edit(std::nullopt); });
        f.screen->activate("p_2");
        auto *prompt = shownDialog<PinPromptDialog>();
        QVERIFY(prompt);
        QTest::keyClicks(prompt->field(), kKidPin);
        prompt->submit();
        auto *fresh = shownDialog<ProfileEditDialog>();
        QVERIFY(fresh);
        QCOMPARE(f.current(), QStringLiteral("p_2"));
        // Both the preset PG and the note show that the new editor works under Kid's cap and no
        // longer as the uncapped Me.
        QCOMPARE(fresh->ratingBox()->currentText(), QStringLiteral("PG"));
        QVERIFY(fresh->ratingNote());
        fresh->reject();
    }

    // Once its PIN opened the editor, changing, clearing and deleting ask it no more in that visit.
    void pinAskedOncePerVisit_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addRow("set / change") << "set";
        QTest::addRow("clear") << "clear";
        QTest::addRow("delete") << "delete";
    }
    // Enters Kid's PIN once through the fixture and then checks that no prompt follows, whichever
    // button is used.
    void pinAskedOncePerVisit()
    {
        QFETCH(QString, action);
        ProfilesFixture f;
        f.open(true);
        auto *editor = f.edit("p_2");
        QVERIFY(editor);
        // All three buttons act on the same profile, so they share the unlock gained by opening
        // the editor.
        QPushButton *button = action == "set" ? editor->setPinButton()
                              : action == "clear" ? editor->clearPinButton() : editor->deleteButton();
        ProfilePinController pins(f.prefs, "p_2");
        button->click();
        QVERIFY(noDialogShows<PinPromptDialog>());
        if (action == "set") {
            auto *fresh = shownDialog<NewPinDialog>();
            QVERIFY(fresh);
            QTest::keyClicks(fresh->field(), "8642");
            QTest::keyClicks(fresh->confirmField(), "8642");
            fresh->saveButton()->click();
            // Checks the new PIN instead of whether one is set, since Kid had one from the start.
            QVERIFY(waitUntil([&] { return pins.verify("8642"); }));
        } else if (action == "clear") {
            QVERIFY(waitUntil([&] { return !pins.isSet(); }));
        } else {
            auto *confirm = shownDialog<ConfirmDialog>();
            QVERIFY(confirm);
            QVERIFY(confirm->windowTitle().contains("Kid"));
            confirm->confirmButton()->click();
            // Deleting also removes the stored PIN. If it stayed behind, a PIN would remain for a
            // profile that no longer exists.
            QVERIFY(waitUntil([&] { return f.stored("p_2").id.isEmpty() && !f.prefs->getString("pin.p_2"); }));
            QVERIFY(waitUntil([&] { return !editor->isVisible(); }));
            // Returns here because the deleted profile cannot be opened again, which is what the
            // remaining steps do.
            return;
        }
        editor->reject();
        // The same visit opens the editor again without asking; picking it does not ask either.
        f.screen->edit(f.stored("p_2"));
        // Holds after a change of PIN as well: the unlock belongs to the visit and does not lapse
        // when the digits change.
        QVERIFY(noDialogShows<PinPromptDialog>());
        editor = shownDialog<ProfileEditDialog>();
        QVERIFY(editor);
        editor->reject();
    }
};

// The test class is declared in a source file with Q_OBJECT, so the generated moc code is included
// below it, where the full class is known.
VELMORA_TEST_MAIN(TestProfilesScreen)
#include "tst_profiles_screen.moc"
