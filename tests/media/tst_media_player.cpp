// The media player against the real libmpv on the build's clips, headless (vo and ao "null").

#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"
#include "test_paths.h"

#include "platform/errors.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"

#include <QSignalSpy>
#include <QTest>
#include <QSignalSpy>

#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

// Lets the tests read a position back out of a signal spy's QVariant with
// value<std::chrono::milliseconds>().
Q_DECLARE_METATYPE(std::chrono::milliseconds)

namespace {

// The directory is a string literal set by the build and joined at compile time; the name is added
// at run time and read as Latin-1.
QString media(const char *name)
{
    return QStringLiteral(VELMORA_TEST_MEDIA_DIR "/") + QLatin1String(name);
}

// untimed: a 5 s clip plays through in a fraction of a second.
std::unique_ptr<MediaPlayer> fastPlayer()
{
    MediaPlayerOptions options;
    // Both options are needed: the first frees the video from the clock, the second stops the null
    // audio output from imitating a device that plays at normal speed.
    options.extraOptions = {{"ao", "null"}, {"untimed", "yes"}, {"ao-null-untimed", "yes"}};
    return std::make_unique<MediaPlayer>(options);
}

// The null audio output keeps normal timing here, so the 5 s clip lasts long enough to pause, seek
// or destroy the player in the middle of it.
std::unique_ptr<MediaPlayer> realTimePlayer()
{
    MediaPlayerOptions options;
    options.extraOptions = {{"ao", "null"}};
    return std::make_unique<MediaPlayer>(options);
}

// The lists start with the two pseudo tracks "auto" and "no", so a file with one subtitle gives
// "auto", "no", "1" and real tracks begin at index 2.
QStringList ids(const QList<MediaTrack> &tracks)
{
    QStringList out;
    for (const MediaTrack &track : tracks)
        out << track.id;
    return out;
}

// Tracks without a language show their id instead, which keeps "auto" and "no" visible in the
// comparison.
QStringList languages(const QList<MediaTrack> &tracks)
{
    QStringList out;
    for (const MediaTrack &track : tracks)
        out << track.language.value_or(track.id);
    return out;
}

}  // namespace

// Commands return tasks that runTask drives to their end, while the player's state follows from
// mpv's events. A finished task therefore does not prove that the state has changed, and the tests
// wait on the state after it. Each test builds its own player.
class TestMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reads the options back from mpv itself, so a misspelt or refused option would show up here.
    void creationOptions()
    {
        MediaPlayerOptions options;
        options.demuxerBufferBytes = 134217728;
        MediaPlayer player(options);
        QVERIFY(player.isValid());
        QCOMPARE(player.propertyText("vo"), QStringLiteral("null"));
        // With these two off, mpv neither runs its external stream extractor nor loads a user's
        // configuration files, so the machine's own setup cannot change the result.
        QCOMPARE(player.propertyText("ytdl"), QStringLiteral("no"));
        QCOMPARE(player.propertyText("config"), QStringLiteral("no"));
        QCOMPARE(player.propertyText("audio-fallback-to-null"), QStringLiteral("yes"));
        // The one buffer option sets both directions: 134217728 bytes, which is 128 MiB, ahead of
        // the position and the same again behind it.
        QCOMPARE(player.propertyText("demuxer-max-bytes"), QStringLiteral("134217728"));
        QCOMPARE(player.propertyText("demuxer-max-back-bytes"), QStringLiteral("134217728"));
        // FFmpeg opens only the protocols on this list, which also covers addresses named inside a
        // playlist.
        QCOMPARE(player.propertyText("demuxer-lavf-o"),
                 QStringLiteral("protocol_whitelist=udp,rtp,tcp,tls,data,file,http,https,crypto"));
    }

    void playsClipToCompletion()
    {
        auto player = fastPlayer();
        // The spies are made before open(), since a fast clip could send its first signals while
        // the open is still being answered.
        QSignalSpy positions(player.get(), &MediaPlayer::positionChanged);
        QSignalSpy durations(player.get(), &MediaPlayer::durationChanged);
        QSignalSpy playing(player.get(), &MediaPlayer::playingChanged);
        QSignalSpy completed(player.get(), &MediaPlayer::completedChanged);
        QSignalSpy errors(player.get(), &MediaPlayer::errorOccurred);
        auto opened = runTask(player->open(media("clip.mp4")));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(waitUntil([&] { return player->state().completed; }, 10s));

        // Exactly one report, and it is true: opening a file does not send a false first.
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toBool(), true);
        QVERIFY(errors.isEmpty());
        QVERIFY(!durations.isEmpty());
        QVERIFY2(qAbs(player->state().duration.count() - 5000) < 150,
                 qPrintable(QString::number(player->state().duration.count())));
        // Untimed playback can end within one coalescing period on a busy machine: one report may be all.
        QVERIFY(!positions.isEmpty());
        const auto last = positions.last().first().value<std::chrono::milliseconds>();
        // The last report may be somewhat before the end because reports are coalesced, so 4 s of
        // the 5 s clip is enough.
        QVERIFY2(last > 4000ms, qPrintable(QString::number(last.count())));
        // about 125 frames went by; the position is coalesced rather than reported per frame
        QVERIFY2(positions.count() < 30, qPrintable(QString::number(positions.count())));
        // At least a start and a stop. More changes in between are accepted, but the first must be
        // true and the last false.
        QVERIFY(playing.count() >= 2);
        QCOMPARE(playing.first().first().toBool(), true);
        QCOMPARE(playing.last().first().toBool(), false);
        QVERIFY(!player->state().playing);
    }

    // The pseudo tracks are there before a file is open, so the wait for four audio entries means
    // the file's own two have arrived.
    void tracksAndSelection()
    {
        auto player = fastPlayer();
        QCOMPARE(ids(player->state().tracks.audio), (QStringList{"auto", "no"}));
        auto opened = runTask(player->open(media("tracks.mkv"), false));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(waitUntil([&] { return player->state().tracks.audio.size() == 4; }, 10s));

        const MediaTracks tracks = player->state().tracks;
        QCOMPARE(languages(tracks.audio), (QStringList{"auto", "no", "eng", "fra"}));
        QCOMPARE(tracks.audio.at(3).title, std::optional<QString>(QStringLiteral("French")));
        QCOMPARE(ids(tracks.video), (QStringList{"auto", "no", "1"}));
        QCOMPARE(ids(tracks.subtitle), (QStringList{"auto", "no", "1"}));
        QCOMPARE(tracks.subtitle.at(2).codec, QStringLiteral("subrip"));
        // Nothing has been chosen yet, so English is the engine's own pick. Waiting for it first
        // means the later change to French can only come from the selection.
        QVERIFY(waitUntil([&] { return player->state().currentTracks.audio.language == QStringLiteral("eng"); }));

        // Made after the first pick has settled, so it counts changes from the selections alone.
        QSignalSpy current(player.get(), &MediaPlayer::currentTracksChanged);
        auto selected = runTask(player->selectAudioTrack(tracks.audio.at(3).id));
        QVERIFY2(selected.ok(), qPrintable(selected.message()));
        QVERIFY(waitUntil([&] { return player->state().currentTracks.audio.language == QStringLiteral("fra"); }));
        QVERIFY(!current.isEmpty());

        auto off = runTask(player->selectSubtitleTrack(QStringLiteral("no")));
        QVERIFY2(off.ok(), qPrintable(off.message()));
        QVERIFY(waitUntil([&] { return player->state().currentTracks.subtitle.isOff(); }));

        // An id that fits no track fails the task with an Exception rather than being ignored.
        auto refused = runTask(player->selectAudioTrack(QStringLiteral("not-a-track")));
        QVERIFY(refused.failed());
        QVERIFY(refused.errorAs<Exception>().has_value());
    }

    // A choice made on one file, or while none plays, is not the next file's, where the same number names
    // another track or none; a subtitle file added unselected leaves the choice alone.
    void aChoiceOfTracksEndsWithItsFile_data()
    {
        QTest::addColumn<bool>("fromAPoint");
        QTest::addRow("from the start") << false;
        QTest::addRow("from a point") << true;
    }
    // Runs the same file three times: untouched, after choices made while it played, and after a
    // choice made while stopped. Each time the engine's own pick must be what comes out. Using the
    // same file makes the ids valid again, so a choice that leaked through would really take
    // effect and be seen.
    void aChoiceOfTracksEndsWithItsFile()
    {
        QFETCH(bool, fromAPoint);
        const std::optional<std::chrono::milliseconds> start = fromAPoint ? std::optional(1s) : std::nullopt;
        auto player = fastPlayer();
        // True when nothing has been chosen: English audio, subtitles off, and three subtitle
        // entries, namely "auto", "no" and the one in the file. The count also proves that a
        // subtitle added to an earlier file is gone.
        const auto engineChoice = [&] {
            const CurrentTracks &current = player->state().currentTracks;
            return player->state().tracks.subtitle.size() == 3 && current.audio.language == QStringLiteral("eng")
                   && current.subtitle.isOff();
        };
        QVERIFY(runTask(player->open(media("tracks.mkv"), false, start)).ok());
        QVERIFY(waitUntil(engineChoice, 10s));
        QVERIFY(runTask(player->selectAudioTrack(QStringLiteral("2"))).ok());
        QVERIFY(runTask(player->selectSubtitleTrack(QStringLiteral("1"))).ok());
        // Raises the subtitle count to four but must leave track "1" selected, which the wait
        // below checks.
        QVERIFY(runTask(player->addSubtitle(media("sub.srt"), {}, {}, SubtitleAdd::unselected)).ok());
        QVERIFY(waitUntil([&] {
            const CurrentTracks &current = player->state().currentTracks;
            return player->state().tracks.subtitle.size() == 4 && current.audio.language == QStringLiteral("fra")
                   && current.subtitle.id == QLatin1String("1");
        }));

        QVERIFY(runTask(player->open(media("tracks.mkv"), false, start)).ok());
        QVERIFY(waitUntil(engineChoice, 10s));
        // A leftover choice could be applied slightly after the file opens, so the state is
        // checked again once things have calmed down.
        QTest::qWait(200);
        QVERIFY(engineChoice());

        QVERIFY(runTask(player->stop()).ok());
        // Accepted although nothing is playing, yet it must not reach the next file.
        QVERIFY(runTask(player->selectAudioTrack(QStringLiteral("2"))).ok());
        QVERIFY(runTask(player->open(media("tracks.mkv"), false, start)).ok());
        QVERIFY(waitUntil(engineChoice, 10s));
    }

    void externalSubtitle_data()
    {
        QTest::addColumn<bool>("overHttp");
        QTest::addRow("file") << false;
        QTest::addRow("url") << true;
    }

    // The clip has no subtitles of its own, so the added one is the third entry, at index 2. The
    // same checks run for a local file and for an address.
    void externalSubtitle()
    {
        QFETCH(bool, overHttp);
        FakeServer server;
        server.serveFile("/sub.srt", media("sub.srt"), "application/x-subrip");
        auto player = fastPlayer();
        auto opened = runTask(player->open(media("clip.mp4"), false));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        // The video track's arrival shows that the file is loaded, so the subtitle has something
        // to be attached to.
        QVERIFY(waitUntil([&] { return player->state().tracks.video.size() == 3; }, 10s));

        auto added = runTask(player->addSubtitle(overHttp ? server.url("/sub.srt") : media("sub.srt"),
                                                 QStringLiteral("Downloaded"), QStringLiteral("deu")));
        QVERIFY2(added.ok(), qPrintable(added.message()));
        QVERIFY(waitUntil([&] { return player->state().tracks.subtitle.size() == 3; }));
        const MediaTrack subtitle = player->state().tracks.subtitle.at(2);
        QVERIFY(subtitle.external);
        QCOMPARE(subtitle.title, std::optional<QString>(QStringLiteral("Downloaded")));
        QCOMPARE(subtitle.language, std::optional<QString>(QStringLiteral("deu")));
        // Added without the unselected flag, the subtitle becomes the current one without a
        // separate selection.
        QVERIFY(waitUntil([&] { return player->state().currentTracks.subtitle.id == subtitle.id; }));

        // A file that is not there fails this task itself, unlike opening a missing clip, where
        // the task succeeds and the error comes as a signal.
        auto missing = runTask(player->addSubtitle(media("no-such.srt")));
        QVERIFY(missing.failed());
    }

    void fatalErrorOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("missing file") << QString();
        QTest::addRow("http 404") << QStringLiteral("/missing.mp4");
    }

    // A clip that cannot be loaded must be reported once, leave the player idle and not count as
    // completed.
    void fatalErrorOnce()
    {
        QFETCH(QString, path);
        FakeServer server;
        auto player = fastPlayer();
        QSignalSpy errors(player.get(), &MediaPlayer::errorOccurred);
        QSignalSpy completed(player.get(), &MediaPlayer::completedChanged);
        // An empty path stands for the row with the missing local file; otherwise the path is
        // asked of the server, which has nothing there.
        const QString source = path.isEmpty() ? media("no-such-clip.mp4") : server.url(path);
        auto opened = runTask(player->open(source));
        // The open is answered before the source has been read, so it succeeds even here and the
        // failure follows by signal.
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        // The failure may already have come while the open was answered.
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }, 10s));
        // Time for a second report of the same failure to show itself before they are counted.
        QTest::qWait(300);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!errors.first().first().toString().isEmpty());
        // The message must not repeat the file path or address it was given.
        QVERIFY(!errors.first().first().toString().contains(source));
        QVERIFY(completed.isEmpty());
        QVERIFY(!player->state().playing);
        QVERIFY(!player->state().buffering);

        // The player stays usable after a failure.
        auto again = runTask(player->open(media("clip.mp4")));
        QVERIFY2(again.ok(), qPrintable(again.message()));
        QVERIFY(waitUntil([&] { return player->state().completed; }, 10s));
        // The count is still one after a whole clip has played, so the old failure is not reported
        // again later.
        QCOMPARE(errors.count(), 1);
    }

    // Both targets allow 200 ms either way: 3000 accepts 2801 to 3199. The second seek goes
    // backwards, so ordinary playback could not reach it.
    void seekLandsNearTarget()
    {
        auto player = realTimePlayer();
        auto opened = runTask(player->open(media("clip.mp4"), false));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        // A seek needs a loaded file, and a known duration with buffering over shows that it is
        // ready.
        QVERIFY(waitUntil([&] { return player->state().duration > 0ms && !player->state().buffering; }, 10s));
        player->seek(3000ms);
        QVERIFY(waitUntil([&] { return qAbs(player->state().position.count() - 3000) < 200; }));
        player->seek(1200ms);
        QSignalSpy positions(player.get(), &MediaPlayer::positionChanged);
        // At least one report has to be in the spy before the check below, since last() must not
        // be called on an empty list.
        QVERIFY(positions.wait(10000));
        QVERIFY(waitUntil([&] {
            return qAbs(positions.last().first().value<std::chrono::milliseconds>().count() - 1200) < 200;
        }));
    }

    // Each control is followed by a wait on its effect, because the calls return before mpv has
    // reported the change.
    void playbackControls()
    {
        auto player = realTimePlayer();
        auto opened = runTask(player->open(media("clip.mp4")));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(waitUntil([&] { return player->state().playing; }, 10s));
        player->pause();
        QVERIFY(waitUntil([&] { return !player->state().playing; }));
        player->playOrPause();
        QVERIFY(waitUntil([&] { return player->state().playing; }));
        player->setRate(1.5);
        player->setVolume(40);
        // mpv writes floating-point properties as text with six decimals, so 1.5 reads "1.500000"
        // and 40 reads "40.000000".
        QVERIFY(waitUntil([&] { return player->propertyText("speed") == QStringLiteral("1.500000"); }));
        QVERIFY(waitUntil([&] { return player->propertyText("volume") == QStringLiteral("40.000000"); }));

        auto set = runTask(player->setProperty("demuxer-readahead-secs", QStringLiteral("7")));
        QVERIFY2(set.ok(), qPrintable(set.message()));
        // Read at once without a wait: once the setProperty task has ended, the value is in place.
        QCOMPARE(player->propertyText("demuxer-readahead-secs"), QStringLiteral("7.000000"));
        // Two different refusals, an unknown name and a value that is not a number, both come back
        // as an Exception.
        auto unknown = runTask(player->setProperty("no-such-property", QStringLiteral("1")));
        QVERIFY(unknown.errorAs<Exception>().has_value());
        auto invalid = runTask(player->setProperty("volume", QStringLiteral("loud")));
        QVERIFY(invalid.errorAs<Exception>().has_value());

        auto stopped = runTask(player->stop());
        QVERIFY2(stopped.ok(), qPrintable(stopped.message()));
        QVERIFY(waitUntil([&] { return !player->state().playing; }));
        // Stopping early is not the same as reaching the end, so completed stays false.
        QVERIFY(!player->state().completed);
    }

    void streamOverHttp_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QByteArray>("type");
        QTest::addRow("mp4") << QStringLiteral("clip.mp4") << QByteArray("video/mp4");
        QTest::addRow("ts") << QStringLiteral("clip.ts") << QByteArray("video/mp2t");
        QTest::addRow("mkv") << QStringLiteral("tracks.mkv") << QByteArray("video/x-matroska");
    }

    // Three container formats are played over HTTP to the end, each with its own content type.
    void streamOverHttp()
    {
        QFETCH(QString, clip);
        QFETCH(QByteArray, type);
        FakeServer server;
        server.serveFile("/stream/" + clip, media(clip.toLatin1().constData()), type);
        auto player = fastPlayer();
        QSignalSpy errors(player.get(), &MediaPlayer::errorOccurred);
        auto opened = runTask(player->open(server.url("/stream/" + clip)));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        // Ends on an error as well as on completion, so a broken stream fails at once instead of
        // using up the 15 s.
        QVERIFY(waitUntil([&] { return player->state().completed || !errors.isEmpty(); }, 15s));
        // The message can be evaluated even when the check passes, and first() on an empty list is
        // not allowed, hence the test inside it.
        QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().first().toString()));
        QVERIFY(player->state().position > 4000ms);
        // At least one, since a player may ask for the same file several times, for instance when
        // it jumps to another part of it.
        QVERIFY(server.count("GET", "/stream/" + clip) >= 1);
    }

    // After release() the player is an empty shell: requests fail, plain calls do nothing, and a
    // second release succeeds without announcing itself again.
    void releaseIsAwaitableAndFinal()
    {
        auto player = fastPlayer();
        auto opened = runTask(player->open(media("clip.mp4"), false));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(waitUntil([&] { return player->state().duration > 0ms; }, 10s));
        // Deliberately not awaited yet, so that this request may still be open when the release
        // starts.
        auto pending = player->setProperty("volume", QStringLiteral("10"));

        QSignalSpy releasing(player.get(), &MediaPlayer::releasing);
        auto released = runTask(player->release());
        QVERIFY2(released.ok(), qPrintable(released.message()));
        QVERIFY(player->isReleased());
        QCOMPARE(releasing.count(), 1);
        QVERIFY(!player->isValid());
        // A request still in flight fails instead of hanging.
        auto cut = runTask(std::move(pending));
        // Checks only that the task ends in time; whether the volume was set before the release is
        // left open.
        QVERIFY(!cut.timedOut);

        // Made after the release, so a position report caught here could only come from a player
        // that should be silent.
        QSignalSpy anything(player.get(), &MediaPlayer::positionChanged);
        player->play();
        player->seek(1000ms);
        QVERIFY(runTask(player->open(media("clip.mp4"))).errorAs<Exception>().has_value());
        QVERIFY(runTask(player->setProperty("volume", QStringLiteral("1"))).errorAs<Exception>().has_value());
        QVERIFY(runTask(player->release()).ok());
        QCOMPARE(releasing.count(), 1);
        QTest::qWait(100);
        QVERIFY(anything.isEmpty());
        // Reading a property is still allowed after the release and gives empty text.
        QVERIFY(player->propertyText("volume").isEmpty());
    }

    void destroyedWhilePlaying()
    {
        // No release awaited: the core goes down in the background and no callback reaches the dead object.
        for (int i = 0; i < 5; ++i) {
            auto player = realTimePlayer();
            (void)player->open(media("clip.mp4"));
            QVERIFY(waitUntil([&] { return player->state().playing; }, 10s));
            // Destroyed in the middle of playback, when mpv is busy sending events and a late
            // callback is most likely.
            player.reset();
            // Keeps the event loop running for a moment, so that a call still queued for the dead
            // object would be delivered and fail inside the test.
            QTest::qWait(20);
        }
    }

    // On the machine's own audio outputs (none here, so each player tries them all before it falls back to
    // none), several players opening and going at once, as the multi-view's tiles do.
    void playersOnTheMachinesAudioOpenAndGoTogether()
    {
        // Ten rounds of four players, 40 in all, because trouble between players starting and
        // stopping together depends on timing and may not show in a single round.
        for (int round = 0; round < 10; ++round) {
            std::vector<std::unique_ptr<MediaPlayer>> players;
            for (int i = 0; i < 4; ++i) {
                MediaPlayerOptions options;
                // Muted, and with no audio output named, unlike the other players here, so mpv
                // searches for one by itself.
                options.extraOptions = {{"mute", "yes"}};
                players.push_back(std::make_unique<MediaPlayer>(options));
                (void)players.back()->open(media("clip.mp4"));
            }
            // Each has found its output (the null one at the end of the list) before they go.
            for (const auto &player : players)
                QVERIFY(waitUntil([&] { return !player->propertyText("current-ao").isEmpty(); }, 10s));
            // All four releases are started before the first is awaited, so the shutdowns overlap.
            // The players stay in their vector until each task has ended.
            std::vector<QCoro::Task<>> releases;
            for (const auto &player : players)
                releases.push_back(player->release());
            for (QCoro::Task<> &release : releases)
                QVERIFY(runTask(std::move(release)).ok());
        }
    }

    // Where video cannot be drawn, the surface keeps its player but creates no video view, and the
    // clip still plays to its end on the null output.
    void placeholderOnOffscreen()
    {
        // The checks below hold for this platform plugin, so the test first makes sure that it is
        // the one in use.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QVERIFY(!VideoSurface::canRender());
        auto player = fastPlayer();
        // Declared after the player and so destroyed before it, which means the surface never
        // outlives the player it was given.
        VideoSurface surface;
        surface.resize(320, 180);
        surface.setPlayer(player.get());
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        QVERIFY(surface.videoView() == nullptr);
        QCOMPARE(surface.player(), player.get());
        auto opened = runTask(player->open(media("clip.mp4")));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(waitUntil([&] { return player->state().completed; }, 10s));
        QCOMPARE(player->propertyText("vo"), QStringLiteral("null"));
    }
};

VELMORA_TEST_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
