/*
 * Drives the lineup wizard as a user would, through its chips, switches and buttons, then checks
 * what it shows and what ends up in storage. Apart from the home screen test, which builds its own
 * container, a test creates a WizardFixture, seeds stored values through it and calls open(),
 * which loads them and creates the screen. Choices made in the step widgets feed the wizard's
 * choices and live count, and a search adds picks scored against a fake embeddings server. Seeding
 * has to come before open(), because the wizard takes its first choices from what is loaded there.
 */
#include "test_main.h"
#include "container_builder.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/favorites/favorites_notifier.h"
#include "data/live/channel_prefs_notifier.h"
#include "fake_ai_server.h"
#include "fake_sync_repo.h"
#include "data/live/channel_loader.h"
#include "ui/screens/live/home_screen.h"
#include "ui/widgets/bottom_sheet.h"
#include "source_builder.h"
#include "task_wait.h"
#include "ui/screens/live/lineup_wizard/lineup_steps.h"
#include "ui/screens/live/lineup_wizard/lineup_wizard_screen.h"
#include "ui/screens/live/lineup_wizard/step_refine.h"
#include "ui/widgets/snack_bar_host.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

// The provider id matches the fixture's source id. Nothing but name and group describes the
// content, so category, language and quality have to be worked out from those two.
Channel wizardChannel(const QString &id, const QString &name, const QString &group)
{
    Channel c;
    c.id = id;
    c.providerId = QStringLiteral("w1");
    c.name = name;
    c.group = group;
    c.url = QStringLiteral("http://127.0.0.1:1/") + id + QStringLiteral(".ts");
    return c;
}

// Eight rows, of which three are hidden at the start: n2 and x1 as cruft, a1 as adult, leaving 5.
// s1, s2 and f1 make up the sports count of 3, f1 is the French one, and s1 is the single 4K row.
// The counts and ids written out in the tests rest on this list, so changing a row means going
// through them again.
QList<Channel> wizardLineUp()
{
    return {wizardChannel(QStringLiteral("n1"), QStringLiteral("World News HD"), QStringLiteral("UK | News")),
            wizardChannel(QStringLiteral("n2"), QStringLiteral("News 24/7"), QStringLiteral("UK | News")),
            wizardChannel(QStringLiteral("s1"), QStringLiteral("Sports Arena 4K"), QStringLiteral("UK | Sports")),
            wizardChannel(QStringLiteral("s2"), QStringLiteral("Football Live SD"), QStringLiteral("UK | Sports")),
            wizardChannel(QStringLiteral("f1"), QStringLiteral("Sport Plus"), QStringLiteral("FR | Sports")),
            wizardChannel(QStringLiteral("a1"), QStringLiteral("Late Night"), QStringLiteral("Adult")),
            wizardChannel(QStringLiteral("k1"), QStringLiteral("Cartoon Time"), QStringLiteral("Kids")),
            wizardChannel(QStringLiteral("x1"), QStringLiteral("===="), QStringLiteral("UK | News"))};
}

// Members are destroyed in reverse order: first the window with the wizard it owns, then the
// container, then the builder, sync repo and fake server. Declaring container after window would
// destroy it while the wizard built on it still exists.
struct WizardFixture
{
    FakeAiServer ai;
    std::shared_ptr<FakeSyncRepo> sync = std::make_shared<FakeSyncRepo>();
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    IptvProviderPtr source = sources::m3u(QStringLiteral("w1"), QStringLiteral("http://127.0.0.1:1/w1.m3u")).name(QStringLiteral("Demo")).ptr();
    QWidget window;
    // The window owns the screen as its parent; this pointer becomes null if the screen is
    // deleted.
    QPointer<LineupWizardScreen> wizard;

    // An empty key writes no credential at all, which gives the state of a user without one. The
    // write is awaited, so it has finished before open() builds the container.
    explicit WizardFixture(const QString &key = QStringLiteral("sk-test"))
    {
        sync->signedIn = false;
        setup.withSync(sync);
        if (!key.isEmpty())
            QVERIFY(runTask(setup.credentials()->write(kAiKeyName, key)).ok());
    }
    // Stores the prefs under the key the notifier uses for this source, so they look like the
    // result of an earlier session. Call it before open(), which loads them.
    void saved(const ChannelPrefs &prefs)
    {
        setup.prefs()->setJson(ChannelPrefsNotifier::localKey(source->id), prefs.toJson());
    }
    // The channel prefs are loaded to the end before the screen is constructed, so the screen can
    // start from the stored choices; applySavesAndDropsSavedAdult compares them right after this
    // call.
    void open(QList<Channel> channels = wizardLineUp())
    {
        container = setup.build({aiServiceConfigProvider.overrideWithValue(AiServiceConfig{ai.url(), {}})});
        QVERIFY(runTask(container->readAsync(channelPrefsProvider(source->id))).ok());
        // The outcome is awaited but not checked: applyFailureKeepsTheWizardOpen stores unreadable
        // favourites, and a QVERIFY here would leave open() before the wizard exists.
        const auto favouritesLoaded = runTask(container->readAsync(favoritesProvider));  // or failed, as a test wants
        Q_UNUSED(favouritesLoaded)
        window.resize(1000, 760);
        // Owned by the window through its parent. It has to be in the wizard's window, since the
        // failure test looks it up from the wizard.
        new SnackBarHost(&window);
        wizard = new LineupWizardScreen(*container, std::move(channels), source, &window);
        wizard->resize(window.size());
        window.show();
    }
    // Reads the store and not the provider, so it shows what was really persisted, not state held
    // in memory.
    ChannelPrefs stored() const
    {
        return ChannelPrefs::fromJson(setup.prefs()->getJson(ChannelPrefsNotifier::localKey(source->id), JsonShape::Object)->object());
    }
    // Falls back to an empty list when the provider has no value, so an empty result alone does
    // not prove that the favourites were loaded.
    QStringList favourites() const { return container->read(favoritesProvider).valueOr(QStringList{}); }
    // Waits until the wizard is no longer busy, so callers can check picks, errors and requests
    // straight away. Calling it again from the last step works too, as refineFindsAndPinsMatches
    // does.
    void search(const QString &query)
    {
        wizard->skipToEnd();
        wizard->refineStep()->query()->setPlainText(query);
        wizard->runRefine();
        QTRY_VERIFY(!wizard->busy());
    }
    // A key without a string value is recorded as "?", so it still counts when two snapshots are
    // compared for added or removed keys.
    QMap<QString, QString> storeSnapshot() const
    {
        QMap<QString, QString> all;
        for (const QString &key : setup.prefs()->keys())
            all.insert(key, setup.prefs()->getString(key).value_or(QStringLiteral("?")));
        return all;
    }
};

// A vector at exactly this cosine to {1, 0}.
QList<double> atCosine(double c)
{
    // The length is 1, so the dot product with {1, 0} is the cosine itself: 0.3 gives about {0.3,
    // 0.954}. c must lie within -1 to 1, or the square root is NaN.
    return {c, std::sqrt(1 - c * c)};
}

}  // namespace

class TestLineupWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameAndSteps()
    {
        WizardFixture f;
        f.open();
        QCOMPARE(f.wizard->findChild<QLabel *>(QStringLiteral("wizardTitle"))->text(), QStringLiteral("Tidy Demo"));
        // Cruft (the separator, the 24/7 row) and the adult group are hidden from the start.
        QCOMPARE(f.wizard->countLabel()->text(), QStringLiteral("5 channels visible"));
        QVERIFY(f.wizard->backButton()->isHidden());
        QCOMPARE(f.wizard->mainButton()->text(), QStringLiteral("Next  →"));
        // Turning the cruft switch over brings back n2 and x1 while a1 stays hidden: 5 + 2 = 7.
        f.wizard->cleanupStep()->cruftSwitch()->click();
        QCOMPARE(f.wizard->countLabel()->text(), QStringLiteral("7 channels visible"));
        f.wizard->next();
        QCOMPARE(f.wizard->step(), 1);
        QVERIFY(f.wizard->categoriesStep()->chip(QStringLiteral("sports")));
        QCOMPARE(f.wizard->categoriesStep()->chip(QStringLiteral("sports"))->text(), QStringLiteral("Sports · 3"));
        f.wizard->categoriesStep()->action(QStringLiteral("Select all (skip adult)"))->click();
        QVERIFY(!f.wizard->choices().categories.contains(QStringLiteral("adult")));
        QVERIFY(f.wizard->choices().categories.contains(QStringLiteral("kids")));
        f.wizard->skipToEnd();
        QCOMPARE(f.wizard->step(), 4);
        QVERIFY(f.wizard->skipButton()->isHidden());
        QCOMPARE(f.wizard->mainButton()->text(), QStringLiteral("✓  Apply lineup"));
        // Back from step 4 lands on step 3, quality, whose chips are looked up by the enum's
        // integer value as text.
        f.wizard->back();
        QCOMPARE(f.wizard->qualityStep()->chip(QString::number(int(ChannelQuality::uhd)))->text(), QStringLiteral("4K / UHD · 1"));
        // The preset keeps unknown, so a channel whose name gives no quality, such as Sport Plus,
        // is not lost; sd is left out. The extra parentheses around the expected set stop the
        // macro from splitting it at its commas.
        f.wizard->qualityStep()->action(QStringLiteral("HD and above"))->click();
        QCOMPARE(f.wizard->choices().qualities,
                 (QSet<ChannelQuality>{ChannelQuality::uhd, ChannelQuality::fhd, ChannelQuality::hd, ChannelQuality::unknown}));
        QVERIFY(f.wizard->qualityStep()->chip(QString::number(int(ChannelQuality::hd)))->isChecked());
    }

    // Goes through the real entry point, so open() is not used: the source list and channels come
    // from the container, and the home screen creates the wizard itself.
    void homeOpensTheWizard()
    {
        WizardFixture f;
        f.setup.withSources({*f.source});
        // The coroutine lambda captures nothing. Captures would live in the lambda object and not
        // in the coroutine frame, so they could be gone by the time it resumes.
        f.container = f.setup.build({channelsProvider.overrideWith(
            [](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return wizardLineUp(); })});
        f.window.resize(1280, 800);
        auto *home = new HomeScreen(*f.container, &f.window);
        home->resize(f.window.size());
        f.window.show();
        // The tune action is clicked once the content is up, because the channels arrive
        // asynchronously.
        QTRY_COMPARE(home->body(), HomeScreen::Body::content);
        home->tuneAction()->click();
        LineupWizardScreen *wizard = nullptr;
        // The assignment is evaluated again on every try, so wizard is set as soon as the sheet
        // has created the screen.
        QTRY_VERIFY((wizard = f.window.findChild<LineupWizardScreen *>()));
        QVERIFY(BottomSheet::of(wizard));
        QCOMPARE(wizard->countLabel()->text(), QStringLiteral("5 channels visible"));
        wizard->cancel();
        QTRY_VERIFY(!f.window.findChild<LineupWizardScreen *>());
    }

    // Category and language must both match. n1 is news but not French, f1 is French but not news,
    // and n2 and x1 are already hidden as cruft, so nothing is left.
    void frenchSportsNotCounted()
    {
        WizardFixture f;
        f.open();
        f.wizard->next();
        f.wizard->categoriesStep()->chip(QStringLiteral("news"))->click();
        f.wizard->next();
        f.wizard->languagesStep()->chip(QStringLiteral("fr"))->click();
        // The French sports channel would pass the home's language shortcut; the wizard's count leaves it out.
        QCOMPARE(f.wizard->liveCount(), 0);
    }

    // The adult switch is left at its default, so applying drops the saved adult category while
    // news and the language survive. The old hidden group and hidden k1 are replaced, not merged:
    // the new list is a1 for adult plus n2 and x1 for cruft. No search was run, so no favourites
    // are added.
    void applySavesAndDropsSavedAdult()
    {
        WizardFixture f;
        ChannelPrefs before;
        before.categories = {QStringLiteral("adult"), QStringLiteral("news")};
        before.languages = {QStringLiteral("en")};
        before.hiddenGroups = {QStringLiteral("Kids")};
        before.hiddenChannels = {QStringLiteral("k1")};
        f.saved(before);
        f.open();
        QCOMPARE(f.wizard->choices().categories, before.categories);
        QSignalSpy closed(f.wizard.data(), &LineupWizardScreen::closed);
        f.wizard->skipToEnd();
        f.wizard->mainButton()->click();
        // Applying saves asynchronously, so the signal is waited for before the store is read.
        QTRY_COMPARE(closed.size(), 1);
        const ChannelPrefs after = f.stored();
        QCOMPARE(after.categories, QSet<QString>{QStringLiteral("news")});
        QCOMPARE(after.languages, before.languages);
        QVERIFY(after.hiddenGroups.isEmpty());
        QCOMPARE(after.hiddenChannels, (QSet<QString>{QStringLiteral("a1"), QStringLiteral("n2"), QStringLiteral("x1")}));
        QVERIFY(after.setupCompleted);
        QVERIFY(f.favourites().isEmpty());
    }

    // Touches every step and runs a search before cancelling, so a step that saved early would
    // show up in the snapshot. The favourite toggled first makes sure there is stored data that
    // could be damaged.
    void cancelLeavesStoresUntouched()
    {
        WizardFixture f;
        f.open();
        QVERIFY(runTask(f.container->notifier(favoritesProvider)->toggle(QStringLiteral("k1"))).ok());
        const auto before = f.storeSnapshot();
        f.wizard->cleanupStep()->adultSwitch()->click();
        f.wizard->next();
        f.wizard->categoriesStep()->chip(QStringLiteral("sports"))->click();
        f.wizard->next();
        f.wizard->languagesStep()->chip(QStringLiteral("en"))->click();
        f.wizard->next();
        f.wizard->qualityStep()->chip(QString::number(int(ChannelQuality::sd)))->click();
        f.search(QStringLiteral("sports football"));
        QVERIFY(!f.wizard->picks().isEmpty());
        QSignalSpy closed(f.wizard.data(), &LineupWizardScreen::closed);
        f.wizard->cancel();
        // Checked without waiting: cancel() emits closed before it returns.
        QCOMPARE(closed.size(), 1);
        auto after = f.storeSnapshot();
        // Entries under this prefix are left out of the comparison; they belong to the embeddings
        // search, not to the choices that cancelling must discard.
        after.removeIf([](auto it) { return it.key().startsWith(QLatin1String("ai.emb.")); });
        QCOMPARE(after, before);
    }

    void refineFindsAndPinsMatches()
    {
        WizardFixture f;
        f.open();
        QVERIFY(runTask(f.container->notifier(favoritesProvider)->toggle(QStringLiteral("s2"))).ok());
        // A blank query counts as nothing to search for: no request is sent and no error is shown.
        f.search(QStringLiteral("   "));
        QCOMPARE(f.ai.requests().size(), 0);
        QVERIFY(f.wizard->refineStep()->errorLabel()->isHidden());

        f.search(QStringLiteral(" football live "));
        QVERIFY(!f.wizard->picks().isEmpty());
        // The query goes out first, trimmed and on its own; the channel names follow in the second
        // request.
        QCOMPARE(f.ai.embeddingInputs().first(), QStringList{QStringLiteral("football live")});
        // Cruft names are never sent.
        QVERIFY(!f.ai.embeddingInputs().at(1).contains(QStringLiteral("News 24/7")));
        QCOMPARE(f.wizard->picks().first().first, QStringLiteral("s2"));
        QVERIFY(f.wizard->refineStep()->picksLine()->text().endsWith(QStringLiteral(" matches will be pinned to favorites:")));
        QVERIFY(f.wizard->refineStep()->pickRows().first().startsWith(QStringLiteral("Football Live SD|UK | Sports|")));

        QSignalSpy closed(f.wizard.data(), &LineupWizardScreen::closed);
        // s2 is a favourite before applying and is also a pick. Applying has to add what is
        // missing; toggling each pick would remove s2.
        f.wizard->apply();
        QTRY_COMPARE(closed.size(), 1);
        const QStringList favourites = f.favourites();
        QVERIFY(favourites.contains(QStringLiteral("s2")));  // already one, not toggled away
        for (const Pick &p : f.wizard->picks())
            QVERIFY2(favourites.contains(p.first), qPrintable(p.first));
    }

    // Broken JSON in the favourites store makes the second half of applying fail. The wizard then
    // reports the error, does not emit closed and keeps its button enabled, so the user can try
    // again.
    void applyFailureKeepsTheWizardOpen()
    {
        WizardFixture f;
        f.setup.prefs()->setString(QStringLiteral("favorites.default"), QStringLiteral("[oops"));
        f.open();
        f.search(QStringLiteral("football live"));
        QVERIFY(!f.wizard->picks().isEmpty());
        QSignalSpy closed(f.wizard.data(), &LineupWizardScreen::closed);
        f.wizard->apply();
        SnackBarHost *snacks = SnackBarHost::of(f.wizard);
        QTRY_VERIFY(snacks->isShowing());
        QVERIFY2(snacks->message().startsWith(QStringLiteral("Apply lineup failed: ")), qPrintable(snacks->message()));
        QCOMPARE(closed.size(), 0);
        QVERIFY(f.wizard->mainButton()->isEnabled());
        QVERIFY(f.stored().setupCompleted);  // the line-up itself was saved before the favourites
    }

    // The lower limit is inclusive: 0.3 becomes a pick shown as 30%, while 0.299 does not. The
    // remaining names are set at a right angle to the query, which scores 0, so they cannot
    // disturb the result.
    void scoresAtTheThreshold()
    {
        WizardFixture f;
        f.ai.setVector(QStringLiteral("q"), {1, 0});
        f.ai.setVector(QStringLiteral("World News HD"), atCosine(0.299));
        f.ai.setVector(QStringLiteral("Sports Arena 4K"), atCosine(0.3));
        for (const QString &name : {QStringLiteral("Football Live SD"), QStringLiteral("Sport Plus"), QStringLiteral("Late Night"),
                                    QStringLiteral("Cartoon Time")})
            f.ai.setVector(name, {0, 1});
        f.open();
        f.search(QStringLiteral("q"));
        QCOMPARE(f.wizard->refineStep()->pickRows(), QStringList{QStringLiteral("Sports Arena 4K|UK | Sports|30%")});
        QCOMPARE(f.wizard->refineStep()->picksLine()->text(), QStringLiteral("1 matches will be pinned to favorites:"));
    }

    // Scores run from 0.31 for c0 to 0.31 + 44/100 = 0.75 for c44, all above the 0.3 limit, so the
    // cap alone brings 45 matches down to 30. The best match comes first, hence c44.
    void picksCappedAtThirty()
    {
        WizardFixture f;
        QList<Channel> channels;
        for (int i = 0; i < 45; ++i) {
            channels << wizardChannel(QStringLiteral("c%1").arg(i), QStringLiteral("Match %1").arg(i), QStringLiteral("Sports"));
            f.ai.setVector(QStringLiteral("Match %1").arg(i), atCosine(0.31 + i / 100.0));
        }
        f.ai.setVector(QStringLiteral("q"), {1, 0});
        f.open(channels);
        f.search(QStringLiteral("q"));
        QCOMPARE(f.wizard->picks().size(), 30);
        QVERIFY(f.wizard->refineStep()->picksLine()->text().startsWith(QStringLiteral("30 ")));
        QCOMPARE(f.wizard->picks().first().first, QStringLiteral("c44"));
    }

    void refineFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("embeddingsOn");
        QTest::addColumn<bool>("queryFails");
        QTest::addColumn<QString>("error");
        const QString settings = QStringLiteral("Enable embeddings + add an OpenAI API key in Settings → AI.");
        QTest::newRow("no key") << QString() << true << false << settings;
        QTest::newRow("embeddings off") << QStringLiteral("sk-test") << false << false << settings;
        QTest::newRow("query has no vector") << QStringLiteral("sk-test") << true << true << QStringLiteral("Embeddings unavailable.");
    }
    // Key, switch and server failure are set up before open(). The two settings cases must stop
    // before any request is sent, while the query failure shows up after two. In all three the
    // find button ends with its normal label and there are no picks.
    void refineFailures()
    {
        QFETCH(QString, key);
        QFETCH(bool, embeddingsOn);
        QFETCH(bool, queryFails);
        QFETCH(QString, error);
        WizardFixture f(key);
        if (!embeddingsOn)
            f.setup.prefs()->setBool(QStringLiteral("ai_enable_embeds"), false);
        if (queryFails)
            f.ai.failEmbeddingsRequest(1);
        f.open();
        f.search(QStringLiteral("news"));
        QCOMPARE(f.wizard->refineStep()->errorLabel()->text(), error);
        QVERIFY(f.wizard->picks().isEmpty());
        QCOMPARE(f.ai.embeddingsRequests(), queryFails ? 2 : 0);
        QCOMPARE(f.wizard->refineStep()->findButton()->text(), QStringLiteral("⌕  Find matches"));
    }
};

// The generated .moc file has to be included after this because the Q_OBJECT class is defined in a
// .cpp file.
VELMORA_TEST_MAIN(TestLineupWizard)
#include "tst_lineup_wizard.moc"
