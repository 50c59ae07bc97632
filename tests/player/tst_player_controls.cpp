// The player controls' rules as plain functions: time text, the live badge, seek targets and the slider,
// the key table with its defer rule, track labels and what a pick stores, tab titles, chapters, the sleep
// button, the last-channel pick and the subtitle style.

#include "test_main.h"
#include "data/player/player_control_rules.h"
#include "data/player/sleep_timer.h"
#include "data/settings/subtitle_prefs.h"
#include "ui/screens/player/track_sheet.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

// Calls the player rules directly, with no engine, stream or window behind them. Most tests are
// table-driven: a `_data` slot fills named rows and the slot of the same name runs once per row,
// fetching its columns and comparing one result. The metatypes declared here let the project's own
// types and the optional string serve as column types. No state passes between tests, as each
// builds its own inputs. Time matters only in the sleep timer test, which needs the running event
// loop for its signals.
Q_DECLARE_METATYPE(velmora::PlayerKeyAction)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(velmora::MediaTrack)

namespace {

// Title and language are both overwritten, so a nullopt argument really means a track without that
// value, whatever `withId` put there.
MediaTrack titled(const QString &id, const std::optional<QString> &title, const std::optional<QString> &language)
{
    MediaTrack t = MediaTrack::withId(id);
    t.title = title;
    t.language = language;
    return t;
}

}  // namespace

class TestPlayerControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsTime_data()
    {
        // QFETCH finds a column by name and checks its type at run time, so a renamed or retyped
        // column must change here and in the test slot together.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("65 s") << qint64(65'000) << QStringLiteral("01:05");
        // Part seconds are dropped, not rounded: 999 ms is still 00:00.
        QTest::newRow("just under a second") << qint64(999) << QStringLiteral("00:00");
        // 3'725'000 ms is 3725 s, or 1 h 2 min 5 s. The hour appears only when there is one and
        // isn't padded, while minutes and seconds keep two digits.
        QTest::newRow("1:02:05") << qint64(3'725'000) << QStringLiteral("1:02:05");
        QTest::newRow("ten hours") << qint64(36'000'000) << QStringLiteral("10:00:00");
    }
    void formatsTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatPlayerTime(std::chrono::milliseconds(ms)), text);
    }

    void badgeGoesLiveOnlyWhenWholeSecondsBehind_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("behind");
        // A zero duration leaves nothing to measure a distance against, so the stream counts as
        // live.
        QTest::newRow("no duration") << true << qint64(0) << qint64(0) << false;
        // These two rows enclose the limit: a gap of 60'000 - 54'500 = 5'500 ms is still live, one
        // of exactly 6'000 ms is behind.
        QTest::newRow("5.5 s behind") << true << qint64(54'500) << qint64(60'000) << false;
        QTest::newRow("6 s behind") << true << qint64(54'000) << qint64(60'000) << true;
        QTest::newRow("short stream") << true << qint64(0) << qint64(5'900) << false;
        // The gap is a full 60 s, far over the limit, yet something that isn't live can't be
        // behind live.
        QTest::newRow("film") << false << qint64(0) << qint64(60'000) << false;
    }
    void badgeGoesLiveOnlyWhenWholeSecondsBehind()
    {
        QFETCH(bool, live);
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(bool, behind);
        QCOMPARE(isBehindLive(live, std::chrono::milliseconds(position), std::chrono::milliseconds(duration)), behind);
    }

    // 20 s from the end, of which the engine's refills after a track change took 16 s: still live.
    void engineBufferingIsNotDistanceFromLive()
    {
        using namespace std::chrono_literals;
        // Without the fourth argument the full gap of 60 - 40 = 20 s counts. Taking off 16 s of
        // buffering leaves 4 s, which is live; taking off 14 s leaves 6 s, which is just enough to
        // be behind.
        QVERIFY(isBehindLive(true, 40s, 60s));
        QVERIFY(!isBehindLive(true, 40s, 60s, 16s));
        QVERIFY(isBehindLive(true, 40s, 60s, 14s));
    }

    void seekingClamps_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("target");
        // 95 s + 10 s would be 105 s, so the target stops at the duration of 100 s.
        QTest::newRow("to the end") << qint64(95'000) << qint64(10'000) << qint64(100'000) << qint64(100'000);
        // 4 s - 10 s gives -6 s, held at zero. The lower bound applies even when the duration is
        // unknown.
        QTest::newRow("below zero") << qint64(4'000) << qint64(-10'000) << qint64(0) << qint64(0);
        // Zero means unknown here and is no upper bound; used as one, it would send each forward
        // seek back to the start.
        QTest::newRow("unknown duration") << qint64(4'000) << qint64(10'000) << qint64(0) << qint64(14'000);
    }
    void seekingClamps()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, delta);
        QFETCH(qint64, duration);
        QFETCH(qint64, target);
        using std::chrono::milliseconds;
        QCOMPARE(seekTarget(milliseconds(position), milliseconds(delta), milliseconds(duration)).count(), target);
    }

    void sliderRestsAtZeroWithoutDuration()
    {
        // The maximum is 1 rather than 0 without a duration, so the slider keeps a range that
        // isn't empty, and its value stays at 0 although the position is already 3 s.
        QCOMPARE(sliderMaximum(0ms), 1);
        QCOMPARE(sliderValue(3s, 0ms), 0);
        QCOMPARE(sliderMaximum(100s), 100'000);
        // A position past the end, 120 s of 100 s, is held at the maximum. Slider units are
        // milliseconds.
        QCOMPARE(sliderValue(120s, 100s), 100'000);
    }

    void keyTable_data()
    {
        // `rootFocused` false stands for focus on something inside the player, such as a button.
        // The rows mix it with what is on screen, since the same key can mean different things in
        // each state.
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("rootFocused");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("liveInfo");
        QTest::addColumn<int>("key");
        QTest::addColumn<PlayerKeyAction>("action");
        using A = PlayerKeyAction;
        // Back keys act even while a button has the focus, so leaving never depends on where the
        // focus is.
        QTest::newRow("escape") << true << false << true << false << int(Qt::Key_Escape) << A::back;
        QTest::newRow("back key") << false << true << false << false << int(Qt::Key_Back) << A::back;
        QTest::newRow("media toggle") << false << false << true << false << int(Qt::Key_MediaTogglePlayPause)
                                      << A::playPause;
        QTest::newRow("guide on live") << true << false << true << false << int(Qt::Key_G) << A::openLiveGuide;
        QTest::newRow("C on a film") << false << true << true << false << int(Qt::Key_C) << A::ignored;
        // Controls are shown and the focus isn't on the root: the key is left to the focused
        // button, which would otherwise not react to Enter, Space or the arrows.
        QTest::newRow("enter on focused button") << true << false << true << false << int(Qt::Key_Return)
                                                 << A::deferred;
        QTest::newRow("space on focused button") << false << false << true << false << int(Qt::Key_Space)
                                                 << A::deferred;
        QTest::newRow("page up never deferred") << true << false << true << false << int(Qt::Key_PageUp)
                                                << A::zapPrevious;
        QTest::newRow("arrow deferred") << true << false << true << false << int(Qt::Key_Up) << A::deferred;
        // The same key and focus as the row above, but with nothing on screen there is no visible
        // button to serve, so Up zaps.
        QTest::newRow("nothing shown: no defer") << true << false << false << false << int(Qt::Key_Up)
                                                 << A::zapPrevious;
        QTest::newRow("channel down") << true << true << false << false << int(Qt::Key_ChannelDown) << A::zapNext;
        QTest::newRow("select live") << true << true << true << false << int(Qt::Key_Select) << A::toggleLiveInfo;
        // Select and Enter differ on a film: Select is ignored, while Enter in the next row
        // toggles the controls.
        QTest::newRow("select film") << false << true << true << false << int(Qt::Key_Select) << A::ignored;
        QTest::newRow("enter film") << false << true << true << false << int(Qt::Key_Enter) << A::toggleControls;
        QTest::newRow("left film") << false << true << true << false << int(Qt::Key_Left) << A::seekBack;
        QTest::newRow("right film") << false << true << false << false << int(Qt::Key_Right) << A::seekForward;
        QTest::newRow("left live") << true << true << false << false << int(Qt::Key_Left) << A::toggleLiveInfo;
        // With the info already open, Left is consumed without a further toggle. `handled` is
        // distinct from `ignored`, the result for keys the player has no use for.
        QTest::newRow("left live, info shown") << true << true << true << true << int(Qt::Key_Left) << A::handled;
        QTest::newRow("page down on a film") << false << true << true << false << int(Qt::Key_PageDown)
                                             << A::ignored;
        QTest::newRow("other key") << true << true << true << false << int(Qt::Key_X) << A::ignored;
    }
    void keyTable()
    {
        QFETCH(bool, live);
        QFETCH(bool, rootFocused);
        QFETCH(bool, controls);
        QFETCH(bool, liveInfo);
        QFETCH(int, key);
        QFETCH(PlayerKeyAction, action);
        PlayerKeyContext context;
        context.live = live;
        context.rootFocused = rootFocused;
        context.controlsVisible = controls;
        context.liveInfoVisible = liveInfo;
        QCOMPARE(playerKeyAction(context, key), action);
    }

    void labelsTracks_data()
    {
        QTest::addColumn<MediaTrack>("track");
        QTest::addColumn<QString>("label");
        QTest::newRow("title and language") << titled("2", QStringLiteral("Director"), QStringLiteral("en"))
                                            << QStringLiteral("Director · en");
        // The title is trimmed and a language of blanks counts as none, so no separator is left
        // dangling.
        QTest::newRow("title only") << titled("2", QStringLiteral(" Commentary "), QStringLiteral("  "))
                                    << QStringLiteral("Commentary");
        QTest::newRow("language only") << titled("2", std::nullopt, QStringLiteral("fra")) << QStringLiteral("fra");
        // With neither title nor language, the track id supplies the number.
        QTest::newRow("neither") << titled("3", std::nullopt, std::nullopt) << QStringLiteral("Track 3");
        QTest::newRow("auto") << MediaTrack::autoTrack() << QStringLiteral("Auto");
        QTest::newRow("off") << MediaTrack::offTrack() << QStringLiteral("Off");
    }
    void labelsTracks()
    {
        QFETCH(MediaTrack, track);
        QFETCH(QString, label);
        QCOMPARE(trackLabel(track), label);
    }

    void picksStoreTrimmedLanguagesOrOff_data()
    {
        QTest::addColumn<MediaTrack>("track");
        QTest::addColumn<std::optional<QString>>("audio");
        QTest::addColumn<std::optional<QString>>("subtitle");
        const std::optional<QString> none;
        QTest::newRow("auto") << MediaTrack::autoTrack() << none << none;
        // Off gives a value for subtitles only; for audio it yields nothing, just as auto does for
        // both.
        QTest::newRow("off") << MediaTrack::offTrack() << none << std::optional(QStringLiteral("off"));
        // Only the outer spaces go; the case of the language is kept.
        QTest::newRow("spaces") << titled("1", std::nullopt, QStringLiteral(" Deu ")) << std::optional(QStringLiteral("Deu"))
                                << std::optional(QStringLiteral("Deu"));
        // A title never stands in for a missing language.
        QTest::newRow("no language") << titled("1", QStringLiteral("Main"), std::nullopt) << none << none;
    }
    void picksStoreTrimmedLanguagesOrOff()
    {
        QFETCH(MediaTrack, track);
        QFETCH(std::optional<QString>, audio);
        QFETCH(std::optional<QString>, subtitle);
        QCOMPARE(storedAudioLanguage(track), audio);
        QCOMPARE(storedSubtitleLanguage(track), subtitle);
    }

    void tabsCountAutoAndOff()
    {
        // A fresh MediaTracks isn't empty: each list starts with two entries, and the titles count
        // them. Two added audio tracks therefore make 4, while subtitles stay at 2.
        MediaTracks tracks;
        QCOMPARE(trackTabTitle(TrackKind::audio, tracks.audio.size()), QStringLiteral("Audio (2)"));
        tracks.audio << titled("1", std::nullopt, QStringLiteral("en")) << titled("2", std::nullopt, QStringLiteral("fr"));
        QCOMPARE(trackTabTitle(TrackKind::audio, tracks.audio.size()), QStringLiteral("Audio (4)"));
        QCOMPARE(trackTabTitle(TrackKind::subtitle, tracks.subtitle.size()), QStringLiteral("Subtitles (2)"));
        // A pick is the first entry with the chosen id.
        const auto pick = TrackSheet::pickOf(tracks, QVariantList{int(TrackKind::audio), QStringLiteral("2")});
        // A failed QVERIFY leaves the slot, so the optional is read below only when it holds a
        // pick. An invalid variant, tried last, gives no pick at all.
        QVERIFY(pick);
        QCOMPARE(pick->track.language, std::optional(QStringLiteral("fr")));
        QVERIFY(!TrackSheet::pickOf(tracks, QVariant()));
    }

    void chaptersByPlaceAndBoundary()
    {
        // The second value is the chapter's start in milliseconds. Chapters without a title are
        // named by their place, counted from 1, so index 2 becomes "Chapter 3".
        const QList<Chapter> chapters{{QString(), 0}, {QStringLiteral("Middle"), 60'000}, {QString(), 120'000}};
        QCOMPARE(chapterTitle(chapters, 0), QStringLiteral("Chapter 1"));
        QCOMPARE(chapterTitle(chapters, 1), QStringLiteral("Middle"));
        QCOMPARE(chapterTitle(chapters, 2), QStringLiteral("Chapter 3"));
        // A start belongs to its own chapter: 59'999 is still in the first, 60'000 already in the
        // second. The last chapter has no end.
        QCOMPARE(currentChapter(chapters, 59'999), 0);
        QCOMPARE(currentChapter(chapters, 60'000), 1);
        QCOMPARE(currentChapter(chapters, 500'000), 2);
        // Before the first start there is no current chapter, so the result is -1 and must be
        // checked before it is used as an index.
        QCOMPARE(currentChapter({{QString(), 5'000}}, 1'000), -1);
    }

    void sleepButtonAndReplacement()
    {
        QCOMPARE(sleepTooltip(std::nullopt), QStringLiteral("Sleep timer"));
        // Minutes round up, so 10 ms short of 15 min still reads 15. A running timer with 0 ms
        // left shows 1 min, which keeps it apart from the plain text for no timer.
        QCOMPARE(sleepTooltip(15min - 10ms), QStringLiteral("Sleep in 15 min"));
        QCOMPARE(sleepTooltip(0ms), QStringLiteral("Sleep in 1 min"));

        SleepTimer timer;
        QSignalSpy fired(&timer, &SleepTimer::fired);
        timer.set(30min);
        // Setting again replaces the running time. Were the 30 min kept, the remaining time would
        // be too long and the wait below would run out.
        timer.set(150ms);
        QVERIFY(timer.remaining() && *timer.remaining() <= 150ms);
        // The wait returns as soon as the signal comes; 10 s is only the upper limit for a slow
        // machine.
        QVERIFY(fired.wait(10000));
        QCOMPARE(fired.size(), 1);
        QVERIFY(!timer.isRunning());
        QCOMPARE(sleepTooltip(timer.remaining()), QStringLiteral("Sleep timer"));
        timer.set(50ms);
        // Setting nullopt cancels. The pause of 150 ms is three times the cancelled 50 ms, so a
        // late signal would show up as a second count.
        timer.set(std::nullopt);
        QTest::qWait(150);
        QCOMPARE(fired.size(), 1);
    }

    void lastChannelIsTheFirstOtherRecent()
    {
        // The list is searched in order, skipping the current channel. If nothing else is in it,
        // or it is empty, there is no last channel to return to.
        QCOMPARE(lastChannelId({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("a")),
                 std::optional(QStringLiteral("b")));
        QCOMPARE(lastChannelId({QStringLiteral("a")}, QStringLiteral("a")), std::nullopt);
        QCOMPARE(lastChannelId({}, QStringLiteral("a")), std::nullopt);
    }

    void subtitleStyleReachesTheEngine()
    {
        SubtitlePrefs prefs;
        prefs.fontSize = 40;
        // Alpha comes first: FF is opaque and FFFF00 is yellow. The engine's text keeps that
        // order.
        prefs.textColor = 0xFFFFFF00;
        // Half of 255 is 127.5, which rounds up to 128, or 80 in hex: the alpha in front of the
        // black background below.
        prefs.bgOpacity = 0.5;
        const auto options = subtitleStyleOptions(prefs);
        const auto value = [&](const char *name) {
            for (const auto &[key, text] : options)
                if (key == name)
                    return text;
            // An option that isn't there gives an empty string, so the comparison fails and prints
            // the difference.
            return QString();
        };
        QCOMPARE(value("sub-font-size"), QStringLiteral("40"));
        QCOMPARE(value("sub-color"), QStringLiteral("#FFFFFF00"));
        QCOMPARE(value("sub-back-color"), QStringLiteral("#80000000"));
        // The margins aren't set above, so these values hold for preferences that leave them
        // alone.
        QCOMPARE(value("sub-margin-x"), QStringLiteral("16"));
        QCOMPARE(value("sub-margin-y"), QStringLiteral("24"));
    }
};

// TrackSheet is used only through its static `pickOf`, so no test creates a widget.
VELMORA_TEST_GUILESS_MAIN(TestPlayerControls)
#include "tst_player_controls.moc"
