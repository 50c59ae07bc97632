// What the user chose among a stream's tracks stays with the stream: back from the host's window, opened
// again after the sleep timer closed it, or gone on to the mini player, the same audio, subtitle, found
// subtitle file or Off comes back (the file once, under the id it had), and the stored languages do not
// take over; with nothing picked, they choose again. A zap starts the next channel from the stored
// languages, or from the engine's own choice when none is stored, never from the last channel's track numbers.

#include "test_main.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/store/pref_keys.h"
#include "fake_open_subtitles_server.h"
#include "pip_rig.h"
#include "ui/screens/player/open_subtitles_panel.h"
#include "ui/widgets/bottom_sheet.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// The film with English and French audio and an English subtitle, long enough for a round through the window.
const QString kFilmWithTracks = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/film-tracks.mkv");

// Nothing: the stored language alone chooses (the English subtitle, in the rows that have one stored).
enum class Pick { nothing, frenchAudio, englishSubtitle, off, foundFile };
enum class Back { fromTheWindow, afterTheSleepTimer, toTheMiniPlayer };

const QByteArray kFoundSubtitleText = "1\n00:00:00,000 --> 00:02:00,000\nFound\n";

QString describe(const MediaPlayerState &state)
{
    return QStringLiteral("audio %1 (%2), subtitle %3 (%4), %5 subtitle entries")
        .arg(state.currentTracks.audio.id, state.currentTracks.audio.language.value_or(QString()),
             state.currentTracks.subtitle.id, state.currentTracks.subtitle.external ? "a file" : "the stream's")
        .arg(state.tracks.subtitle.size());
}

// The engine's lists as the film has them: its own tracks, and the found file after them when one was added.
bool holdsPick(const MediaPlayerState &state, Pick pick)
{
    const CurrentTracks &current = state.currentTracks;
    switch (pick) {
    case Pick::nothing:
        return current.audio.id == QLatin1String("1") && current.subtitle.id == QLatin1String("1");
    case Pick::frenchAudio:
        return current.audio.id == QLatin1String("2") && current.subtitle.isOff();
    case Pick::englishSubtitle:
        return current.audio.id == QLatin1String("1") && current.subtitle.id == QLatin1String("1");
    case Pick::off:
        return current.subtitle.isOff();
    case Pick::foundFile:
        return state.tracks.subtitle.size() == 4 && current.subtitle.id == QLatin1String("2")
               && current.subtitle.external;
    }
    return false;
}

// Finds the one hit of the search panel and picks it.
bool pickFoundFile(PlayerScreen *page)
{
    page->openOpenSubtitles();
    if (!waitUntil([&] { return page->openSheet() != nullptr; }))
        return false;
    auto *panel = qobject_cast<OpenSubtitlesPanel *>(page->openSheet()->content());
    if (!panel)
        return false;
    QSignalSpy searched(panel, &OpenSubtitlesPanel::searchFinished);
    panel->searchButton()->click();
    if (!searched.wait(5000) || panel->resultsList()->count() != 1)
        return false;
    Q_EMIT panel->resultsList()->itemActivated(panel->resultsList()->item(0));
    return true;
}

bool choose(PlayerScreen *page, Pick pick)
{
    PlayerSession &session = page->session();
    switch (pick) {
    case Pick::nothing:
        return true;
    case Pick::frenchAudio:
        return runTask(session.pickAudioTrack(QStringLiteral("2"))).ok();
    case Pick::englishSubtitle:
        return runTask(session.pickSubtitleTrack(QStringLiteral("1"))).ok();
    case Pick::off:
        return runTask(session.pickSubtitleTrack(QStringLiteral("no"))).ok();
    case Pick::foundFile:
        return pickFoundFile(page);
    }
    return false;
}

bool storeSubtitleLanguage(const ShellRig &rig, const QString &language)
{
    return language.isEmpty()
           || runTask(rig.container().notifier(subtitlePrefsProvider)->setSubtitleLang(language)).ok();
}

}  // namespace

Q_DECLARE_METATYPE(Pick)
Q_DECLARE_METATYPE(Back)

class TestPlayerTrackPicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    void cleanupTestCase() { QTest::qWait(300); }

    void aPickComesBackWithTheStream_data()
    {
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Back>("back");
        QTest::newRow("French audio, back from the window") << Pick::frenchAudio << QString() << Back::fromTheWindow;
        QTest::newRow("English subtitle, back from the window")
            << Pick::englishSubtitle << QString() << Back::fromTheWindow;
        QTest::newRow("Off over a stored en, back from the window")
            << Pick::off << QStringLiteral("en") << Back::fromTheWindow;
        QTest::newRow("found file, back from the window") << Pick::foundFile << QString() << Back::fromTheWindow;
        QTest::newRow("found file over a stored en, after the sleep timer")
            << Pick::foundFile << QStringLiteral("en") << Back::afterTheSleepTimer;
        QTest::newRow("found file, on to the mini player") << Pick::foundFile << QString() << Back::toTheMiniPlayer;
        QTest::newRow("nothing picked, en stored, back from the window")
            << Pick::nothing << QStringLiteral("en") << Back::fromTheWindow;
    }
    void aPickComesBackWithTheStream()
    {
        QFETCH(Pick, pick);
        QFETCH(QString, stored);
        QFETCH(Back, back);
        ShellRig rig;
        // Under the film's own address, which the host's window takes.
        rig.media.serveFile(QStringLiteral("/movie/ua/pw-ua/42.mp4"), kFilmWithTracks, "video/x-matroska");
        FakeOpenSubtitlesServer service;
        service.addHit(FakeOpenSubtitlesServer::hit(5, QStringLiteral("fr"), QStringLiteral("Film.FR")));
        service.setLink(5, service.server().url(QStringLiteral("/files/5.srt")));
        service.server().on("GET", QStringLiteral("/files/5.srt"), FakeReply::text(kFoundSubtitleText, 200, "text/plain"));
        rig.device->prefs->setString(prefkeys::openSubtitlesBaseUrl.text(), service.baseUrl());
        rig.device->credentials->put(QStringLiteral("opensubs_api_key"), QStringLiteral("os-key"));
        QVERIFY(storeSubtitleLanguage(rig, stored));
        QWidget root;
        host::PipController host(&root, true);
        QSignalSpy hostEvents(&PipBridge::events(), &PipEvents::event);

        PlayerScreen *page = playing(rig, rig.film());
        QVERIFY(page);
        const std::shared_ptr<MediaPlayer> engine = page->playback().player();
        // The stored language has had its say by the first picture.
        QVERIFY(waitUntil([&] {
            return engine->state().tracks.audio.size() == 4
                   && (stored.isEmpty() || engine->state().currentTracks.subtitle.id == QLatin1String("1"));
        }));
        QVERIFY(choose(page, pick));
        QVERIFY2(waitUntil([&] { return holdsPick(engine->state(), pick); }), qPrintable(describe(engine->state())));
        if (pick == Pick::foundFile)
            QVERIFY(waitUntil([&] { return page->openSheet() == nullptr || page->openSheet()->isFinished(); }));

        QVERIFY(inTheHostsWindow(page, host));
        QTest::qWait(1000);
        switch (back) {
        case Back::fromTheWindow:
            pipButton(page)->click();
            break;
        case Back::afterTheSleepTimer:
            page->setSleep(50ms);
            QVERIFY(waitUntil([&] { return page->playback().isHeldClosed(); }, 5s));
            controlButton(page, QStringLiteral("playerPlayPause"))->click();
            break;
        case Back::toTheMiniPlayer:
            controlButton(page, QStringLiteral("playerMini"))->click();
            break;
        }
        QVERIFY(waitUntil([&] { return hostStoppedAt(hostEvents).has_value(); }, 5s));
        const std::chrono::milliseconds windowStopped = *hostStoppedAt(hostEvents);
        const PlaybackSession &playback = back == Back::toTheMiniPlayer ? rig.overlay->playback() : page->playback();
        // The stream opened again has played on from there: its own tracks have come by then.
        QVERIFY(waitUntil(
            [&] {
                return playback.player() == engine && !playback.isSuspended() && !engine->isOpening()
                       && engine->state().playing && engine->state().position > windowStopped + 300ms;
            },
            10s));
        QVERIFY2(waitUntil([&] { return holdsPick(engine->state(), pick); }), qPrintable(describe(engine->state())));
        // Nothing undoes it afterwards, and the file is there once.
        QTest::qWait(700);
        QVERIFY2(holdsPick(engine->state(), pick), qPrintable(describe(engine->state())));
    }

    void aZapStartsFromNoPick_data()
    {
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("stored");
        // The next channel's tracks as its first picture shows them.
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("French audio, nothing stored") << Pick::frenchAudio << QString() << "1" << "no";
        QTest::newRow("English subtitle, nothing stored") << Pick::englishSubtitle << QString() << "1" << "no";
        QTest::newRow("Off, en stored") << Pick::off << QStringLiteral("en") << "1" << "1";
    }
    void aZapStartsFromNoPick()
    {
        QFETCH(Pick, pick);
        QFETCH(QString, stored);
        QFETCH(QString, audio);
        QFETCH(QString, subtitle);
        ShellRig rig;
        for (const QString &channel : {QStringLiteral("1"), QStringLiteral("2")})
            rig.media.serveFile(QStringLiteral("/live/ua/pw-ua/%1.ts").arg(channel), kFilmWithTracks,
                                "video/x-matroska");
        QVERIFY(storeSubtitleLanguage(rig, stored));
        rig.router->push(routes::play, rig.live(1));
        PlayerScreen *page = rig.fullPlayer();
        QVERIFY(page);
        const std::shared_ptr<MediaPlayer> engine = page->playback().player();
        QVERIFY(waitUntil([&] { return page->playback().hasShownPicture() && engine->state().tracks.audio.size() == 4; },
                          10s));
        QVERIFY(choose(page, pick));
        QVERIFY2(waitUntil([&] { return holdsPick(engine->state(), pick); }), qPrintable(describe(engine->state())));

        page->switchChannel(rig.live(2));
        const auto startedAs = [&] {
            const CurrentTracks &current = engine->state().currentTracks;
            return current.audio.id == audio && current.subtitle.id == subtitle;
        };
        QVERIFY(waitUntil(
            [&] {
                return enginePlays(page->playback(), rig.live(2)) && page->playback().hasShownPicture()
                       && engine->state().tracks.audio.size() == 4 && startedAs();
            },
            10s));
        QTest::qWait(500);
        QVERIFY2(startedAs(), qPrintable(describe(engine->state())));
        QCOMPARE(page->playback().player(), engine);
    }
};

VELMORA_TEST_MAIN(TestPlayerTrackPicks)
#include "tst_player_track_picks.moc"
