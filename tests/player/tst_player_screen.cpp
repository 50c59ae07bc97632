// The player page on real clips served over loopback, with the real broker on a fake account server:
// the lease flow from grant to release, capacity refusals, a lease granted too late, dead, stalled and
// silent streams, quick zaps, a film that breaks off, a downloaded file, resume and save, and what is read
// from the preferences at start.

#include "test_main.h"
#include "../broker/broker_fixture.h"
#include "data/account/sync/scrobble_repo.h"
#include "data/favorites/recents_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/tracked_players.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "fake_server.h"
#include "player_fixture.h"
#include "test_paths.h"
#include "ui/screens/player/failure_card.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/video_frame.h"
#include "ui/screens/player/zap_banner.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/family_sheets.h"
#include "ui/widgets/snack_bar_host.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {


class FakeDownloads : public PlayerDownloads
{
public:
    std::optional<QString> path;
    QList<QString> enqueued;
    QCoro::Task<std::optional<QString>> localPath(QString) override
    {
        // A copy: GCC 12 moves a member named in co_return.
        std::optional<QString> found = path;
        co_return found;
    }
    QCoro::Task<> enqueueAutomatic(Channel episode) override
    {
        enqueued.append(episode.id);
        co_return;
    }
};

// Episode 7 is followed by 8, which is the last.
class FakeNextEpisodes : public NextEpisodes
{
public:
    QList<QString> asked;
    QCoro::Task<std::optional<Channel>> next(NextEpisodeRequest request) override
    {
        asked.append(request.currentId);
        if (request.currentId != QLatin1String("A:episode:7"))
            co_return std::nullopt;
        Channel next;
        next.id = QStringLiteral("A:episode:8");
        next.name = QStringLiteral("Episode 8");
        co_return next;
    }
};

struct Rig
{
    Household home;
    FakeServer media;
    std::unique_ptr<Device> device;
    std::shared_ptr<FakeDownloads> downloads = std::make_shared<FakeDownloads>();
    std::shared_ptr<FakeNextEpisodes> episodes = std::make_shared<FakeNextEpisodes>();
    QWidget window;
    SnackBarHost *snacks = new SnackBarHost(&window);

    explicit Rig(int limit = 5)
    {
        media.serveFile(QStringLiteral("/live/ua/pw-ua/1.ts"), kClipTs, "video/mp2t");
        media.serveFile(QStringLiteral("/movie/ua/pw-ua/42.mp4"), kFilm, "video/mp4");
        media.on("GET", QStringLiteral("/live/ua/pw-ua/3.ts"), FakeReply::text("this is no video at all"));
        QFile clip(kClipTs);
        if (clip.open(QIODevice::ReadOnly))
            media.on("GET", QStringLiteral("/live/ua/pw-ua/4.ts"), FakeReply::text(clip.read(120'000), 200, "video/mp2t"));
        // A server that sends the first part at once, nothing for 8 s, then the rest.
        if (clip.seek(0)) {
            const QByteArray whole = clip.readAll();
            media.on("GET", QStringLiteral("/live/ua/pw-ua/5.ts"),
                     FakeReply::text(whole, 200, "video/mp2t").streamed(whole.size() / 2, 8s, false));
        }
        media.on("GET", QStringLiteral("/live/ua/pw-ua/6.ts"), FakeReply::hang());
        media.on("GET", QStringLiteral("/live/ua/pw-ua/8.ts"), FakeReply::text("this is no video at all").after(400ms));
        device = home.device({xtreamAccount(QStringLiteral("A"), media.url(), QStringLiteral("ua"), limit)});
        // The same device, with the seeds of the other areas faked.
        device->container = device->setup.build(
            {playerDownloadsProvider.overrideWithValue(std::shared_ptr<PlayerDownloads>(downloads)),
             nextEpisodesProvider.overrideWithValue(std::shared_ptr<NextEpisodes>(episodes))});
        new QVBoxLayout(&window);
        window.resize(640, 400);
        window.show();
    }

    [[nodiscard]] ProviderContainer &container() const { return *device->container; }
    [[nodiscard]] std::shared_ptr<TrackedPlayers> players() const { return container().read(trackedPlayersProvider); }

    [[nodiscard]] Channel live(qint64 streamId) const
    {
        return liveChannel(QStringLiteral("A"), streamId, media.url(QStringLiteral("/live/ua/pw-ua/%1.ts").arg(streamId)));
    }
    [[nodiscard]] Channel film() const { return testFilm(media.url(QStringLiteral("/movie/ua/pw-ua/42.mp4"))); }

    PlayerScreen *open(const Channel &channel, std::optional<std::chrono::milliseconds> stallTimeout = {},
                       std::optional<std::chrono::milliseconds> openTimeout = {})
    {
        PlayerSession::Timing timing;
        timing.save = 200ms;
        timing.watchingHeartbeat = 300ms;
        timing.stallTimeout = stallTimeout;
        timing.openTimeout = openTimeout;
        auto *screen = new PlayerScreen(container(), channel, timing, &window);
        window.layout()->addWidget(screen);
        return screen;
    }

    // Requests for a stream; the page also asks the panel for its line-up.
    [[nodiscard]] qsizetype streamRequests() const
    {
        return std::count_if(media.requests().cbegin(), media.requests().cend(),
                             [](const CapturedRequest &r) { return r.path.startsWith(QLatin1String("/live/")); });
    }

    [[nodiscard]] qsizetype requestsFor(const QString &path) const
    {
        return std::count_if(media.requests().cbegin(), media.requests().cend(),
                             [&](const CapturedRequest &r) { return r.path == path; });
    }

    [[nodiscard]] QStringList actions() const
    {
        QStringList names;
        for (const QJsonObject &record : home.server.records(kScrobblesCollection))
            names << record.value("action").toString();
        return names;
    }
};

bool playing(const PlayerScreen &screen)
{
    const MediaPlayerState &state = screen.session().player()->state();
    return state.playing && state.position > 0ms;
}

}  // namespace

class TestPlayerScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    // A lease, a release or a push may outlive its page by design (a late lease is released when it arrives):
    // let the last test's finish before the process ends.
    void cleanupTestCase() { QTest::qWait(2000); }

    void surfaceIsFitted16x9_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("fitted");
        QTest::addRow("wide") << QSize(1000, 360) << QRect(180, 0, 640, 360);
        QTest::addRow("tall") << QSize(640, 800) << QRect(0, 220, 640, 360);
        QTest::addRow("exact") << QSize(1280, 720) << QRect(0, 0, 1280, 720);
        QTest::addRow("empty") << QSize(0, 0) << QRect();
    }
    void surfaceIsFitted16x9()
    {
        QFETCH(QSize, area);
        QFETCH(QRect, fitted);
        QCOMPARE(fitted16x9(area), fitted);
    }

    void leaseFlowFromGrantToDisposal()
    {
        Rig rig;
        const Channel channel = rig.live(1);
        PlayerScreen *screen = rig.open(channel);
        PlayerSession &session = screen->session();
        const std::shared_ptr<MediaPlayer> player = session.player();
        QVERIFY(rig.players()->isTracked(player));
        QVERIFY(waitUntil([&] { return session.lease() && session.lease()->brokered; }));
        QVERIFY(session.isLeaseHeartbeating());
        QCOMPARE(rig.home.leases().size(), 1);
        QVERIFY(waitUntil([&] { return playing(*screen); }));
        QVERIFY(screen->holdsKeepAwake());
        QCOMPARE(session.resolveUrl(), channel.url);
        QVERIFY(waitUntil([&] { return rig.actions().contains(QStringLiteral("heartbeat")); }));
        QCOMPARE(rig.actions().first(), QStringLiteral("start"));
        const auto recents = rig.container().read(recentsProvider);
        QVERIFY(recents.valueOrNull() && recents.valueOrNull()->startsWith(channel.id));

        // Covered by another page: muted, the lease kept; uncovered: the volume it had.
        screen->setCovered(true);
        QVERIFY(waitUntil([&] { return player->propertyText("volume").toDouble() == 0.0; }));
        QVERIFY(session.lease());
        screen->setCovered(false);
        QVERIFY(waitUntil([&] { return player->propertyText("volume").toDouble() == 100.0; }));

        screen->dispose();
        QVERIFY(!session.lease());
        QVERIFY(!screen->holdsKeepAwake());
        QVERIFY(!rig.players()->isTracked(player));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        // A live stream with a known duration, closed within 30 s of it, finishes like a film.
        QVERIFY(waitUntil([&] { return rig.actions().last() == QLatin1String("finish"); }));
        const qsizetype sent = rig.actions().size();
        QTest::qWait(400);
        QCOMPARE(rig.actions().size(), sent);
        delete screen;
    }

    void capacityRefusalOffersManage()
    {
        Rig rig(1);
        const QString pool = rig.media.url().toLower();
        rig.home.seedLease(pool, pool + QStringLiteral("|ua"));
        PlayerScreen *screen = rig.open(rig.live(1));
        QVERIFY(waitUntil([&] { return rig.snacks->isShowing(); }));
        QCOMPARE(rig.snacks->actionLabel(), QStringLiteral("Manage"));
        QVERIFY(!rig.snacks->message().isEmpty());
        QVERIFY(!screen->session().lease());
        QVERIFY(screen->errorText().isEmpty());
        QCOMPARE(rig.streamRequests(), 0);
        delete screen;
        rig.snacks->dismiss();

        // Closed before the refusal came: nothing is shown.
        rig.home.server.delay("GET", "/api/collections/connection_leases/*", 300ms);
        screen = rig.open(rig.live(1));
        QTest::qWait(50);
        delete screen;
        QTest::qWait(600);
        QVERIFY(!rig.snacks->isShowing());
    }

    void leaseGrantedAfterDisposalIsReleased()
    {
        Rig rig;
        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 400ms);
        PlayerScreen *screen = rig.open(rig.live(1));
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        QVERIFY(waitUntil([&] { return rig.home.server.http().count("POST", "/api/collections/connection_leases/records") == 1; }));
        delete screen;
        QVERIFY(!rig.players()->isTracked(player));
        QVERIFY(waitUntil([&] { return rig.home.requestsTo("DELETE") == 1 && rig.home.leases().isEmpty(); }));
        QCOMPARE(rig.streamRequests(), 0);
        // The closing event still goes, although playback never started.
        QVERIFY(waitUntil([&] { return rig.actions() == QStringList{QStringLiteral("stop")}; }));
    }

    // A stream that never showed a picture could not start; one that had played stopped.
    void deadStreamShowsItsError_data()
    {
        QTest::addColumn<qint64>("streamId");
        QTest::addColumn<QString>("words");
        QTest::addRow("404") << qint64(2) << QStringLiteral("Could not start stream: ");
        QTest::addRow("not media") << qint64(3) << QStringLiteral("Could not start stream: ");
        QTest::addRow("stops mid-way") << qint64(4) << QStringLiteral("The stream stopped.");
    }
    void deadStreamShowsItsError()
    {
        QFETCH(qint64, streamId);
        QFETCH(QString, words);
        Rig rig;
        PlayerScreen *screen = rig.open(rig.live(streamId));
        QVERIFY(waitUntil([&] { return !screen->errorText().isEmpty(); }, 10s));
        QVERIFY2(screen->errorText().startsWith(words), qPrintable(screen->errorText()));
        QCOMPARE(screen->failureCard()->nameText(), rig.live(streamId).name);
        QVERIFY(!screen->errorText().contains(QLatin1String("pw-ua")));
        // The engine's "Playback failed: loading failed" is for the log.
        QVERIFY2(!screen->errorText().contains(QLatin1String("failed")), qPrintable(screen->errorText()));
        QVERIFY(!screen->holdsKeepAwake());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        delete screen;
    }

    // The dropped stream's card names the channel and offers Retry, which plays it again with a new lease.
    void droppedStreamShowsTheCardAndRetries()
    {
        Rig rig;
        PlayerScreen *screen = rig.open(rig.live(1));
        QVERIFY(waitUntil([&] { return screen->errorText() == QStringLiteral("The stream stopped."); }, 12s));
        FailureCard *card = screen->failureCard();
        QVERIFY(card->isVisible());
        QCOMPARE(card->nameText(), rig.live(1).name);
        QVERIFY(card->backButton()->isVisible());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        card->retryButton()->click();
        QVERIFY(screen->errorText().isEmpty());
        QVERIFY(waitUntil([&] { return playing(*screen); }, 8s));
        QCOMPARE(rig.home.leases().size(), 1);
        delete screen;
    }

    // Retry on a server that refuses the reopen: the card again, in words, with the lease let go; a Retry
    // once the server is back plays.
    void retryRefusedByTheServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("404") << 404;
        QTest::addRow("503") << 503;
        QTest::addRow("redirect loop") << 302;
    }
    void retryRefusedByTheServer()
    {
        QFETCH(int, status);
        Rig rig;
        QFile clip(kClipTs);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        const QByteArray part = clip.read(120'000);
        const QByteArray whole = part + clip.readAll();
        int answered = 0;
        bool mended = false;
        rig.media.on("GET", QStringLiteral("/live/ua/pw-ua/9.ts"), [&](const CapturedRequest &) {
            ++answered;
            if (answered == 1)
                return FakeReply::text(part, 200, "video/mp2t");
            if (mended)
                return FakeReply::text(whole, 200, "video/mp2t");
            FakeReply refusal = FakeReply::withStatus(status);
            if (status == 302)
                refusal.withHeader("Location", "/live/ua/pw-ua/9.ts");
            return refusal;
        });
        PlayerScreen *screen = rig.open(rig.live(9));
        QVERIFY(waitUntil([&] { return screen->errorText() == QStringLiteral("The stream stopped."); }, 10s));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        screen->failureCard()->retryButton()->click();
        QVERIFY(waitUntil([&] { return !screen->errorText().isEmpty(); }, 10s));
        QVERIFY2(screen->errorText().startsWith(QLatin1String("Could not start stream: ")), qPrintable(screen->errorText()));
        QVERIFY2(!screen->errorText().contains(QString::number(status)), qPrintable(screen->errorText()));
        QVERIFY(screen->failureCard()->retryButton()->isVisible());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        QVERIFY(answered >= 2);

        mended = true;
        screen->failureCard()->retryButton()->click();
        QVERIFY(waitUntil([&] { return playing(*screen); }, 8s));
        QCOMPARE(screen->errorText(), QString());
        QCOMPARE(rig.home.leases().size(), 1);
        delete screen;
    }

    // A server that stops sending: the spinner within about a second, then the card at the time-out. The
    // stream given up on is stopped: when the server sends again, nothing plays on behind the card.
    void stalledStreamShowsTheSpinnerThenTheCard()
    {
        Rig rig;
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        PlayerScreen *screen = rig.open(rig.live(5), 2s);
        auto *spinner = screen->findChild<QWidget *>(QStringLiteral("playerBuffering"));
        QVERIFY(spinner);
        QVERIFY(waitUntil([&] { return playing(*screen); }, 8s));
        QVERIFY(waitUntil([&] { return spinner->isVisible(); }, 6s));
        QVERIFY(screen->session().isBuffering());
        QVERIFY(screen->errorText().isEmpty());
        QVERIFY(waitUntil([&] { return screen->errorText() == QStringLiteral("The stream stopped."); }, 8s));
        QVERIFY(!spinner->isVisible());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        const std::chrono::milliseconds atCard = screen->session().player()->state().position;
        QVERIFY2(sinceOpen.elapsed() < 7000, "the server sent again before the card came");
        QTest::qWait(int(11000 - sinceOpen.elapsed()));
        QCOMPARE(screen->session().player()->state().position, atCard);
        QVERIFY(!screen->session().player()->state().playing);
        QCOMPARE(screen->errorText(), QStringLiteral("The stream stopped."));
        delete screen;
    }

    // A server that takes the connection and sends nothing: the spinner after its grace, then the card in words
    // at the open time-out, its connection and lease let go; Retry asks again. Leaving while it opens frees all
    // of it.
    void streamThatNeverAnswersTimesOut()
    {
        Rig rig;
        const QString path = QStringLiteral("/live/ua/pw-ua/6.ts");
        PlayerScreen *screen = rig.open(rig.live(6), {}, 2s);
        auto *spinner = screen->findChild<QWidget *>(QStringLiteral("playerBuffering"));
        // A wait shows no spinner until it has lasted a moment, so a quick zap never flashes one.
        QVERIFY(waitUntil([&] { return screen->session().isBuffering(); }, 4s));
        QVERIFY(!spinner->isVisible());
        QVERIFY(waitUntil([&] { return spinner->isVisible() && rig.requestsFor(path) == 1; }, 4s));
        QVERIFY(rig.home.leases().size() == 1);
        QVERIFY(waitUntil([&] { return !screen->errorText().isEmpty(); }, 6s));
        QCOMPARE(screen->errorText(), QStringLiteral("Could not start stream: the server did not answer in time."));
        QVERIFY(!spinner->isVisible());
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
        screen->failureCard()->retryButton()->click();
        QVERIFY(screen->errorText().isEmpty());
        QVERIFY(waitUntil([&] { return rig.requestsFor(path) == 2 && rig.home.leases().size() == 1; }, 4s));
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        delete screen;
        QVERIFY(!rig.players()->isTracked(player));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
    }

    // Zaps quicker than the streams open, past a channel that fails while the next waits for its lease and
    // one that never answers: the last channel plays, under its own name, and no earlier failure shows.
    void quickZapsEndOnTheLastChannel()
    {
        Rig rig;
        PlayerScreen *screen = rig.open(rig.live(8));
        QVERIFY(waitUntil([&] { return rig.requestsFor(QStringLiteral("/live/ua/pw-ua/8.ts")) == 1; }, 4s));
        // Channel 8 fails while the later channels wait for their leases.
        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 700ms);
        screen->playLiveChannel(rig.live(6));
        QTest::qWait(40);
        screen->playLiveChannel(rig.live(1));
        QCOMPARE(screen->channel().id, rig.live(1).id);
        QVERIFY(screen->zapBannerVisible());
        QCOMPARE(screen->zapBanner()->nameText(), rig.live(1).name);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("playerTitle"))->text(), rig.live(1).name);
        QVERIFY(waitUntil([&] { return playing(*screen); }, 8s));
        QCOMPARE(screen->errorText(), QString());
        QVERIFY(waitUntil([&] { return rig.home.leases().size() == 1; }));
        QCOMPARE(rig.home.leases().first().value("title").toString(), rig.live(1).name);
        QCOMPARE(rig.requestsFor(QStringLiteral("/live/ua/pw-ua/6.ts")), 0);
        delete screen;
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
    }

    void downloadedFileNeedsNoLease()
    {
        Rig rig;
        rig.downloads->path = kClipTs;
        PlayerScreen *screen = rig.open(rig.film());
        QVERIFY(waitUntil([&] { return playing(*screen); }));
        QCOMPARE(screen->session().resolveUrl(), kClipTs);
        QVERIFY(!screen->session().lease());
        QVERIFY(!screen->session().isLeaseHeartbeating());
        QCOMPARE(rig.home.requestsTo("POST"), 0);
        delete screen;
    }

    void tracksFollowTheChannelThenThePreferences()
    {
        Rig rig;
        rig.downloads->path = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/tracks.mkv");
        Channel film = rig.film();
        auto prefs = rig.container().notifier(subtitlePrefsProvider);
        QVERIFY(runTask(prefs->setAudioLang(QStringLiteral("en"))).ok());
        QVERIFY(runTask(prefs->setSubtitleLang(QStringLiteral("en"))).ok());
        auto overrides = rig.container().notifier(channelTrackOverridesProvider);
        QVERIFY(runTask(overrides->setAudio(film.id, QStringLiteral("fr"))).ok());
        QVERIFY(runTask(rig.container().readAsync(channelTrackOverridesProvider)).ok());
        PlayerScreen *screen = rig.open(film);
        const auto current = [&] { return screen->session().player()->state().currentTracks; };
        QVERIFY(waitUntil([&] {
            return current().audio.language == QStringLiteral("fra") && current().subtitle.language == QStringLiteral("eng");
        }));
        delete screen;

        // "off" turns the subtitles off, whatever the stream marks as default.
        QVERIFY(runTask(prefs->setSubtitleLang(QStringLiteral("off"))).ok());
        screen = rig.open(film);
        QVERIFY(waitUntil([&] { return current().audio.language == QStringLiteral("fra") && current().subtitle.isOff(); }));
        delete screen;
    }

    void filmResumesAndSavesItsPosition()
    {
        Rig rig;
        const Channel film = rig.film();
        auto notifier = rig.container().notifier(playbackProvider);
        QVERIFY(runTask(notifier->save(film.id, PlaybackPosition{50, 120, 1, film.name, std::nullopt})).ok());
        PlayerScreen *screen = rig.open(film);
        QVERIFY(waitUntil([&] { return screen->session().position() >= 50s; }, 10s));
        QCOMPARE(rig.home.leases().size(), 1);
        QCOMPARE(rig.home.leases().first().value("streamKind").toString(), QStringLiteral("vod"));
        delete screen;
        const auto saved = rig.container().read(playbackProvider);
        QVERIFY(saved.valueOrNull() && saved.valueOrNull()->contains(film.id));
        const PlaybackPosition position = saved.valueOrNull()->value(film.id);
        QVERIFY2(position.positionSeconds >= 50 && position.positionSeconds < 60, qPrintable(QString::number(position.positionSeconds)));
        QCOMPARE(position.durationSeconds, 120);
        QCOMPARE(position.title, film.name);
        QCOMPARE(position.updatedAtMs, rig.home.clock->nowMs());
    }

    // The channel left behind shows its first picture while the silent one zapped to waits for its lease:
    // that picture is not the silent channel's, whose open still times out.
    void zapOntoASilentChannelTimesOut()
    {
        Rig rig;
        PlayerScreen *screen = rig.open(rig.live(1), {}, 2s);
        QVERIFY(waitUntil([&] { return rig.requestsFor(QStringLiteral("/live/ua/pw-ua/1.ts")) >= 1; }, 4s));
        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 700ms);
        screen->playLiveChannel(rig.live(6));
        QVERIFY(waitUntil([&] { return !screen->errorText().isEmpty(); }, 6s));
        QCOMPARE(screen->errorText(), QStringLiteral("Could not start stream: the server did not answer in time."));
        QCOMPARE(screen->failureCard()->nameText(), rig.live(6).name);
        delete screen;
    }

    // A film whose server closes the connection half way and refuses the reconnect: the card, not a silent
    // end; the place it broke off is saved and kept when Retry plays it again from there.
    void filmThatBreaksOffKeepsItsPlace()
    {
        MediaPlayer::setExtraCreationOptions({{"ao", "null"}, {"ao-null-untimed", "yes"}, {"untimed", "yes"}});
        const auto timed = qScopeGuard([] { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); });
        Rig rig;
        QFile file(kFilm);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        bool mended = false;
        rig.media.on("GET", QStringLiteral("/movie/ua/pw-ua/42.mp4"), [&](const CapturedRequest &request) {
            if (mended)
                return FakeServer::fileReply(request, whole, "video/mp4");
            if (request.header("Range").startsWith("bytes=0-") || request.header("Range").isEmpty()) {
                // Two fifths of the film, then the connection closes.
                FakeReply cut = FakeReply::text(whole.left(whole.size() * 2 / 5), 200, "video/mp4");
                cut.withHeader("Content-Length", QByteArray::number(whole.size()));
                cut.streamed(whole.size(), 0ms, true);
                cut.cutOff = true;
                return cut;
            }
            return FakeReply::withStatus(503);
        });
        const Channel film = rig.film();
        PlayerScreen *screen = rig.open(film);
        QVERIFY(waitUntil([&] { return !screen->errorText().isEmpty(); }, 20s));
        QCOMPARE(screen->errorText(), QStringLiteral("The stream stopped."));
        const auto stored = [&] {
            const auto positions = rig.container().read(playbackProvider);
            return positions.valueOrNull() ? positions.valueOrNull()->value(film.id).positionSeconds : -1;
        };
        QVERIFY(waitUntil([&] { return stored() >= 30; }));
        const qint64 brokeOff = stored();
        // Far enough from both ends to resume.
        QVERIFY2(brokeOff < 60, qPrintable(QString::number(brokeOff)));
        mended = true;
        screen->failureCard()->retryButton()->click();
        QVERIFY(waitUntil([&] { return screen->session().position() >= std::chrono::seconds(brokeOff); }, 10s));
        QVERIFY(stored() >= brokeOff);
        delete screen;
    }

    // The resume point a server reported starts the film there while nothing is saved here; a position
    // saved here still wins.
    void filmStartsAtTheServersResumePoint_data()
    {
        QTest::addColumn<qint64>("savedSeconds");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("before");
        QTest::addRow("nothing saved here") << qint64(0) << 70 << 90;
        QTest::addRow("saved here") << qint64(40) << 40 << 70;
    }
    void filmStartsAtTheServersResumePoint()
    {
        QFETCH(qint64, savedSeconds);
        QFETCH(int, from);
        QFETCH(int, before);
        Rig rig;
        Channel film = rig.film();
        film.startMs = 70'000;
        if (savedSeconds > 0) {
            auto notifier = rig.container().notifier(playbackProvider);
            QVERIFY(runTask(notifier->save(film.id, PlaybackPosition{savedSeconds, 120, 1, film.name, std::nullopt})).ok());
        }
        PlayerScreen *screen = rig.open(film);
        QVERIFY(waitUntil([&] { return screen->session().position() >= std::chrono::seconds(from); }, 10s));
        QVERIFY(screen->session().position() < std::chrono::seconds(before));
        delete screen;
    }

    // A trailer is a clip with an end: reaching it is no failure, as it is for a live channel.
    void anExtraThatEndsIsNoFailure()
    {
        Rig rig;
        Channel extra = rig.live(4);
        extra.id = QStringLiteral("A:extra:trailer-1");
        PlayerScreen *screen = rig.open(extra);
        QVERIFY(waitUntil([&] { return screen->session().player()->state().completed; }, 10s));
        QTest::qWait(100);
        QCOMPARE(screen->errorText(), QString());
        delete screen;
    }

    // A reason that wraps takes its lines without squashing the buttons under it, in the player's own look.
    void failureCardMakesRoomForAWrappedReason()
    {
        QWidget page;
        page.setStyleSheet(playerStyleSheet(darkTheme()));
        auto *card = new FailureCard(&page);
        page.resize(800, 450);
        card->resize(page.size());
        card->setFailure(QStringLiteral("Northwind News"),
                         QStringLiteral("Could not start stream: nothing playable came from the address, twice."));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (QPushButton *button : {card->retryButton(), card->backButton()})
            QVERIFY2(button->height() >= button->sizeHint().height(), qPrintable(QString::number(button->height())));
    }

    void preferencesLoadedAtStartApply()
    {
        Rig rig;
        auto prefs = rig.container().notifier(subtitlePrefsProvider);
        QVERIFY(runTask(prefs->setPlaybackSpeed(1.5)).ok());
        QVERIFY(runTask(prefs->setAutoDownloadNext(true)).ok());
        Channel episode = rig.film();
        episode.id = QStringLiteral("A:episode:7");
        PlayerScreen *screen = rig.open(episode);
        QVERIFY(waitUntil([&] { return rig.downloads->enqueued.size() == 1; }));
        QTest::qWait(50);
        QCOMPARE(rig.downloads->enqueued, QList<QString>{QStringLiteral("A:episode:8")});
        QCOMPARE(rig.episodes->asked, (QList<QString>{QStringLiteral("A:episode:7"), QStringLiteral("A:episode:8")}));
        QVERIFY(waitUntil([&] { return screen->session().player()->propertyText("speed").toDouble() == 1.5; }));
        delete screen;
    }
};

VELMORA_TEST_MAIN(TestPlayerScreen)
#include "tst_player_screen.moc"
