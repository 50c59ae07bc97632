// Skipping intros and credits, the UP NEXT card and the diagnostics panel: the windows as one table, the
// countdown, the panel's lines, and pages on real clips, one of them an episode of the demo library with
// its chapters that runs from "Skip Intro" to the next episode by itself.

#include "test_main.h"

#include "container_builder.h"
#include "data/account/auth/auth_notifier.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/downloads/downloads_notifier.h"
#include "data/library/library_lists.h"
#include "data/player/playback_diagnostics.h"
#include "data/player/playback_session.h"
#include "data/player/player_outside_areas.h"
#include "data/player/skip_windows.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_notifier.h"
#include "demo_library_source.h"
#include "demo_server.h"
#include "platform/callback_awaiter.h"
#include "platform/media/media_player.h"
#include "player_pages.h"
#include "task_wait.h"
#include "test_paths.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/diagnostics_panel.h"
#include "ui/screens/player/player_controls.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/up_next_card.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// "Intro@0,Episode@90000"
QList<Chapter> chaptersOf(const QString &text)
{
    QList<Chapter> chapters;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        chapters.append(Chapter{part.section(u'@', 0, 0), part.section(u'@', 1).toLongLong()});
    return chapters;
}

// How long a page may take to reach a point of its playback; instrumented runs take several times longer.
int playWaitMs()
{
    return int(scaledLimit(10s).count());
}

std::optional<qint64> orNone(qint64 value)
{
    return value < 0 ? std::nullopt : std::optional<qint64>(value);
}

class FixedChapters : public ChapterSource
{
public:
    explicit FixedChapters(QList<Chapter> chapters) : m_chapters(std::move(chapters)) {}
    QCoro::Task<QList<Chapter>> chapters(IptvProviderPtr, QString, CancelToken) override
    {
        QList<Chapter> copy = m_chapters;
        co_return copy;
    }

private:
    QList<Chapter> m_chapters;
};

// Never answers by itself, as a server that keeps the request open: it ends only when the request is
// cancelled.
class SilentChapters : public ChapterSource
{
public:
    bool asked = false;
    bool cancelled = false;
    QCoro::Task<QList<Chapter>> chapters(IptvProviderPtr, QString, CancelToken cancel) override
    {
        asked = true;
        if (!cancel.isCancelled()) {
            // A named awaiter: GCC 12 mishandles the lifetime of a temporary in a co_await operand.
            CallbackAwaiter<bool> whenCancelled([signal = cancel.signal()](std::function<void(bool)> done) {
                QObject::connect(signal.get(), &CancelSignal::fired, signal.get(), [done] { done(true); },
                                 Qt::SingleShotConnection);
            });
            co_await whenCancelled;
        }
        cancelled = true;
        co_return QList<Chapter>{};
    }
};

class LocalClip : public PlayerDownloads
{
public:
    QCoro::Task<std::optional<QString>> localPath(QString) override
    {
        std::optional<QString> path = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4");
        co_return path;
    }
};

// The demo library's Emby source, signed in as the demo user.
IptvProvider demoLibrary(const demo::DemoServer &server)
{
    return runTask(demo::demoLibrarySource(server.url())).value();
}

// The test clip from disk, as an item of the Emby source "E" whose chapters come from source.
ContainerBuilder clipWithChapterSource(std::shared_ptr<ChapterSource> source)
{
    ContainerBuilder setup;
    IptvProvider emby;
    emby.id = QStringLiteral("E");
    emby.kind = ProviderKind::emby;
    emby.server = QStringLiteral("http://127.0.0.1:9");
    setup.withSources({emby});
    setup.with(playerDownloadsProvider.overrideWithValue(std::shared_ptr<PlayerDownloads>(std::make_shared<LocalClip>())));
    setup.with(chapterSourceProvider.overrideWithValue(std::move(source)));
    return setup;
}

ContainerBuilder clipWithChapters(const QString &chapters)
{
    return clipWithChapterSource(std::make_shared<FixedChapters>(chaptersOf(chapters)));
}

Channel itemOfE(const QString &id)
{
    Channel item;
    item.id = id;
    item.providerId = QStringLiteral("E");
    item.name = QStringLiteral("Item");
    item.url = QStringLiteral("http://127.0.0.1:9/nothing");
    return item;
}

bool isShown(const QWidget *w)
{
    return w && w->isVisible();
}

// Pauses the page's item as soon as it is loaded and seeks to position: a window of a few seconds of a short
// clip is then still there however late a busy machine gets to look.
[[nodiscard]] bool holdAt(const Pages &pages, std::chrono::milliseconds position)
{
    MediaPlayer *player = pages.page()->playback().player().get();
    if (!waitUntil([player] { return player->state().duration > 0ms; }, std::chrono::milliseconds(playWaitMs())))
        return false;
    player->pause();
    player->seek(position);
    return true;
}

}  // namespace

class TestPlayerSkips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }

    void windows_data()
    {
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("intro");
        QTest::addColumn<qint64>("credits");
        const QString introEpisode = QStringLiteral("Intro@0,Episode@90000");
        QTest::addRow("intro at 30 s") << introEpisode << 30'000LL << 2'700'000LL << 90'000LL << -1LL;
        QTest::addRow("intro at 89.5 s") << introEpisode << 89'500LL << 2'700'000LL << -1LL << -1LL;
        const QString late = QStringLiteral("Main@0,Intro@480000,Episode@720000");
        QTest::addRow("late intro at 8 min") << late << 480'000LL << 2'700'000LL << 720'000LL << -1LL;
        QTest::addRow("late intro at exactly 10 min") << late << 600'000LL << 2'700'000LL << 720'000LL << -1LL;
        QTest::addRow("late intro past 10 min") << late << 600'001LL << 2'700'000LL << -1LL << -1LL;
        QTest::addRow("a lone Opening") << QStringLiteral("Opening@0") << 1'000LL << 2'700'000LL << -1LL << -1LL;
        const QString credits43 = QStringLiteral("Main@0,End Credits@2580000");
        QTest::addRow("credits at 43:00") << credits43 << 2'580'000LL << 2'700'000LL << -1LL << 2'700'000LL;
        QTest::addRow("credits just before 44:59") << credits43 << 2'698'999LL << 2'700'000LL << -1LL << 2'700'000LL;
        QTest::addRow("credits at 44:59") << credits43 << 2'699'000LL << 2'700'000LL << -1LL << -1LL;
        const QString credits30 = QStringLiteral("Main@0,End Credits@1800000");
        QTest::addRow("credits from 30:00, at 36:59") << credits30 << 2'219'999LL << 2'700'000LL << -1LL << -1LL;
        QTest::addRow("credits from 30:00, at 37:00") << credits30 << 2'220'000LL << 2'700'000LL << -1LL << 2'700'000LL;
        QTest::addRow("6-minute item: credits from the start")
            << QStringLiteral("Credits@0,Main@60000") << 10'000LL << 360'000LL << -1LL << 60'000LL;
        QTest::addRow("6-minute item: intro and credits both")
            << QStringLiteral("Opening Credits@0,Main@60000") << 10'000LL << 360'000LL << 60'000LL << 60'000LL;
        QTest::addRow("Opening Credits near the start")
            << QStringLiteral("Opening Credits@0,Main@60000") << 5'000LL << 2'700'000LL << 60'000LL << -1LL;
        QTest::addRow("Opening Credits near the end")
            << QStringLiteral("Main@0,Opening Credits@2400000") << 2'500'000LL << 2'700'000LL << -1LL << 2'700'000LL;
        QTest::addRow("outro and end card") << QStringLiteral("Main@0,Outro@2600000,End Card@2650000") << 2'655'000LL
                                            << 2'700'000LL << -1LL << 2'700'000LL;
        QTest::addRow("no duration yet") << credits43 << 2'600'000LL << 0LL << -1LL << -1LL;
        QTest::addRow("no chapters") << QString() << 10'000LL << 360'000LL << -1LL << -1LL;
    }
    void windows()
    {
        QFETCH(QString, chapters);
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qint64, intro);
        QFETCH(qint64, credits);
        QCOMPARE(activeIntroEndMs(chaptersOf(chapters), position), orNone(intro));
        QCOMPARE(activeCreditsEndMs(chaptersOf(chapters), position, duration), orNone(credits));
    }

    void countdownAndAutoPlay()
    {
        QCOMPARE(upNextSeconds(45'000), 45);
        QCOMPARE(upNextRingFill(45), 1.0);
        QCOMPARE(upNextSeconds(12'000), 12);
        QCOMPARE(upNextRingFill(12), 0.4);
        QCOMPARE(upNextSeconds(11'001), 12);
        QCOMPARE(upNextSeconds(500'000), 99);
        QCOMPARE(upNextSeconds(-5), 0);
        // The 45-minute episode's credits end with the item: auto-play is due at 44:59, not before.
        QVERIFY(!upNextAutoPlayDue(2'700'000, 2'698'999, false));
        QVERIFY(upNextAutoPlayDue(2'700'000, 2'699'000, false));
        QVERIFY(upNextAutoPlayDue(2'700'000, 100, true));
    }

    void diagnosticsLines()
    {
        auto source = std::make_shared<IptvProvider>();
        source->kind = ProviderKind::xtream;
        source->server = QStringLiteral("http://panel.example:8080");
        AuthState auth;
        auth.signedIn = true;
        auth.email = QStringLiteral("ann@example.org");
        PlaybackDiagnosticsInput leased;
        leased.version = QStringLiteral("1.4.0+17");
        leased.serverUrl = QStringLiteral("https://account.example");
        leased.auth = &auth;
        leased.source = source;
        leased.lease = StreamLease{QStringLiteral("lease7"), QStringLiteral("http://edge.example/live/u/p/1.ts"), true};
        leased.resolvedUrl = QStringLiteral("http://panel.example:8080/live/u/p/1.ts");
        leased.playing = true;
        leased.position = 61'900ms;
        leased.duration = 0ms;
        const QStringList lines = playbackDiagnosticsLines(leased);
        QCOMPARE(lines, (QStringList{QStringLiteral("Build: 1.4.0+17"), QStringLiteral("Server: https://account.example"),
                                     QStringLiteral("Auth: ann@example.org"),
                                     QStringLiteral("Provider: xtream http://panel.example:8080"),
                                     QStringLiteral("Stream host: edge.example"),
                                     QStringLiteral("Buffering: false  Playing: true"),
                                     QStringLiteral("Lease: active lease7"), QStringLiteral("Position: 61s / 0s"),
                                     QStringLiteral("Linux mpv: auto-copy + 128MB buffer")}));

        // A download from disk, signed out, the source gone, nothing known yet.
        PlaybackDiagnosticsInput local;
        local.resolvedUrl = QStringLiteral("/home/ann/Documents/downloads/default/p1_vod_1.mp4");
        const QStringList offline = playbackDiagnosticsLines(local);
        QCOMPARE(offline[0], QStringLiteral("Build: loading"));
        QCOMPARE(offline[1], QStringLiteral("Server: loading"));
        QCOMPARE(offline[2], QStringLiteral("Auth: not signed in"));
        QCOMPARE(offline[3], QStringLiteral("Provider: unknown "));
        QCOMPARE(offline[4], QStringLiteral("Stream host: "));
        QCOMPARE(offline[6], QStringLiteral("Lease: not coordinated"));
        auth = AuthState{};
        auth.message = QStringLiteral("Cloud sign-in expired.");
        local.auth = &auth;
        QCOMPARE(playbackDiagnosticsLines(local)[2], QStringLiteral("Auth: Cloud sign-in expired."));
    }

    // A film never gets the card: its credits show "Skip Credits", which seeks to their end.
    void filmCreditsOfferSkipCredits()
    {
        ContainerBuilder setup = clipWithChapters(QStringLiteral("Main@0,End Credits@1500"));
        Pages pages(setup.build());
        pages.router->push(routes::play, itemOfE(QStringLiteral("E:vod:1")));
        QVERIFY(holdAt(pages, 2'000ms));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(pages.page()->skipCreditsButton()), playWaitMs());
        QVERIFY(!isShown(pages.page()->upNextCard()));
        QVERIFY(!isShown(pages.page()->skipIntroButton()));
        pages.page()->skipCreditsButton()->click();
        QTRY_VERIFY(pages.positionMs() >= 4'500);
    }

    // A page closed while its chapters are still on their way ends that request: nothing of the page
    // waits on after it.
    void closingThePageEndsItsChaptersRequest()
    {
        const auto silent = std::make_shared<SilentChapters>();
        Pages pages(clipWithChapterSource(silent).build());
        pages.router->push(routes::play, itemOfE(QStringLiteral("E:vod:1")));
        QTRY_VERIFY_WITH_TIMEOUT(silent->asked, playWaitMs());
        QVERIFY(!silent->cancelled);
        QVERIFY(pages.router->pop());
        QTRY_VERIFY(silent->cancelled);
    }

    // The automatic intro skip fires once per page; seeking back in shows the button.
    void introSkipsItselfOnce()
    {
        ContainerBuilder setup = clipWithChapters(QStringLiteral("Intro@0,Episode@3000"));
        setup.prefs()->setBool(QStringLiteral("pref_auto_skip_intro"), true);
        Pages pages(setup.build());
        QVERIFY(runTask(pages.container->readAsync(subtitlePrefsProvider)).ok());
        pages.router->push(routes::play, itemOfE(QStringLiteral("E:episode:1")));
        QTRY_VERIFY_WITH_TIMEOUT(pages.positionMs() >= 3'000, playWaitMs());
        pages.page()->playback().player()->pause();
        QTest::qWait(200);
        QVERIFY(!isShown(pages.page()->skipIntroButton()));
        pages.page()->playback().player()->seek(500ms);
        QTRY_VERIFY(isShown(pages.page()->skipIntroButton()));
        QTest::qWait(100);
        QVERIFY(pages.positionMs() < 3'000);
    }

    // The demo's episode: "Skip Intro", then the UP NEXT card that counts down and plays the next episode
    // by itself, once; the diagnostics panel beside it.
    void demoEpisodeRunsToTheNextOne()
    {
        demo::DemoServer server;
        QVERIFY(server.isListening() && server.hasMedia());
        ContainerBuilder setup;
        const IptvProvider library = demoLibrary(server);
        setup.withSources({library});
        Pages pages(setup.build());
        const SeriesEntries series = runTask(pages.container->readAsync(allSeriesProvider)).value();
        const auto northern = std::find_if(series.cbegin(), series.cend(),
                                           [](const SeriesEntry &e) { return e.item.title == QLatin1String("Northern Line"); });
        QVERIFY(northern != series.cend());
        const SeriesDetail detail = runTask(pages.container->readAsync(seriesDetailProvider({northern->provider, northern->item}))).value();
        const QList<Episode> first = detail.episodes(detail.seasonNumbers().first());
        QVERIFY(first.size() >= 2);
        pages.router->push(routes::play, episodeChannel(*northern->provider, northern->item, first[0]));

        PlayerScreen *page = pages.page();
        QVERIFY(holdAt(pages, 500ms));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(page->skipIntroButton()), playWaitMs());
        page->controls()->findChild<QToolButton *>(QStringLiteral("playerDiagnostics"))->click();
        QVERIFY(isShown(page->diagnosticsPanel()));
        const QStringList lines = page->diagnosticsPanel()->lines();
        QCOMPARE(lines.size(), 9);
        QVERIFY2(lines[3].startsWith(QStringLiteral("Provider: emby http://127.0.0.1:")), qPrintable(lines[3]));
        QCOMPARE(lines[4], QStringLiteral("Stream host: 127.0.0.1"));
        QCOMPARE(lines[6], QStringLiteral("Lease: not coordinated"));

        page->skipIntroButton()->click();
        QTRY_VERIFY(pages.positionMs() >= 2'900);
        QTRY_VERIFY(!isShown(page->skipIntroButton()));
        // Straight to the credits: the card comes with the next episode and its countdown.
        page->playback().player()->seek(7'200ms);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(page->upNextCard()), playWaitMs());
        const UpNextView card = page->upNextCard()->view();
        QVERIFY2(card.episodeLine.startsWith(QStringLiteral("S1E2 · ")), qPrintable(card.episodeLine));
        QVERIFY(card.showRing);
        QVERIFY(card.seconds >= 1 && card.seconds <= 5);
        QVERIFY(!isShown(page->skipCreditsButton()));
        page->playback().player()->play();
        QTRY_COMPARE_WITH_TIMEOUT(pages.played.size(), 2, playWaitMs());
        QCOMPARE(pages.played.last(), episodeChannel(*northern->provider, northern->item, first[1]).id);
        QTest::qWait(300);
        QCOMPARE(pages.played.size(), 2);
    }

    // With auto-play off the card has no ring and waits; "Dismiss" gives "Skip Credits", "Play now" plays.
    void cardWithoutAutoPlayWaits()
    {
        demo::DemoServer server;
        ContainerBuilder setup;
        setup.withSources({demoLibrary(server)});
        setup.prefs()->setBool(QStringLiteral("pref_auto_skip_credits"), false);
        Pages pages(setup.build());
        QVERIFY(runTask(pages.container->readAsync(subtitlePrefsProvider)).ok());
        const SeriesEntries series = runTask(pages.container->readAsync(allSeriesProvider)).value();
        const SeriesEntry entry = series.first();
        const SeriesDetail detail = runTask(pages.container->readAsync(seriesDetailProvider({entry.provider, entry.item}))).value();
        const QList<Episode> episodes = detail.episodes(detail.seasonNumbers().first());
        pages.router->push(routes::play, episodeChannel(*entry.provider, entry.item, episodes[0]));
        PlayerScreen *page = pages.page();
        QVERIFY(holdAt(pages, 7'500ms));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(page->upNextCard()), playWaitMs());
        QVERIFY(!page->upNextCard()->view().showRing);
        page->playback().player()->seek(11'500ms);
        QTest::qWait(400);
        QCOMPARE(pages.played.size(), 1);
        page->upNextCard()->dismissButton()->click();
        page->playback().player()->seek(8'000ms);
        QTRY_VERIFY(isShown(page->skipCreditsButton()));
        QVERIFY(!isShown(page->upNextCard()));
    }

    // A demo film saved through the downloads list plays from the file: no lease, no stream host.
    void demoFilmPlaysFromItsDownload()
    {
        demo::DemoServer server;
        QTemporaryDir root;
        ContainerBuilder setup;
        setup.withFoldersUnder(root.path());
        setup.withSources({demoLibrary(server)});
        Pages pages(setup.build());
        const MovieEntries films = runTask(pages.container->readAsync(allMoviesProvider)).value();
        QVERIFY(!films.isEmpty());
        const MovieEntry film = films.first();
        const Channel channel = film.item.toChannel(vodUrl(*film.provider, film.item));
        auto downloads = pages.container->notifier(downloadsProvider);
        QVERIFY(runTask(downloads->enqueue({.id = channel.id, .title = channel.name, .url = channel.url, .ext = QStringLiteral("ts")})).ok());
        QTRY_VERIFY_WITH_TIMEOUT(downloads->get(channel.id) && downloads->get(channel.id)->status == DownloadStatus::completed, playWaitMs());
        const QString file = downloads->get(channel.id)->filePath;
        QVERIFY(file.startsWith(root.path()));

        const qsizetype before = server.requests().size();
        pages.router->push(routes::play, channel);
        PlayerScreen *page = pages.page();
        QTRY_VERIFY_WITH_TIMEOUT(page->playback().player()->state().position > 0ms, playWaitMs());
        QCOMPARE(page->session().resolveUrl(), file);
        QVERIFY(!page->session().lease());
        page->controls()->findChild<QToolButton *>(QStringLiteral("playerDiagnostics"))->click();
        const QStringList lines = page->diagnosticsPanel()->lines();
        QCOMPARE(lines[4], QStringLiteral("Stream host: "));
        QCOMPARE(lines[6], QStringLiteral("Lease: not coordinated"));
        // Nothing of the film came from the server again.
        for (qsizetype i = before; i < server.requests().size(); ++i)
            QVERIFY2(!server.requests()[i].path.contains(QStringLiteral("/Videos/")), qPrintable(server.requests()[i].path));
    }
};

VELMORA_TEST_MAIN(TestPlayerSkips)
#include "tst_player_skips.moc"
