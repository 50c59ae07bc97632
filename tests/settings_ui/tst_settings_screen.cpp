// The settings page on a test container: every control saves through its setter and the values survive a
// restart; the language, PIN and server dialogs; the cloud account's tiles and signing out; the AI section.

#include "test_main.h"
#include "account_fixture.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/account/auth/account_connection.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/account/sync/sync_repo.h"
#include "data/profiles/pin_controller.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/store/pref_keys.h"
#include "settings_page_fixture.h"
#include "ui/screens/profiles/pin_dialogs.h"
#include "ui/screens/settings/about_tab.h"
#include "ui/screens/settings/ai_section.h"
#include "ui/screens/settings/cloud_tab.h"
#include "ui/screens/settings/settings_dialogs.h"
#include "ui/screens/settings/entry_tabs.h"
#include "ui/screens/settings/playback_tab.h"
#include "ui/screens/settings/security_tab.h"
#include "ui/screens/sources/login_screen.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/widgets/form_state.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/toggle_switch.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

SubtitlePrefs stored(const ContainerBuilder &setup)
{
    return SubtitlePrefsNotifier::readLocal(*setup.prefs());
}

}  // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playbackShowsStoredValuesAndSavesEachChange()
    {
        ContainerBuilder setup;
        SubtitlePrefs prefs;
        prefs.fontSize = 60;
        prefs.bgOpacity = 0.35;
        prefs.playbackSpeed = 1.1;
        prefs.subtitleLang = QStringLiteral("off");
        SubtitlePrefsNotifier::writeLocal(*setup.prefs(), prefs);
        {
            auto container = setup.build();
            SettingsPage page(*container);
            PlaybackTab *tab = page.open<PlaybackTab>("Playback");
            QVERIFY(tab);
            QVERIFY(waitUntil([&] { return tab->fontLabel()->text() == "60"; }));
            QCOMPARE(tab->fontSlider()->value(), tab->fontSlider()->maximum());
            QCOMPARE(tab->opacityLabel()->text(), QString("35%"));
            QCOMPARE(tab->speedTile()->subtitle(), QString("1.10×"));
            QCOMPARE(tab->subtitleTile()->subtitle(), QString("Off"));
            QCOMPARE(tab->audioTile()->subtitle(), QString("No preference"));
            QCOMPARE(tab->themeTile()->subtitle(), QString("Match system"));
            QVERIFY(tab->nextEpisodeSwitch()->isChecked());

            tab->opacitySlider()->setValue(7);
            tab->fontSlider()->setValue(3);
            tab->swatches().at(1)->click();
            tab->speedChoice()->setCurrentIndex(3);
            Q_EMIT tab->speedChoice()->activated(3);
            tab->skipIntroSwitch()->click();
            tab->themeSegments()->button(int(ThemeMode::Dark))->click();
            QVERIFY(waitUntil([&] { return stored(setup).autoSkipIntro && stored(setup).playbackSpeed == 1.25; }));
            QCOMPARE(stored(setup).bgOpacity, 0.7);
            QCOMPARE(stored(setup).fontSize, 24.0);
            QCOMPARE(stored(setup).textColor, qint64(0xFFFFEB3B));
            QVERIFY(waitUntil([&] { return tab->themeTile()->subtitle() == "Dark"; }));
            QVERIFY(tab->swatches().at(1)->isChecked());
            QVERIFY(!tab->swatches().at(0)->isChecked());
        }
        // A restart shows what was chosen.
        auto again = setup.build();
        SettingsPage page(*again);
        PlaybackTab *tab = page.open<PlaybackTab>("Playback");
        QVERIFY(waitUntil([&] { return tab->themeTile()->subtitle() == "Dark" && tab->fontLabel()->text() == "24"; }));
        QCOMPARE(tab->opacityLabel()->text(), QString("70%"));
    }

    void languageDialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("subtitle");
        const int audio = int(LanguageKind::Audio);
        const int subtitle = int(LanguageKind::Subtitle);
        QTest::addRow("save trims and lowers") << subtitle << "  FRA " << "Save" << "fra" << "fra";
        QTest::addRow("subtitles off") << subtitle << "eng" << "Subtitles off" << "off" << "Off";
        QTest::addRow("no preference") << audio << "eng" << "No preference" << "" << "No preference";
        QTest::addRow("cancel keeps the stored tag") << audio << "spa" << "Cancel" << "deu" << "deu";
    }
    void languageDialog()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QFETCH(QString, subtitle);
        ContainerBuilder setup;
        SubtitlePrefs prefs;
        prefs.audioLang = QStringLiteral("deu");
        prefs.subtitleLang = QStringLiteral("deu");
        SubtitlePrefsNotifier::writeLocal(*setup.prefs(), prefs);
        auto container = setup.build();
        SettingsPage page(*container);
        PlaybackTab *tab = page.open<PlaybackTab>("Playback");
        QVERIFY(tab);
        const bool audio = LanguageKind(kind) == LanguageKind::Audio;
        SettingsTile *tile = audio ? tab->audioTile() : tab->subtitleTile();
        QVERIFY(waitUntil([&] { return tile->subtitle() == "deu"; }));
        tile->setFocus();
        QTest::keyClick(tile, Qt::Key_Return);
        QDialog *dialog = page.dialog("languageDialog");
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>();
        QCOMPARE(field->text(), QString("deu"));
        field->setText(typed);
        // Enter in the field acts on nothing.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        SettingsPage::press(dialog, button);
        QVERIFY(page.noDialog("languageDialog"));
        QVERIFY(waitUntil([&] { return tile->subtitle() == subtitle; }));
        QCOMPARE(audio ? stored(setup).audioLang : stored(setup).subtitleLang, expected);
    }

    // A new app PIN is typed twice and locks only from "Lock now" or the next start.
    void pinDialogTakesFourToEightDigitsTwice()
    {
        ContainerBuilder setup;
        auto container = setup.build();
        SettingsPage page(*container);
        SecurityTab *tab = page.open<SecurityTab>("Security");
        QVERIFY(tab);
        QCOMPARE(tab->pinTile()->title(), QString("Set PIN"));
        QVERIFY(!tab->removeTile()->isVisible() && !tab->lockTile()->isVisible());
        tab->editPin();
        QDialog *dialog = page.dialog("pinDialog");
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>("pinField");
        auto *again = dialog->findChild<QLineEdit *>("pinConfirmField");
        auto *save = dialog->findChild<QPushButton *>("pinSave");
        QCOMPARE(dialog->findChild<QLabel *>("pinRule")->text(), QString("4–8 digits"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, "12a3");
        QCOMPARE(field->text(), QString("123"));
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(field, "456789");
        QCOMPARE(field->text(), QString("12345678"));
        QVERIFY(!save->isEnabled());  // not yet typed twice
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(again, "12345678");
        QVERIFY(save->isEnabled());
        QTest::keyClick(again, Qt::Key_Return);  // Enter saves
        QVERIFY(waitUntil([&] { return tab->pinTile()->title() == "Change PIN"; }));
        QVERIFY(tab->removeTile()->isVisible());
        const QString hash = setup.prefs()->getString(prefkeys::pinHash.text()).value_or(QString());
        QVERIFY2(hash.startsWith("pbkdf2$"), qPrintable(hash));
        QVERIFY(PinLock::matches("12345678", hash));
        QVERIFY(container->read(pinUnlockProvider));  // no lock during this run
        QVERIFY(tab->lockTile()->isVisible());
        tab->lockTile()->setFocus();
        QTest::keyClick(tab->lockTile(), Qt::Key_Space);
        QVERIFY(!container->read(pinUnlockProvider));
        container->notifier(pinUnlockProvider)->unlock();

        // Removing asks the PIN first and leaves the page.
        tab->removeTile()->setFocus();
        QTest::keyClick(tab->removeTile(), Qt::Key_Space);
        auto *prompt = qobject_cast<PinPromptDialog *>(page.dialog("pinPromptDialog"));
        QVERIFY(prompt);
        QTest::keyClicks(prompt->field(), "12345678");
        prompt->submit();
        QVERIFY(waitUntil([&] { return page.path() == "/"; }));
        QCOMPARE(setup.prefs()->getString(prefkeys::pinHash.text()).value_or(QString()), QString());
    }

    // Whoever finds the app unlocked cannot change or drop its PIN without knowing it.
    void changingOrRemovingAsksTheCurrentPin_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("entry");  // "cancel" presses Cancel
        QTest::addRow("change, wrong then Cancel") << false << "1111";
        QTest::addRow("change, right") << false << "2468";
        QTest::addRow("remove, wrong then Cancel") << true << "1111";
        QTest::addRow("remove, Escape") << true << "escape";
    }
    void changingOrRemovingAsksTheCurrentPin()
    {
        QFETCH(bool, remove);
        QFETCH(QString, entry);
        ContainerBuilder setup;
        QVERIFY(runTask(PinController(setup.prefs()).set("2468")).ok());
        const QString before = setup.prefs()->getString(prefkeys::pinHash.text()).value_or(QString());
        auto container = setup.build();
        container->notifier(pinUnlockProvider)->unlock();
        SettingsPage page(*container);
        SecurityTab *tab = page.open<SecurityTab>("Security");
        QVERIFY(tab);
        QVERIFY(waitUntil([&] { return tab->pinTile()->title() == "Change PIN"; }));
        if (remove)
            tab->removePin();
        else
            tab->editPin();
        auto *prompt = qobject_cast<PinPromptDialog *>(page.dialog("pinPromptDialog"));
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QString("Enter PIN for Velmorane"));
        if (entry == "escape") {
            QTest::keyClick(prompt->field(), Qt::Key_Escape);
        } else {
            QTest::keyClicks(prompt->field(), entry);
            prompt->submit();
        }
        if (entry == "2468") {
            QVERIFY(page.dialog("pinDialog"));
            return;
        }
        if (entry != "escape") {
            QCOMPARE(prompt->errorText(), QString("Incorrect PIN"));
            prompt->cancelButton()->click();
        }
        QTest::qWait(100);
        for (QDialog *d : page.window->findChildren<QDialog *>("pinDialog"))
            QVERIFY(!d->isVisible());
        QCOMPARE(page.path(), QString("/settings"));
        QCOMPARE(setup.prefs()->getString(prefkeys::pinHash.text()).value_or(QString()), before);
    }

    // The app PIN lifts rating caps, so a capped profile sets the first one only with the PIN that could
    // lift them until then: an uncapped profile's.
    void aCappedProfileSetsTheFirstAppPinBehindAnUncappedOne()
    {
        ContainerBuilder setup;
        setup.prefs()->setString("profiles.v1", R"([{"id":"default","name":"Me"},{"id":"p_2","name":"Kid","maxRating":"PG"}])");
        setup.prefs()->setString("profiles.current", "p_2");
        QVERIFY(runTask(ProfilePinController(setup.prefs(), "default").set("5555")).ok());
        auto container = setup.build();
        SettingsPage page(*container);
        SecurityTab *tab = page.open<SecurityTab>("Security");
        QVERIFY(tab);
        for (const QString &entry : {QStringLiteral("1234"), QStringLiteral("5555")}) {
            tab->editPin();
            auto *prompt = qobject_cast<PinPromptDialog *>(page.dialog("pinPromptDialog"));
            QVERIFY(prompt);
            QCOMPARE(prompt->windowTitle(), QString("Enter PIN for Me"));
            QTest::keyClicks(prompt->field(), entry);
            prompt->submit();
            if (entry == "5555")
                break;
            QCOMPARE(prompt->errorText(), QString("Incorrect PIN"));
            prompt->cancelButton()->click();
            QTest::qWait(50);
            for (QDialog *d : page.window->findChildren<QDialog *>("pinDialog"))
                QVERIFY(!d->isVisible());
        }
        QVERIFY(page.dialog("pinDialog"));
        QCOMPARE(setup.prefs()->getString(prefkeys::pinHash.text()).value_or(QString()), QString());
    }

    void serverUrlOfBlanksChangesNothing()
    {
        ContainerBuilder setup;
        setup.prefs()->setString(kServerUrlPrefKey, QStringLiteral("https://old.example.com"));
        auto container = setup.build();
        SettingsPage page(*container);
        CloudTab *tab = page.open<CloudTab>("Cloud");
        QVERIFY(tab);
        QVERIFY(waitUntil([&] { return tab->serverTile()->isVisible(); }));
        QCOMPARE(tab->serverTile()->subtitle(), QString("https://old.example.com"));
        for (const QString &typed : {QStringLiteral("    "), QStringLiteral("  https://new.example.com  ")}) {
            tab->editServerUrl();
            QDialog *dialog = page.dialog("settingsDialog");
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>();
            QCOMPARE(field->text(), tab->serverTile()->subtitle());
            field->setText(typed);
            SettingsPage::press(dialog, "Save");
            QVERIFY(page.noDialog("settingsDialog"));
        }
        QVERIFY(waitUntil([&] { return tab->serverTile()->subtitle() == "https://new.example.com"; }));
        QCOMPARE(setup.prefs()->getString(kServerUrlPrefKey).value_or(QString()), QString("https://new.example.com"));

        // Return in the field saves as "Save" does; blanks still change nothing.
        for (const QString &typed : {QStringLiteral("   "), QStringLiteral("https://typed.example.com ")}) {
            tab->editServerUrl();
            QDialog *dialog = page.dialog("settingsDialog");
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>();
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(page.noDialog("settingsDialog"));
        }
        QVERIFY(waitUntil([&] { return tab->serverTile()->subtitle() == "https://typed.example.com"; }));
        QCOMPARE(setup.prefs()->getString(kServerUrlPrefKey).value_or(QString()), QString("https://typed.example.com"));
    }

    // Signed out, or with a saved sign-in the server no longer takes: a wrong password on the page the tile
    // opens shows on that page only, and the tile still leads back to it.
    void aRefusedPasswordLeavesTheWayToSignIn_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addRow("never signed in") << false;
        QTest::addRow("sign-in expired") << true;
    }
    void aRefusedPasswordLeavesTheWayToSignIn()
    {
        QFETCH(bool, expired);
        AccountFixture account;
        const QString ann = account.server.addUser("ann@example.com", "pw-ann");
        if (expired)
            account.persistSignIn(ann, account.server.tokenFor(ann, QDateTime::currentSecsSinceEpoch() - 60));
        auto container = account.container();
        SettingsPage page(*container);
        CloudTab *tab = page.open<CloudTab>("Cloud");
        QVERIFY(tab);
        QVERIFY(waitUntil([&] { return tab->accountTile()->title() == "Sign in to sync"; }));
        const QString subtitle = tab->accountTile()->subtitle();
        QCOMPARE(subtitle.startsWith("Cloud sign-in expired."), expired);

        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(tab->accountTile()->isPressable());
            Q_EMIT tab->accountTile()->pressed();
            QVERIFY(waitUntil([&] { return page.path() == "/login"; }));
            auto *login = page.window->findChild<LoginScreen *>();
            QVERIFY(login);
            login->emailField()->setText("ann@example.com");
            login->passwordField()->setText("wrong");
            QTest::keyClick(login->passwordField(), Qt::Key_Return);
            QVERIFY(waitUntil([&] { return !login->form()->isBusy() && !login->form()->error().isEmpty(); }));
            QCOMPARE(login->form()->error(), QString("Wrong email or password."));
            login->close();
            QVERIFY(waitUntil([&] { return page.path() == "/settings"; }));
            QCOMPARE(tab->accountTile()->title(), QString("Sign in to sync"));
            QCOMPARE(tab->accountTile()->subtitle(), subtitle);
            QVERIFY(!tab->signOutTile()->isVisible());
        }
    }

    // An account that could not be read says so, and a press reads it again.
    void anUnreadableAccountIsTriedAgain()
    {
        AccountFixture account;
        bool unreadable = true;
        auto container = account.container({syncRepoProvider.overrideWith(
            [&unreadable](Ref ref) -> QCoro::Task<std::shared_ptr<SyncRepo>> {
                const QString url = co_await ref.watchAsync(serverUrlProvider);
                std::shared_ptr<PrefStore> prefs = co_await ref.watchAsync(sharedPrefsProvider);
                if (unreadable)
                    throw ProgrammingError(QStringLiteral("The stored sign-in could not be read"));
                auto connection = std::make_shared<AccountConnection>(
                    std::make_shared<RecordApiClient>(url, ref.read(clockProvider)), prefs,
                    ref.read(credentialStoreProvider));
                co_await connection->restore();
                co_return std::make_shared<SyncRepo>(connection, ref.read(clockProvider));
            })});
        SettingsPage page(*container);
        CloudTab *tab = page.open<CloudTab>("Cloud");
        QVERIFY(tab);
        QVERIFY(waitUntil([&] { return tab->accountTile()->title().startsWith("Sync error: "); }));
        QCOMPARE(tab->accountTile()->subtitle(), QString("Tap to try again."));
        unreadable = false;
        Q_EMIT tab->accountTile()->pressed();
        QVERIFY(waitUntil([&] { return tab->accountTile()->title() == "Sign in to sync"; }));
        QVERIFY(tab->serverTile()->isVisible());
        QCOMPARE(page.path(), QString("/settings"));
    }

    void signingOut_data()
    {
        QTest::addColumn<bool>("switching");
        QTest::addColumn<bool>("storeFails");
        QTest::addRow("sign out") << false << false;
        QTest::addRow("switch account") << true << false;
        QTest::addRow("sign out fails") << false << true;
    }
    void signingOut()
    {
        QFETCH(bool, switching);
        QFETCH(bool, storeFails);
        AccountFixture account;
        account.addSignedInUser("ann@example.com");
        auto container = account.container();
        SettingsPage page(*container);
        CloudTab *tab = page.open<CloudTab>("Cloud");
        QVERIFY(tab);
        QVERIFY(waitUntil([&] { return tab->accountTile()->title() == "ann@example.com"; }));
        QCOMPARE(tab->accountTile()->subtitle(), QString("Synced to your Velmorane account"));
        QVERIFY(tab->devicesTile()->isVisible());
        QVERIFY(tab->signOutTile()->isVisible());
        QCOMPARE(tab->signOutTile()->subtitle(), QString("ann@example.com"));

        // Cancelling does nothing.
        tab->confirmSignOut(switching);
        auto *confirm = qobject_cast<ConfirmDialog *>(page.dialog("confirmDialog"));
        QVERIFY(confirm);
        confirm->cancelButton()->click();
        QVERIFY(page.noDialog("confirmDialog"));
        QCOMPARE(page.path(), QString("/settings"));

        account.credentials->setUnavailable(storeFails);
        tab->confirmSignOut(switching);
        confirm = qobject_cast<ConfirmDialog *>(page.dialog("confirmDialog"));
        QVERIFY(confirm);
        QCOMPARE(confirm->confirmButton()->text(), switching ? QString("Switch account") : QString("Sign out"));
        confirm->confirmButton()->click();
        if (storeFails) {
            QVERIFY(waitUntil([&] { return page.snack().startsWith("Sign out failed: "); }));
            QCOMPARE(page.path(), QString("/settings"));
            return;
        }
        QVERIFY(waitUntil([&] { return page.path() == "/login"; }));
        QCOMPARE(routerDepth(page), 1);
    }

    void aiSection()
    {
        ContainerBuilder setup;
        auto container = setup.build();
        SettingsPage page(*container);
        AiSection *ai = page.open<AiSection>("AI");
        QVERIFY(ai);
        // No key: the switches show their flags (on) and cannot be used.
        QVERIFY(waitUntil([&] { return ai->imagesSwitch()->isChecked(); }));
        for (ToggleSwitch *s : {ai->imagesSwitch(), ai->textSwitch(), ai->embeddingsSwitch()})
            QVERIFY(!s->isEnabled());
        QCOMPARE(ai->keyField()->echoMode(), QLineEdit::Password);
        ai->revealAction()->trigger();
        QCOMPARE(ai->keyField()->echoMode(), QLineEdit::Normal);
        ai->revealAction()->trigger();
        QVERIFY(setup.credentials()->entries().isEmpty());

        ai->keyField()->setText("  sk-test-1  ");
        ai->saveButton()->click();
        QVERIFY(waitUntil([&] { return ai->imagesSwitch()->isEnabled(); }));
        QCOMPARE(setup.credentials()->entries().value(kAiKeyName), QString("sk-test-1"));
        QVERIFY(waitUntil([&] { return page.snack() == "API key saved"; }));
        QCOMPARE(page.snacks->duration(), std::chrono::milliseconds(4000));

        // A typed key that is not saved does not go with a switch.
        ai->keyField()->setText("sk-typed-only");
        ai->textSwitch()->click();
        QVERIFY(waitUntil([&] { return !container->read(aiSettingsProvider).valueOr(AiSettings{}).enableText; }));
        QCOMPARE(setup.credentials()->entries().value(kAiKeyName), QString("sk-test-1"));

        // Saving an empty key removes it; the flags stay as they were.
        ai->keyField()->clear();
        ai->saveButton()->click();
        QVERIFY(waitUntil([&] { return !ai->imagesSwitch()->isEnabled(); }));
        QVERIFY(!setup.credentials()->entries().contains(kAiKeyName));
        QVERIFY(!ai->textSwitch()->isChecked());
        QVERIFY(ai->imagesSwitch()->isChecked());

        // Back on the tab, the field is filled from the saved key again.
        ai->keyField()->setText("unsaved");
        page.open<CloudTab>("Cloud");
        AiSection *fresh = page.open<AiSection>("AI");
        QVERIFY(waitUntil([&] { return page.screen()->tab<AiSection>() == fresh && fresh->keyField()->text().isEmpty(); }));
    }

    void profilesAndAbout()
    {
        ContainerBuilder setup;
        auto container = setup.build();
        SettingsPage page(*container);
        ProfilesTab *profiles = page.open<ProfilesTab>("Profiles");
        QVERIFY(profiles);
        QVERIFY(waitUntil([&] { return profiles->profileTile()->subtitle() == "Add a profile to keep favorites separate"; }));
        QCOMPARE(profiles->profileTile()->title(), QString("Me"));
        AboutTab *about = page.open<AboutTab>("About");
        QVERIFY(about);
        QVERIFY(about->versionTile()->subtitle().startsWith("Version "));
        QVERIFY(about->findChild<SettingsTile *>("aboutPlatform"));
        QCOMPARE(about->findChild<SettingsTile *>("aboutPlatform")->subtitle(), QString("Linux"));
        profiles->profileTile()->setFocus();
        page.open<ProfilesTab>("Profiles");
        QTest::keyClick(profiles->profileTile(), Qt::Key_Enter);
        QCOMPARE(page.path(), QString("/profiles"));
    }

    // A PIN store that cannot be read is said as every page says a failure, never in the reader's raw text.
    void unreadablePinStoreIsSaidInWords()
    {
        ContainerBuilder setup;
        const QString raw = QStringLiteral("Malformed JSON in the stored \"pin.hash\" at offset 0: illegal value");
        auto container = setup.build({pinControllerProvider.overrideWith(
            [raw](Ref) -> QCoro::Task<std::shared_ptr<PinController>> {
                throw Exception(raw, Recovery::Permanent);
                co_return std::shared_ptr<PinController>();
            })});
        SettingsPage page(*container);
        auto *error = page.screen()->findChild<QLabel *>("settingsError");
        QVERIFY(error);
        QVERIFY(waitUntil([&] { return !error->text().isEmpty(); }));
        QCOMPARE(error->text(), QStringLiteral("Error: The settings saved on this computer could not be read."));
    }

private:
    static int routerDepth(const SettingsPage &page) { return int(page.router->paths().size()); }
};

VELMORA_TEST_MAIN(TestSettingsScreen)

#include "tst_settings_screen.moc"
