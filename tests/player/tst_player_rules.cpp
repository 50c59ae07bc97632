// The player's rules as plain functions: the kind of item, when to resume, save or clear, which watching
// event goes when, the automatic track choice, and the media-server id of chapters.

#include "test_main.h"
#include "data/player/item_kind.h"
#include "data/player/player_outside_areas.h"
#include "data/player/resume_rules.h"
#include "data/player/track_choice.h"
#include "data/player/watching_events.h"

#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Fills in the id alone, so the verdicts in itemKind() rest on the shape of the id, with no help
// from the other fields.
Channel withId(const QString &id)
{
    Channel c;
    c.id = id;
    return c;
}

// A language of std::nullopt makes a track that doesn't say what it is in; the choice must pass
// over such a track.
MediaTrack track(const QString &id, const std::optional<QString> &language)
{
    MediaTrack t = MediaTrack::withId(id);
    t.language = language;
    return t;
}

// Auto, Off, then the stream's tracks, as the engine reports them.
QList<MediaTrack> listOf(const QList<MediaTrack> &own)
{
    return QList<MediaTrack>{MediaTrack::autoTrack(), MediaTrack::offTrack()} + own;
}

}  // namespace

// Qt Test runs each private slot as a test. Where a slot has a twin ending in _data, it calls that
// first and then runs the test once per row, with the row's name in any failure. Q_OBJECT in a
// .cpp file needs the .moc include at the end of the file.
class TestPlayerRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemKind_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("catchup");
        QTest::addColumn<QString>("words");  // what a failure to open it calls it
        QTest::addRow("film") << "p1:vod:42" << false << false << "this film";
        QTest::addRow("episode") << "p1:episode:7" << false << false << "this episode";
        // Catch-up is the one kind here with both flags set: it keeps the live profile and the
        // live stream kind, and isCatchupId() tells it apart from a plain channel.
        QTest::addRow("catch-up programme") << "p1:123:ts:1717" << true << true << "this programme";
        QTest::addRow("live channel") << "p1:123" << true << false << "this channel";
        // Extras and saved programmes go by the live rules although they are not channels; only
        // films and episodes are expected as standard and vod.
        QTest::addRow("film extra") << "p1:extra:9" << true << false << "this video";
        QTest::addRow("saved programme") << "rec:r_1" << true << false << "this programme";
    }
    void itemKind()
    {
        QFETCH(QString, id);
        QFETCH(bool, live);
        QFETCH(bool, catchup);
        QCOMPARE(isCatchupId(id), catchup);
        const ItemKind kind = itemKindOf(withId(id));
        QCOMPARE(isLiveItem(withId(id)), live);
        // One flag drives three answers: the item test, the player profile and the stream kind
        // must agree for each id.
        QCOMPARE(playerProfileFor(kind), live ? TrackedPlayerProfile::liveTv : TrackedPlayerProfile::standard);
        QCOMPARE(streamKindFor(kind), live ? StreamKind::live : StreamKind::vod);
        QTEST(itemWords(withId(id)), "words");
    }

    // Both limits in seconds. The start limit includes 30. At the end, 3600 - 3540 = 60 left is
    // refused, while 3600 - 3539 = 61 left resumes. A duration of 0 means the length is unknown,
    // so the end limit does not apply.
    void resume_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("p");
        QTest::addColumn<qint64>("d");
        QTest::addColumn<qint64>("seekTo");  // -1: stays at the start
        QTest::addRow("nothing stored") << false << qint64(0) << qint64(0) << qint64(-1);
        QTest::addRow("29 s is too early") << true << qint64(29) << qint64(3600) << qint64(-1);
        QTest::addRow("30 s without a duration") << true << qint64(30) << qint64(0) << qint64(30);
        QTest::addRow("60 s before the end is too late") << true << qint64(3540) << qint64(3600) << qint64(-1);
        QTest::addRow("61 s before the end") << true << qint64(3539) << qint64(3600) << qint64(3539);
    }
    void resume()
    {
        QFETCH(bool, stored);
        QFETCH(qint64, p);
        QFETCH(qint64, d);
        QFETCH(qint64, seekTo);
        std::optional<PlaybackPosition> position;
        // Without a stored position the optional stays empty, and the row's p and d go unused.
        if (stored)
            position = PlaybackPosition{p, d, 0, QStringLiteral("Film"), std::nullopt};
        const auto point = resumePoint(position);
        // -1 stands for "no resume point", which keeps it distinct from a point at 0 s.
        QCOMPARE(point ? point->count() : qint64(-1), seekTo);
    }

    // An end reached where the position is still saved, with a known length, is a stream that broke off.
    void save_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<SaveStep>("step");
        QTest::addColumn<bool>("endIsEarly");
        // The two answers are separate: at 4.9 s nothing is saved yet, but an end there still
        // counts as early.
        QTest::addRow("4.9 s saves nothing") << qint64(4900) << qint64(3'600'000) << SaveStep::nothing << true;
        QTest::addRow("5 s saves") << qint64(5000) << qint64(3'600'000) << SaveStep::save << true;
        // One millisecond decides: 3,600,000 - 3,569,999 leaves 30,001 ms and saves, while the
        // next row leaves exactly 30,000 ms and clears.
        QTest::addRow("3569 s of 3600 saves") << qint64(3'569'999) << qint64(3'600'000) << SaveStep::save << true;
        QTest::addRow("3570 s of 3600 clears") << qint64(3'570'000) << qint64(3'600'000) << SaveStep::clear << false;
        QTest::addRow("no duration saves") << qint64(7'200'000) << qint64(0) << SaveStep::save << false;
        // A length under one second is treated as unknown. The position of 6000 ms is far past 900
        // ms, yet it is saved and not cleared, and the end is not early.
        QTest::addRow("duration under 1 s saves") << qint64(6000) << qint64(900) << SaveStep::save << false;
    }
    void save()
    {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(SaveStep, step);
        QFETCH(bool, endIsEarly);
        QCOMPARE(saveStepFor(std::chrono::milliseconds(positionMs), std::chrono::milliseconds(durationMs)), step);
        QCOMPARE(endedEarly(std::chrono::milliseconds(positionMs), std::chrono::milliseconds(durationMs)), endIsEarly);
    }

    // One object goes through a whole viewing, and each call depends on the state the earlier ones
    // left, so the order of these steps matters.
    void watchingEventsFollowPlayback()
    {
        WatchingEvents events;
        // Until playback has begun, a report of "not playing" is not a pause, and a tick sends
        // nothing.
        QVERIFY(!events.playingChanged(false).send);
        QVERIFY(!events.heartbeatTick(false));
        const WatchingEvents::Step start = events.playingChanged(true);
        QCOMPARE(start.send, WatchingAction::start);
        QVERIFY(start.restartHeartbeat);
        QCOMPARE(events.heartbeatTick(true), WatchingAction::heartbeat);
        const WatchingEvents::Step pause = events.playingChanged(false);
        QCOMPARE(pause.send, WatchingAction::pause);
        QVERIFY(!pause.restartHeartbeat);
        QVERIFY(!events.heartbeatTick(false));
        // The same call gave start the first time; after a pause it gives resume.
        QCOMPARE(events.playingChanged(true).send, WatchingAction::resume);
        // The duration comes first here, then the position, the reverse of saveStepFor(). Both are
        // milliseconds, so the compiler won't notice a swap. With a duration of 0 the result is
        // stop, even though the position is past it.
        QCOMPARE(events.dispose(0ms, 1000ms), WatchingAction::stop);
        QVERIFY(events.ended());
        // Once disposed, the object stays silent, so a late player signal or timer tick sends
        // nothing after the closing event.
        QVERIFY(!events.playingChanged(true).send);
        QVERIFY(!events.heartbeatTick(true));
    }

    void closingAction_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<WatchingAction>("action");
        // Zero of zero leaves no time to go, but an unknown length must not count as watched to
        // the end.
        QTest::addRow("closed at once") << qint64(0) << qint64(0) << WatchingAction::stop;
        QTest::addRow("20 s before the end") << qint64(3'600'000) << qint64(3'580'000) << WatchingAction::finish;
        QTest::addRow("just over 30 s before") << qint64(3'600'000) << qint64(3'569'999) << WatchingAction::stop;
        // Only the time left counts: 5000 - 4000 = 1000 ms is within the limit, however little was
        // played.
        QTest::addRow("live with a duration") << qint64(5000) << qint64(4000) << WatchingAction::finish;
    }
    void closingAction()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, positionMs);
        QFETCH(WatchingAction, action);
        // Nothing has played on this fresh object, so the rows also show that a closing event goes
        // without a start before it.
        WatchingEvents events;
        QCOMPARE(events.dispose(std::chrono::milliseconds(durationMs), std::chrono::milliseconds(positionMs)), action);
    }

    // The expected ids point into the lists built in trackChoice(): audio 1 is eng, 2 is fra and 3
    // has no language; subtitle 1 has no language, 2 is fre and 3 is en-US.
    void trackChoice_data()
    {
        QTest::addColumn<QString>("audioPref");
        QTest::addColumn<QString>("subtitlePref");
        QTest::addColumn<QString>("overrideAudio");
        QTest::addColumn<QString>("overrideSubtitle");
        QTest::addColumn<QString>("currentAudioLanguage");
        QTest::addColumn<QString>("audio");     // "" leaves it
        QTest::addColumn<QString>("subtitle");  // "" leaves it
        QTest::addRow("en picks eng") << "en" << "" << "" << "" << "" << "1" << "";
        QTest::addRow("EN trimmed and lower-cased") << " EN " << "" << "" << "" << "" << "1" << "";
        // The current language is trimmed and lower-cased too, so " EN" equals "en" and the track
        // is left alone.
        QTest::addRow("current already matches") << "en" << "" << "" << "" << " EN" << "" << "";
        // The check against the current track is stricter than the search in the list: "eng" is
        // not equal to "en", yet the search for "en" accepts track 1, which is eng.
        QTest::addRow("eng is not en: chosen again") << "en" << "" << "" << "" << "eng" << "1" << "";
        QTest::addRow("override fr wins over en") << "en" << "" << "fr" << "" << "" << "2" << "";
        // Two spaces are not empty, so an override is really passed in; it is chooseTracks() that
        // must see it as blank and use the preference "fr".
        QTest::addRow("blank override falls back") << "fr" << "" << "  " << "" << "" << "2" << "";
        QTest::addRow("no match") << "de" << "" << "" << "" << "" << "" << "";
        QTest::addRow("subtitles off") << "" << "off" << "" << "" << "" << "" << "no";
        QTest::addRow("override off wins") << "" << "en" << "" << "off" << "" << "" << "no";
        QTest::addRow("subtitle en-US") << "" << "en" << "" << "" << "" << "" << "3";
        QTest::addRow("nothing asked") << "" << "" << "" << "" << "" << "" << "";
    }
    void trackChoice()
    {
        QFETCH(QString, audioPref);
        QFETCH(QString, subtitlePref);
        QFETCH(QString, overrideAudio);
        QFETCH(QString, overrideSubtitle);
        QFETCH(QString, currentAudioLanguage);
        QFETCH(QString, audio);
        QFETCH(QString, subtitle);
        MediaTracks tracks;
        tracks.audio = listOf({track("1", "eng"), track("2", "fra"), track("3", std::nullopt)});
        tracks.subtitle = listOf({track("1", std::nullopt), track("2", "fre"), track("3", "en-US")});
        CurrentTracks current;
        // Id 9 is in neither list, so an id that comes back was picked from the list and not
        // copied from the current track.
        current.audio = track("9", currentAudioLanguage.isEmpty() ? std::nullopt : std::optional(currentAudioLanguage));
        std::optional<ChannelTrackOverride> override;
        // One filled column is enough to make an override; its other half stays empty, and that
        // side goes by the preference.
        if (!overrideAudio.isEmpty() || !overrideSubtitle.isEmpty())
            override = ChannelTrackOverride{overrideAudio, overrideSubtitle};
        const TrackChoice choice = chooseTracks(tracks, current, audioPref, subtitlePref, override);
        // An unset choice becomes an empty string here, to match the rows where "" means the track
        // is left as it is.
        QCOMPARE(choice.audioId.value_or(QString()), audio);
        QCOMPARE(choice.subtitleId.value_or(QString()), subtitle);
    }

    void subtitleOffEvenWithoutTracks()
    {
        // Off is chosen on every track list, also one that has only the pseudo-entries.
        const TrackChoice choice = chooseTracks({}, {}, {}, QStringLiteral("off"), std::nullopt);
        QCOMPARE(choice.subtitleId, QStringLiteral("no"));
        QVERIFY(!choice.audioId);
    }

    // The item id is all that follows the second colon, so "jf:vod:a:b" gives "a:b", not "a". Only
    // the vod and episode rows yield one.
    void chapterItemIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("item");  // "" none
        QTest::addRow("episode") << "emby1:episode:abc" << "abc";
        QTest::addRow("film with a colon") << "jf:vod:a:b" << "a:b";
        QTest::addRow("live") << "emby1:123" << "";
        // Three parts are not enough: the kind in the middle decides, and extra gives none.
        QTest::addRow("other kind") << "emby1:extra:9" << "";
    }
    void chapterItemIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, item);
        QCOMPARE(chapterItemId(id).value_or(QString()), item);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPlayerRules)
#include "tst_player_rules.moc"
