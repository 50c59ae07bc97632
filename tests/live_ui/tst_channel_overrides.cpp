/*
 * Tests the screen that lists stored audio and subtitle choices per channel, and the two text
 * helpers that label its rows. The screen tests write entries through the overrides notifier, then
 * build the screen on the same container, so an action in the screen can be checked both in its
 * list and in the stored value. Loading, naming and clearing finish at some later time, which is
 * why most screen checks poll with the QTRY macros instead of comparing at once.
 */
#include "test_main.h"
#include "container_builder.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/live/channel_loader.h"
#include "data/playback/playback_notifier.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/services.h"
#include "platform/state/state.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"
#include "ui/screens/live/channel_overrides_screen.h"
#include "ui/screens/live/pretty_id.h"
#include "ui/widgets/confirm_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

// Takes the audio first and the subtitles second. An absent value means nothing was chosen for
// that kind of track, which differs from the text "off", a stored choice of its own.
ChannelTrackOverride tracks(std::optional<QString> a, std::optional<QString> s)
{
    return {std::move(a), std::move(s)};
}

// A source whose line-up names one channel and whose films name one film; nothing else is known.
std::vector<ProviderOverride> namingSources()
{
    // Both replacements ignore the source they are asked about, so the same channel and the same
    // film come back for whichever source is passed in.
    return {channelsProvider.overrideWith([](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> {
                Channel known;
                known.id = QStringLiteral("src:1");
                known.providerId = QStringLiteral("src");
                known.name = QStringLiteral("Harbour News");
                known.url = QStringLiteral("http://127.0.0.1:1/1.ts");
                co_return LineUp(QList<Channel>{known});
            }),
            vodItemsProvider.overrideWith([](Ref, IptvProviderPtr) -> QCoro::Task<QList<VodItem>> {
                VodItem film;
                film.id = QStringLiteral("src:vod:7");
                film.providerId = QStringLiteral("src");
                film.title = QStringLiteral("Glass Meridian");
                co_return QList<VodItem>{film};
            })};
}

// Reads the text of the row widgets themselves, in list order, so a test sees the names on display
// and not the ids behind them. Each list item needs a row widget holding a label with this object
// name.
QStringList titles(const ChannelOverridesScreen &screen)
{
    QStringList shown;
    for (int i = 0; i < screen.list()->count(); ++i) {
        QWidget *row = screen.list()->itemWidget(screen.list()->item(i));
        shown << row->findChild<QLabel *>(QStringLiteral("overrideTitle"))->text();
    }
    return shown;
}

// The order of the members matters: the container is built from the builder and the reference
// binds to the container, so moving either one up would use something not yet constructed.
// Destruction runs the other way, and the container goes before its builder.
struct OverridesFixture
{
    explicit OverridesFixture(std::vector<ProviderOverride> extra = {}) : owned(setup.build(std::move(extra))) {}

    ContainerBuilder setup;
    std::shared_ptr<MemoryPrefStore> prefs = setup.prefs();
    std::unique_ptr<ProviderContainer> owned;
    ProviderContainer &container = *owned;

    // Waits until the write has finished, so entries are in place before a screen is built. A
    // failed check returns from this helper alone: the test is marked failed but its body carries
    // on.
    void set(const QString &id, const ChannelTrackOverride &entry)
    {
        const auto done = runTask(container.notifier(channelTrackOverridesProvider)->set(id, entry));
        QVERIFY2(done.ok(), qPrintable(done.message()));
    }
    ChannelTrackOverrides stored() { return runTask(container.readAsync(channelTrackOverridesProvider)).value(); }
};

}  // namespace

class TestChannelOverrides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prettyIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("kind");
        QTest::addRow("live, two parts") << "src:1234" << "src:1234" << "live";
        QTest::addRow("one part") << "plain" << "plain" << "live";
        QTest::addRow("film") << "src:vod:77" << "Movie #77" << "vod";
        QTest::addRow("episode") << "src:episode:9" << "Episode #9" << "episode";
        QTest::addRow("series") << "src:series:5" << "Series #5" << "episode";
        // With three parts an unknown middle one still yields a "Channel #" label, while the
        // two-part id in the first row is shown whole.
        QTest::addRow("other second part") << "src:x:5" << "Channel #5" << "live";
        QTest::addRow("colon kept in the rest") << "src:vod:a:b" << "Movie #a:b" << "vod";
    }
    void prettyIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, kind);
        QCOMPARE(prettyId(id), (PrettyId{label, kind}));
    }

    void subtitles_data()
    {
        QTest::addColumn<ChannelTrackOverride>("entry");
        QTest::addColumn<QString>("expected");
        QTest::addRow("audio only") << tracks("eng", std::nullopt) << "Audio · eng";
        QTest::addRow("subtitles off") << tracks(std::nullopt, "off") << "Subs · off";
        QTest::addRow("both") << tracks("eng", "fra") << "Audio · eng   Subs · fra";
        // An empty text is treated like an absent one and adds no part, so no bare "Audio · " is
        // left behind.
        QTest::addRow("empty texts") << tracks("", "") << "";
    }
    void subtitles()
    {
        QFETCH(ChannelTrackOverride, entry);
        QFETCH(QString, expected);
        QCOMPARE(overrideSubtitle(entry), expected);
    }

    void listsSortedAndClearsOneLanguage()
    {
        OverridesFixture f;
        f.set("src:vod:9", tracks("eng", std::nullopt));
        f.set("src:1", tracks("deu", "off"));
        f.set("Src:2", tracks(std::nullopt, "eng"));
        ChannelOverridesScreen screen(f.container);
        // The order is case-sensitive: the capital S of "Src:2" sorts before the small s, and
        // "src:1" comes before "src:vod:9" because digits sort before letters.
        QTRY_COMPARE(screen.shownIds(), QStringList({"Src:2", "src:1", "src:vod:9"}));
        // isHidden tells whether the button itself was hidden, so the check works although this
        // test never shows the screen.
        QVERIFY(!screen.clearAllButton()->isHidden());

        // The audio of an entry without subtitles: the entry goes.
        screen.choose("src:vod:9", "clear_audio");
        QTRY_COMPARE(screen.shownIds(), QStringList({"Src:2", "src:1"}));
        // The subtitles of one with audio: the audio stays.
        screen.choose("src:1", "clear_sub");
        // The row stays in the list after this step, so the ids could not reveal the change and
        // the stored entry is polled instead.
        QTRY_COMPARE(findTrackOverride(f.stored(), "src:1"), std::optional(tracks("deu", std::nullopt)));
        screen.choose("Src:2", "clear_all");
        QTRY_COMPARE(screen.shownIds(), QStringList({"src:1"}));
    }

    void namesRowsWhereTheAppKnowsThem()
    {
        OverridesFixture f(namingSources());
        IptvProvider source;
        source.id = QStringLiteral("src");
        source.name = QStringLiteral("Panel");
        source.kind = ProviderKind::m3u;
        source.m3uUrl = QStringLiteral("http://127.0.0.1:1/src.m3u");
        QVERIFY(runTask(f.container.notifier(providersProvider)->add(source)).ok());
        // The title saved with a playback position is what names the episode row: "src:episode:3"
        // has one, "src:episode:4" does not and falls back to "Episode #4".
        const PlaybackPosition resumed{60, 1200, 1, QStringLiteral("Harbor Street · S1 E2"), {}};
        QVERIFY(runTask(f.container.notifier(playbackProvider)->save(QStringLiteral("src:episode:3"), resumed)).ok());
        // Three pairs, in each of which the first id can be named and the second cannot.
        for (const char *id : {"src:1", "src:9", "src:vod:7", "src:vod:8", "src:episode:3", "src:episode:4"})
            f.set(QString::fromLatin1(id), tracks("eng", std::nullopt));

        ChannelOverridesScreen screen(f.container);
        // Rows are ordered by id, not by the name shown, so "Glass Meridian" comes after both
        // episodes: "src:episode" sorts before "src:vod".
        QTRY_COMPARE(titles(screen), QStringList({"Harbour News", "src:9", "Harbor Street · S1 E2", "Episode #4",
                                                  "Glass Meridian", "Movie #8"}));
        // Clearing one row keeps the others' names.
        screen.choose("src:vod:7", "clear_all");
        QTRY_COMPARE(titles(screen),
                     QStringList({"Harbour News", "src:9", "Harbor Street · S1 E2", "Episode #4", "Movie #8"}));
    }

    void clearAllAsksFirst()
    {
        OverridesFixture f;
        f.set("b", tracks("eng", std::nullopt));
        f.set("a", tracks(std::nullopt, "off"));
        ChannelOverridesScreen screen(f.container);
        screen.show();
        QTRY_COMPARE(screen.shownIds().size(), 2);

        // The timer is armed before the click, so the answer still arrives if the click does not
        // return until the dialog closes. Passing the screen as context drops the timer should the
        // screen be destroyed first.
        const auto answer = [&screen](bool confirm) {
            QTimer::singleShot(50, &screen, [&screen, confirm] {
                auto *dialog = screen.findChild<ConfirmDialog *>();
                QVERIFY(dialog);
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Clear all overrides?"));
                (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
            });
            screen.clearAllButton()->click();
        };
        answer(false);
        // A fixed wait is needed because nothing should change: a polling check would pass at
        // once, before the dialog is answered at 50 ms.
        QTest::qWait(200);
        QCOMPARE(f.stored().size(), 2);

        answer(true);
        QTRY_VERIFY(f.stored().isEmpty());
        QTRY_VERIFY(screen.messageText().startsWith(QStringLiteral("No per-channel overrides yet.")));
        QVERIFY(screen.clearAllButton()->isHidden());
    }
};

VELMORA_TEST_MAIN(TestChannelOverrides)
#include "tst_channel_overrides.moc"
