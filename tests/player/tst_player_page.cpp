// The player page driven like a user: the hide timer, key presses on a real page (the back order, the
// defer rule, repeats), the track sheet's pick on the clip with two audio languages, and the sleep timer.

#include "test_main.h"
#include "data/pip/pip_bridge.h"
#include "platform/channel/method_channel.h"
#include "container_builder.h"
#include "data/favorites/favorites_notifier.h"
#include "demo_server.h"

#include "data/favorites/recents_notifier.h"
#include "data/guide/xmltv_parser.h"
#include "data/live/visible_channels.h"
#include "source_builder.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "data/player/live_tv.h"
#include "data/player/mini_player_notifier.h"
#include "data/player/player_outside_areas.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "platform/media/media_player.h"
#include "player_pages.h"
#include "task_wait.h"
#include "test_paths.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/screens/player/controls_auto_hide.h"
#include "ui/screens/player/live_guide_sheet.h"
#include "ui/screens/player/live_info_panel.h"
#include "ui/screens/player/player_channel_logo.h"
#include "ui/screens/player/player_controls.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/track_sheet.h"
#include "ui/screens/player/video_frame.h"
#include "ui/screens/player/zap_banner.h"
#include "ui/screens/player/zap_cover.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Swaps the download lookup for stubs that return a fixed test file or nothing, builds a provider
// container around them, and puts a player page in a shown window. A test then sends key or mouse
// events, emits a signal by hand or calls the page directly, and reads the result back from the
// page, the engine or the container's providers. Engine, focus and stored values change through
// the event loop, so such results are polled with waitUntil, while direct consequences are checked
// on the next line. A few cases use a panel or sheet alone, or push the page through a router. The
// page holds on to the container, so it has to go first.
class LocalFile : public PlayerDownloads
{
public:
    // The id is ignored, so whichever channel asks gets the same file.
    QCoro::Task<std::optional<QString>> localPath(QString) override
    {
        // The directory macro has to expand to a plain string literal, because it is joined with
        // the file name at compile time. The track tests depend on this file's contents: its audio
        // languages, with "fra" among them, and its subtitle track.
        std::optional<QString> path = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/tracks.mkv");
        co_return path;
    }
};

// Answers that there is no local copy, which leaves the channel's own URL as the thing to play.
// The live badge test needs this, since its stream has to come from the demo server.
class NoDownloads : public PlayerDownloads
{
public:
    QCoro::Task<std::optional<QString>> localPath(QString) override { co_return std::nullopt; }
};

// The MP4 half of the floating window test; LocalFile supplies the Matroska half.
class LocalMp4 : public PlayerDownloads
{
public:
    QCoro::Task<std::optional<QString>> localPath(QString) override
    {
        std::optional<QString> path = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4");
        co_return path;
    }
};

// Member order matters here. Members are destroyed in reverse, so the window, and a page still
// parented to it, goes before the container that the page refers to. That also covers a test that
// stops early at a failed QVERIFY and never reaches its own delete.
struct PageRig
{
    // The default for each test. One that passes its own downloads override through the
    // constructor relies on that one winning over this one; the floating window test would
    // otherwise see tracks.mkv in its MP4 row.
    ContainerBuilder setup =
        ContainerBuilder().with(playerDownloadsProvider.overrideWithValue(std::shared_ptr<PlayerDownloads>(std::make_shared<LocalFile>())));
    std::unique_ptr<ProviderContainer> container;
    QWidget window;

    // Takes the extra overrides by value and moves them into the build, so they are in place
    // before the first page reads a provider.
    explicit PageRig(std::vector<ProviderOverride> extra = {})
    {
        // The channels made in these tests carry the same "A" as their providerId, which ties them
        // to this source.
        setup.withSources({sources::m3u(QStringLiteral("A"), QStringLiteral("http://127.0.0.1:9/list.m3u"))});
        container = setup.build(std::move(extra));
        // A layout constructed with a widget installs itself there and is owned by it, so nothing
        // is leaked, and open() finds it again through window.layout().
        new QVBoxLayout(&window);
        window.resize(800, 450);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the test window was not exposed");
    }

    // Live and film pages differ only in the channel id; name, provider and URL are the same.
    // liveId is ignored when live is false. Passing another id with live set to true is how the
    // tests try ids of recordings, catch-up programmes and extras. The window is the page's
    // parent, but callers normally delete the page themselves before the rig ends.
    PlayerScreen *open(bool live, const QString &liveId = QStringLiteral("A:live:1"))
    {
        Channel channel;
        channel.id = live ? liveId : QStringLiteral("A:vod:9");
        channel.providerId = QStringLiteral("A");
        channel.name = QStringLiteral("Clip");
        channel.url = QStringLiteral("http://127.0.0.1:9/nothing");
        auto *screen = new PlayerScreen(*container, channel, &window);
        window.layout()->addWidget(screen);
        // Runs the event loop for a moment so the page is laid out and its queued start-up work
        // gets a turn. It is a fixed time and no promise that playback has begun, so callers that
        // need the engine playing must still poll for it.
        QTest::qWait(50);
        // No window manager runs under the virtual display, and the video surface's GL window takes the
        // activation away: give it back, as a click would.
        QApplication::setActiveWindow(&window);
        return screen;
    }
};

// Delivers a key press synchronously to the given widget, whichever widget has focus, so its
// effect can be checked on the next line. Qt offers a press that the target ignores to its parents
// in turn. No release follows, so this cannot click a button with Space, which acts on release;
// QTest::keyClick is used for that.
void press(QWidget *target, int key, bool repeat = false)
{
    // The event carries no text, so it would type nothing into a line edit; the guide search test
    // uses keyClicks instead. The last argument marks the press as auto-repeat, as for a key held
    // down.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(target, &event);
}

}  // namespace

// Each case builds its own container and page, so favourites, recents and preferences start afresh
// and the cases do not depend on their order.
class TestPlayerPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // mpv's null audio output lets the clips play on a machine without a sound device. These are
    // creation options, so they have to be set before the first engine is made.
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }

    // The visible flag drops first and the widget is hidden later, after the fade, hence two
    // separate waits. Bringing the bars back must undo both and start the timer again.
    void controlsHideAfterTheDelayAndComeBack()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        QVERIFY(screen->controlsVisible());
        QVERIFY(screen->isHidePending());
        screen->setHideDelay(200ms);
        screen->controls()->seekForwardPressed();  // a seek restarts the timer with the new delay
        QVERIFY(waitUntil([&] { return !screen->controlsVisible(); }));
        // Once faded out the bars are out of the mouse and focus chain.
        QVERIFY(waitUntil([&] { return screen->controls()->isHidden(); }));
        // The press below goes straight to the page, so it would pass wherever the focus was. This
        // wait is what shows that a real key press reaches the page once the bars are gone.
        QVERIFY(waitUntil([&] { return screen->hasFocus(); }));
        press(screen, Qt::Key_Space);
        QVERIFY(screen->controlsVisible());
        QVERIFY(screen->isHidePending());
        QVERIFY(!screen->controls()->isHidden());
        delete screen;
    }

    // While the bars are shown the page refuses to be popped, so the first Escape is spent on
    // hiding them. After that allowsPop() turns true and the next back would leave. The hide timer
    // must stop too, as it has nothing left to hide.
    void escapeHidesControlsThenLeaves()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        QVERIFY(!screen->allowsPop());
        screen->setFocus();
        press(screen, Qt::Key_Escape);
        QVERIFY(!screen->controlsVisible());
        QVERIFY(!screen->isHidePending());
        QVERIFY(screen->allowsPop());
        delete screen;
    }

    // Back peels off one layer at a time: live info, then the bars, then the page itself. The
    // first Escape closes the info and leaves the bars shown, the second hides them, and only then
    // does allowsPop() hold.
    void liveBackOrderAndZapKeys()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(true);
        QSignalSpy zaps(screen, &PlayerScreen::zapRequested);
        QSignalSpy info(screen, &PlayerScreen::liveInfoVisibleChanged);
        screen->setFocus();
        press(screen, Qt::Key_Return);  // the page holds focus: Enter shows live info
        QVERIFY(screen->liveInfoVisible());
        // The hide timer is held while live info is open, or the delay would run out under a panel
        // the user is reading.
        QVERIFY(!screen->isHidePending());
        press(screen, Qt::Key_Left);  // live info shown: taken, nothing happens
        QVERIFY(screen->liveInfoVisible());
        press(screen, Qt::Key_Escape);
        QVERIFY(!screen->liveInfoVisible());
        QVERIFY(screen->controlsVisible());
        press(screen, Qt::Key_Escape);
        QVERIFY(!screen->controlsVisible());
        QVERIFY(screen->allowsPop());
        // One signal for opening and one for closing. The Left press in between must not have
        // added a third by toggling the panel.
        QCOMPARE(info.size(), 2);

        // A held key zaps once.
        press(screen, Qt::Key_Up);
        // Auto-repeat presses are told apart by their flag and not by timing, so three presses in
        // quick succession still give one zap.
        press(screen, Qt::Key_Up, true);
        press(screen, Qt::Key_Up, true);
        QCOMPARE(zaps.size(), 1);
        // Up means one channel back, so the signal carries -1, the same direction convention that
        // zap() takes.
        QCOMPARE(zaps.first().first().toInt(), -1);

        // A focused bar button takes the arrows and Space; Page Up still zaps.
        press(screen, Qt::Key_Space);
        QVERIFY(screen->controlsVisible());
        QToolButton *play = screen->controls()->playButton();
        play->setFocus();
        QVERIFY(waitUntil([&] { return play->hasFocus(); }));
        // The button has the focus and keeps the arrow for itself, so the count stays at 1.
        press(play, Qt::Key_Up);
        QCOMPARE(zaps.size(), 1);
        // Sent to the button and not to the page, yet it must still come out as a zap: Page Up has
        // no meaning for a button, so focus in the bars must not swallow it.
        press(play, Qt::Key_PageUp);
        QCOMPARE(zaps.size(), 2);
        delete screen;
    }

    // Waits for playback first, because Space toggles: pressed before the clip runs, it could
    // start the clip instead of pausing it. keyClick sends press and release, and a Qt button
    // needs the release to count as clicked.
    void focusedPlayButtonTakesSpace()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        QVERIFY(waitUntil([&] { return player->state().playing; }));
        QToolButton *play = screen->controls()->playButton();
        play->setFocus();
        QVERIFY(waitUntil([&] { return play->hasFocus(); }));
        QTest::keyClick(play, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !player->state().playing; }));
        QVERIFY(screen->controlsVisible());
        delete screen;
    }

    void subtitleStyleReachesTheEngine()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        // Only this property is waited for; the two below are read straight away, so they must be
        // in effect by the time this one is. The font size is compared as a number, which keeps
        // the test independent of how many decimals the engine prints.
        QVERIFY(waitUntil([&] { return player->propertyText("sub-margin-y") == QLatin1String("24"); }));
        QCOMPARE(player->propertyText("sub-margin-x"), QStringLiteral("16"));
        QCOMPARE(player->propertyText("sub-font-size").toDouble(), 32.0);
        delete screen;
    }

    // Follows one pick through three places: the engine's current track, the general language
    // preference and the override stored for this channel. Then it does the same with subtitles
    // switched off.
    void trackPickSwitchesAndStoresLanguages()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        // The list has two entries more than the clip has audio languages, so 4 means that both
        // languages have been found. Opening the sheet earlier could show it with tracks missing.
        QVERIFY(waitUntil([&] { return screen->session().tracks().audio.size() == 4; }));
        screen->openTracksSheet();
        // An open sheet holds the hide timer; the check after the pick shows that it starts again.
        QVERIFY(!screen->isHidePending());
        auto *sheet = qobject_cast<TrackSheet *>(screen->openSheet()->content());
        QVERIFY(sheet);
        QCOMPARE(sheet->tabs()->tabText(0), QStringLiteral("Audio (4)"));
        QCOMPARE(sheet->tabs()->tabText(1), QStringLiteral("Subtitles (3)"));
        QListWidget *audio = sheet->list(TrackKind::audio);
        // The playing track's mark differs from the others'.
        QListWidgetItem *chosen = nullptr;
        QListWidgetItem *other = nullptr;
        // The conditional yields one of the two pointers as an assignable target, so each row
        // lands in chosen or other. With several unchosen rows, other ends as the last of them,
        // which is enough for comparing icons.
        for (int i = 0; i < audio->count(); ++i)
            (audio->item(i)->data(TrackSheet::kChosenRole).toBool() ? chosen : other) = audio->item(i);
        QVERIFY(chosen && other);
        // QIcon has no equality operator, so the two marks are compared as rendered 16-pixel
        // images.
        QVERIFY(chosen->icon().pixmap(16).toImage() != other->icon().pixmap(16).toImage());
        QListWidgetItem *french = nullptr;
        for (int i = 0; i < audio->count(); ++i)
            if (audio->item(i)->text().contains(QStringLiteral("fra")))
                french = audio->item(i);
        QVERIFY(french);
        // Emitting the list's signal stands in for activating the row with a key or the mouse, so
        // what is tested is the sheet's reaction and not the list's own input handling.
        Q_EMIT audio->itemActivated(french);
        QVERIFY(waitUntil([&] { return player->state().currentTracks.audio.language == QStringLiteral("fra"); }));
        QVERIFY(screen->isHidePending());
        // The preference is written asynchronously and the provider may have no value yet, so
        // valueOrNull() is tested before it is used.
        QVERIFY(waitUntil([&] {
            const auto prefs = rig.container->read(subtitlePrefsProvider);
            return prefs.valueOrNull() && prefs.valueOrNull()->audioLang == QStringLiteral("fra");
        }));
        // Read without a wait, so this relies on the channel's override being stored no later than
        // the preference polled above.
        const auto overrides = rig.container->read(channelTrackOverridesProvider);
        QVERIFY(overrides.valueOrNull());
        const auto stored = findTrackOverride(*overrides.valueOrNull(), screen->channel().id);
        QVERIFY(stored);
        QCOMPARE(stored->a, std::optional(QStringLiteral("fra")));

        // Off on the Subtitles tab stores "off" in both places.
        screen->openTracksSheet();
        // Fetched again for the second opening; the pointer from the first must not be used after
        // its pick. Row 1 of the subtitle list is the Off entry, so reordering the fixed entries
        // would break the next line.
        sheet = qobject_cast<TrackSheet *>(screen->openSheet()->content());
        Q_EMIT sheet->list(TrackKind::subtitle)->itemActivated(sheet->list(TrackKind::subtitle)->item(1));
        QVERIFY(waitUntil([&] { return player->state().currentTracks.subtitle.isOff(); }));
        QVERIFY(waitUntil([&] {
            const auto prefs = rig.container->read(subtitlePrefsProvider);
            return prefs.valueOrNull() && prefs.valueOrNull()->subtitleLang == QStringLiteral("off");
        }));
        delete screen;
    }

    // Three channels in the line-up are enough to show both wraps: from index 0 one step up gives
    // index 2, and from index 2 one step down gives index 0. The ids double as names, so the
    // banner's text can be checked against them.
    void zapSetsThePendingChannelAndItsPageShowsTheBanner()
    {
        QList<Channel> visible;
        for (const QString &id : {QStringLiteral("A:live:1"), QStringLiteral("A:live:2"), QStringLiteral("A:live:3")}) {
            Channel c;
            c.id = id;
            c.providerId = QStringLiteral("A");
            c.name = id;
            c.group = QStringLiteral("News");
            visible.append(c);
        }
        // Replaces the line-up with a fixed list. The coroutine has no co_await, so the captured
        // list is read while the lambda is being called and cannot be gone by then. The other
        // tests that need a line-up use the same form.
        PageRig rig({visibleChannelsProvider.overrideWith(
            [visible](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return visible; })});
        PlayerScreen *screen = rig.open(true);
        QVERIFY(!screen->zapBannerVisible());
        const std::shared_ptr<MediaPlayer> engine = screen->session().player();
        // Zapping needs neighbours to go to, so the line-up has to be loaded before the key is
        // pressed.
        QVERIFY(waitUntil([&] { return !screen->visibleChannels().isEmpty(); }));
        screen->setFocus();
        // Hides the bars, and the next line starts a sleep timer, so that there is page state to
        // reset. The zap must bring the bars back and drop the timer, which is checked below.
        press(screen, Qt::Key_Escape);
        screen->setSleep(30min);
        press(screen, Qt::Key_Up);  // from the first channel up wraps to the last
        // The same page and engine play the new channel, with the banner at once and fresh page state.
        QCOMPARE(screen->channel().id, QStringLiteral("A:live:3"));
        QCOMPARE(screen->session().player(), engine);
        QVERIFY(screen->zapBannerVisible());
        // The pending id is used up by the zap. Were it left set, a page opened later could take
        // it for its own and show a banner.
        QVERIFY(!pendingZapChannelId());
        QVERIFY(screen->controlsVisible());
        QVERIFY(!screen->sleepTimer().isRunning());
        QCOMPARE(screen->zapBanner()->nameText(), QStringLiteral("A:live:3"));
        QCOMPARE(screen->zapBanner()->detailText(), QStringLiteral("News"));  // no guide: the group
        QVERIFY(waitUntil([&] { return !screen->zapBannerVisible(); }));
        QVERIFY(screen->zapBanner()->isHidden());
        screen->zap(1);  // from the last down wraps to the first
        QCOMPARE(screen->channel().id, QStringLiteral("A:live:1"));
        QVERIFY(screen->zapBannerVisible());
        QVERIFY(waitUntil([&] { return engine->state().playing; }));
        delete screen;

        // Opened without a zap: no banner.
        screen = rig.open(true, QStringLiteral("A:live:3"));
        // Same container and line-up as before, and channel 3 was a zap target earlier, yet
        // opening it directly must not count as a zap.
        QVERIFY(!screen->zapBannerVisible());
        delete screen;
    }


    // With no guide and no earlier channel, the panel must show its fallback texts and disable the
    // last-channel button. The favourite is checked twice: in the button's accessible name, which
    // is what the user gets, and in the provider that stores it.
    void liveInfoPanelShowsTheGuideAndTogglesTheFavourite()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(true);
        screen->setFocus();
        press(screen, Qt::Key_Return);
        LiveInfoPanel *panel = screen->liveInfoPanel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->nowText(), QStringLiteral("No guide data"));
        QCOMPARE(panel->nextText(), QStringLiteral("Next programme unavailable"));
        QVERIFY(!panel->lastChannelButton()->isEnabled());
        // Opening the panel moves the focus to the favourite button, which takes a turn of the
        // event loop.
        QVERIFY(waitUntil([&] { return panel->favoriteButton()->hasFocus(); }));
        panel->favoriteButton()->click();
        QVERIFY(waitUntil([&] { return panel->favoriteButton()->accessibleName() == QLatin1String("Favorited"); }));
        const auto favourites = rig.container->read(favoritesProvider);
        QVERIFY(favourites.valueOrNull() && favourites.valueOrNull()->contains(screen->channel().id));
        press(screen, Qt::Key_Escape);
        QVERIFY(!screen->liveInfoVisible());
        // Escape hides the panel and does not delete it, so the pointer taken earlier is still
        // valid here.
        QVERIFY(panel->isHidden());
        delete screen;
    }

    // Uses the panel without a page or container, so its view can be set directly. Whether 20:00
    // to 21:00 is now, past or still to come depends on when the test runs, so it checks only that
    // progress is determinate and never its value.
    void liveInfoPanelTimesAndProgress()
    {
        Channel channel;
        channel.name = QStringLiteral("News 24");
        LiveInfoPanel panel(channel, nullptr);
        const QDate today = QDate::currentDate();
        EpgProgramme now{QDateTime(today, QTime(20, 0)), QDateTime(today, QTime(21, 0)), QStringLiteral("Evening News"), QStringLiteral("  Headlines. "), {}};
        EpgProgramme next{QDateTime(today, QTime(21, 0)), QDateTime(today, QTime(22, 0)), QStringLiteral("Weather"), {}, {}};
        // The two flags are the favourite state and whether there is a last channel to return to.
        // False and true here enable the last-channel button; the second call swaps them and the
        // favourite button reads "Favorited".
        panel.setView({now, next, false, true});
        QCOMPARE(panel.nowText(), QStringLiteral("Evening News"));
        QCOMPARE(panel.timesText(), QStringLiteral("8:00 PM – 9:00 PM"));
        QCOMPARE(panel.nextText(), QStringLiteral("Next 9:00 PM  Weather"));
        QVERIFY(!panel.progressIndeterminate());
        QVERIFY(panel.lastChannelButton()->isEnabled());
        // With start equal to stop there is no length to divide the elapsed time by, so the bar
        // must turn indeterminate.
        now.stop = now.start;  // zero length
        panel.setView({now, std::nullopt, true, false});
        QVERIFY(panel.progressIndeterminate());
        QCOMPARE(panel.favoriteButton()->accessibleName(), QStringLiteral("Favorited"));
    }

    void liveGuideSheetFiltersTheLineUp()
    {
        QList<Channel> visible;
        // Each row covers a case: a group padded with spaces, a channel that matches "euro" by
        // name as well as by group, one that matches "sport" only by its group, and one without a
        // group, which must be listed but give no chip.
        const QList<QPair<QString, QString>> rows{{QStringLiteral("Clip"), QStringLiteral(" News ")},
                                                  {QStringLiteral("Eurosport 1"), QStringLiteral("Europe")},
                                                  {QStringLiteral("Match TV"), QStringLiteral("Sports")},
                                                  {QStringLiteral("Cartoons"), QString()}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Channel c;
            c.id = QStringLiteral("A:live:%1").arg(i + 1);
            c.providerId = QStringLiteral("A");
            c.name = rows[i].first;
            if (!rows[i].second.isEmpty())
                c.group = rows[i].second;
            visible.append(c);
        }
        PageRig rig({visibleChannelsProvider.overrideWith(
            [visible](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return visible; })});
        PlayerScreen *screen = rig.open(true);
        // The page answers its own signal, so emitting it opens the sheet as the page's button
        // would.
        Q_EMIT screen->liveGuideRequested();
        LiveGuideSheet *sheet = screen->liveGuideSheet();
        QVERIFY(sheet);
        QVERIFY(waitUntil([&] { return sheet->shownIds().size() == 4; }));
        // Typing goes to the search field; Down moves into the results.
        auto *search = sheet->findChild<QLineEdit *>();
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->hasFocus(); }));
        // Typed into whatever widget has the focus and not into the search field by name, so the
        // test fails if the focus is somewhere else.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("euro"));
        QCOMPARE(sheet->shownIds(), QStringList{QStringLiteral("A:live:2")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(sheet->list()->hasFocus());
        QCOMPARE(sheet->list()->currentIndex().row(), 0);
        search->clear();
        QVERIFY(sheet->subtitleText().endsWith(QStringLiteral(" \u00B7 4 channels")));
        // The chips are trimmed and sorted: the line-up has " News " before "Europe", and the
        // result is Europe, News, Sports. The channel without a group adds nothing.
        QCOMPARE(sheet->groupChips(), (QStringList{QStringLiteral("Europe"), QStringLiteral("News"), QStringLiteral("Sports")}));
        // The search ignores case and outer spaces and looks at both name and group: "sport" is
        // found in the name "Eurosport 1" and in the group "Sports" of "Match TV".
        sheet->setSearch(QStringLiteral(" SPORT "));
        QCOMPARE(sheet->shownIds(), (QStringList{QStringLiteral("A:live:2"), QStringLiteral("A:live:3")}));
        sheet->setSearch(QString());
        sheet->setTab(LiveGuideTab::group);
        QCOMPARE(sheet->shownIds().size(), 4);  // no chip chosen
        // The trimmed chip text has to find the channel whose stored group is " News ", so both
        // sides must be compared without their padding.
        sheet->chooseGroup(QStringLiteral("News"));
        QCOMPARE(sheet->shownIds(), QStringList{QStringLiteral("A:live:1")});
        // Nothing has been made a favourite in this container, so the tab is empty, and the count
        // in the subtitle must follow the shown rows and not the whole line-up.
        sheet->setTab(LiveGuideTab::favorites);
        QCOMPARE(sheet->emptyText(), QStringLiteral("No channels match."));
        QVERIFY(sheet->subtitleText().endsWith(QStringLiteral(" \u00B7 0 channels")));
        // A pick of the playing channel closes the sheet and plays on, without a zap.
        Q_EMIT sheet->picked(screen->channel().id);
        QVERIFY(waitUntil([&] { return !screen->liveGuideSheet(); }));
        QVERIFY(!pendingZapChannelId());
        delete screen;
    }

    // Each row asks the guide for its own channel, through the search's filter, and the guide arriving
    // later fills the rows in.
    void liveGuideRowsShowTheirChannelsProgrammes()
    {
        // Two channels with different guide ids, so a programme shown on the wrong row can be
        // recognised by its title.
        Channel a, b;
        a.id = QStringLiteral("A:live:1");
        a.name = QStringLiteral("Alpha");
        a.epgChannelId = QStringLiteral("alpha.tv");
        b.id = QStringLiteral("A:live:2");
        b.name = QStringLiteral("Bravo");
        b.epgChannelId = QStringLiteral("bravo.tv");
        LiveGuideSheet sheet(QStringLiteral("Demo"), a.id, nullptr);
        sheet.setChannels(LineUp{a, b});
        // The filter leaves Bravo at row 0, while Alpha is at index 0 of the full line-up. A row
        // number applied to the unfiltered list would give "Alpha Now" below.
        sheet.setSearch(QStringLiteral("bravo"));
        QCOMPARE(sheet.shownIds(), QStringList{b.id});
        auto *delegate = qobject_cast<ChannelRowDelegate *>(sheet.list()->itemDelegate());
        QVERIFY(delegate);
        // The same index is used again after setGuide, so the guide's arrival must refresh the
        // rows without resetting the model, which would make the index invalid.
        const QModelIndex row = sheet.list()->model()->index(0, 0);
        QVERIFY(!delegate->guideFor(row).now);
        // The schedule starts ten minutes ago. "Bravo Now" runs from minute 0 to 30 and so has
        // about twenty minutes left, and "Bravo Next" follows without a gap. The times are in UTC,
        // which matches the +0000 written after them.
        const QDateTime hour = QDateTime::currentDateTimeUtc().addSecs(-600);
        const auto time = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")) + " +0000"; };
        const auto programme = [&](const QString &channel, int from, int to, const QString &title) {
            return QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4</title></programme>")
                .arg(time(hour.addSecs(from * 60)), time(hour.addSecs(to * 60)), channel, title);
        };
        const QString feed = QStringLiteral("<tv>") + programme("alpha.tv", 0, 60, "Alpha Now")
            + programme("bravo.tv", 0, 30, "Bravo Now") + programme("bravo.tv", 30, 60, "Bravo Next")
            + QStringLiteral("</tv>");
        sheet.setGuide(parseXmltv(feed.toUtf8()));
        const RowGuide guide = delegate->guideFor(row);
        QVERIFY(guide.now && guide.next);
        QCOMPARE(guide.now->title, QStringLiteral("Bravo Now"));
        QCOMPARE(guide.next->title, QStringLiteral("Bravo Next"));
    }

    // Recordings, catch-up programmes and extras have an end: a seek bar and times, no zapping, no LIVE.
    void itemsOfKnownLengthPlayAsFilms_data()
    {
        // The page is opened the same way for each row, so the id alone has to decide. The
        // catch-up id is the hard case: it begins exactly like that of the live channel "A:live:1"
        // and differs only in what follows. The live column is the expected outcome and not an
        // input to the page.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("live");
        QTest::newRow("live channel") << QStringLiteral("A:live:1") << true;
        QTest::newRow("recording") << QStringLiteral("rec:r-1") << false;
        QTest::newRow("catch-up") << QStringLiteral("A:live:1:ts:1700000000000") << false;
        QTest::newRow("extra") << QStringLiteral("A:extra:trailer-1") << false;
    }
    void itemsOfKnownLengthPlayAsFilms()
    {
        QFETCH(QString, id);
        QFETCH(bool, live);
        PageRig rig;
        PlayerScreen *screen = rig.open(true, id);
        auto *slider = screen->findChild<QSlider *>(QStringLiteral("playerSlider"));
        // A missing slider and a hidden one count the same. isVisibleTo() asks about the widget's
        // state inside the page, so the result does not depend on the window really being on
        // screen.
        QCOMPARE(slider && slider->isVisibleTo(screen), !live);
        // The zap controls are held to more than the slider: on an item with an end they must not
        // exist at all, not merely be hidden.
        for (const char *zapping : {"playerNext", "playerPrevious", "playerChannelsText"})
            QCOMPARE(screen->findChild<QWidget *>(QLatin1String(zapping)) != nullptr, live);
        auto *badge = screen->findChild<QWidget *>(QStringLiteral("playerLiveBadge"));
        QCOMPARE(badge && badge->isVisibleTo(screen), live);
        delete screen;
    }

    // A zap covers the old channel's picture at once and uncovers the next one's first frame; the play
    // button does not flicker to "Play" while the engine changes streams under the cover.
    void zapCoversTheOldPicture()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(true);
        QVERIFY(!screen->pictureCovered());
        QToolButton *play = screen->controls()->playButton();
        // The button has to read "Pause" before the switch, or the flicker check below would begin
        // from the wrong state and fail at once.
        QVERIFY(waitUntil([&] { return play->toolTip() == QStringLiteral("Pause"); }, 8s));
        // A copy with a new id and name, so the URL stays the same. switchChannel() takes the
        // channel itself, so no line-up is needed as it would be for zap().
        Channel next = screen->channel();
        next.id = QStringLiteral("A:live:2");
        next.name = QStringLiteral("Next");
        screen->switchChannel(next);
        QVERIFY(screen->pictureCovered());
        // Collected over the polls: one look at another tooltip while the cover is up is enough to
        // set it. A change that comes and goes between two polls is not seen.
        bool flickered = false;
        QVERIFY(waitUntil([&] {
            flickered = flickered || (screen->pictureCovered() && play->toolTip() != QStringLiteral("Pause"));
            return !screen->pictureCovered();
        }, 8s));
        QVERIFY(!flickered);
        delete screen;
    }

    // The cover names the next channel by its logo once it has loaded, black around it, and never keeps
    // the logo of the channel before.
    void zapCoverShowsTheNextChannelsLogo()
    {
        // Declared before the rig, so the server is still there when the page and its requests go.
        demo::DemoServer server;
        QVERIFY(server.isListening());
        PageRig rig;
        PlayerScreen *screen = rig.open(true);
        ZapCover *cover = screen->zapCover();
        Channel withLogo = screen->channel();
        withLogo.id = QStringLiteral("A:live:2");
        withLogo.logo = server.url(QStringLiteral("/logos/101.png"));
        screen->switchChannel(withLogo);
        QVERIFY(screen->pictureCovered());
        QVERIFY(waitUntil([&] { return cover->showsLogo(); }, 5s));
        // Drawn in the middle over the cover's own background, which the corners show.
        const auto drawsInTheMiddle = [cover] {
            // Renders the cover to an image and takes the colour near a corner as the background.
            // Then 21 points on the middle row, from 40 pixels left of the centre to 40 right in
            // steps of 4, are compared with it; one that differs means something is drawn. The
            // cover must be wider than 80 pixels for the points to lie inside.
            const QImage shot = cover->grab().toImage();
            const QColor ground = shot.pixelColor(2, 2);
            const QPoint middle = shot.rect().center();
            for (int dx = -40; dx <= 40; dx += 4) {
                if (shot.pixelColor(middle + QPoint(dx, 0)) != ground)
                    return true;
            }
            return false;
        };
        QVERIFY(drawsInTheMiddle());

        // Copied from the channel with a logo, so that besides the id only the missing logo
        // differs.
        Channel noLogo = withLogo;
        noLogo.id = QStringLiteral("A:live:3");
        noLogo.logo.reset();
        screen->switchChannel(noLogo);
        QVERIFY(screen->pictureCovered());
        // Checked without a wait: the old logo must be gone at the moment of the switch. The pixel
        // test after it also catches a picture still being painted although the flags say
        // otherwise.
        QVERIFY(!cover->showsLogo());
        QVERIFY(cover->logoSource().isEmpty());
        QVERIFY(!drawsInTheMiddle());
        delete screen;
    }

    // The banner names the channel by its logo; the television glyph stands in without one and when the
    // logo fails.
    void zapBannerShowsTheLogoOrTheGlyph()
    {
        demo::DemoServer server;
        QVERIFY(server.isListening());
        // One entry for each outcome: no logo, one the server has, and an address it has nothing
        // for. The page opens on the first, so three zaps down visit the second, the third and, by
        // wrapping, the first again.
        const QList<std::optional<QString>> logos{std::nullopt, server.url(QStringLiteral("/logos/101.png")),
                                                  server.url(QStringLiteral("/logos/none.png"))};
        QList<Channel> visible;
        for (qsizetype i = 0; i < logos.size(); ++i) {
            Channel c;
            c.id = QStringLiteral("A:live:%1").arg(i + 1);
            c.providerId = QStringLiteral("A");
            c.name = c.id;
            c.logo = logos[i];
            visible.append(c);
        }
        PageRig rig({visibleChannelsProvider.overrideWith(
            [visible](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return visible; })});
        PlayerScreen *screen = rig.open(true);
        QVERIFY(waitUntil([&] { return !screen->visibleChannels().isEmpty(); }));

        screen->zap(1);
        QVERIFY(screen->zapBannerVisible());
        // Asked for anew after each zap, so the test does not assume that the banner keeps the
        // same logo widget.
        PlayerChannelLogo *logo = screen->zapBanner()->logo();
        QVERIFY(waitUntil([&] { return logo->showsLogo(); }, 5s));
        QVERIFY(!logo->showsGlyph());

        screen->zap(1);  // a logo the server does not have
        logo = screen->zapBanner()->logo();
        // The source is set, so the glyph waited for next must come from the failed load and not
        // from a missing address.
        QVERIFY(!logo->source().isEmpty());
        QVERIFY(waitUntil([&] { return logo->showsGlyph(); }, 5s));
        QVERIFY(!logo->showsLogo());

        screen->zap(1);  // none at all
        logo = screen->zapBanner()->logo();
        QVERIFY(logo->source().isEmpty());
        // No wait here: without an address there is nothing to load, so the glyph must be there at
        // once.
        QVERIFY(logo->showsGlyph());
        delete screen;
    }

    // Recents are newest first. After the two pushes and the page's own entry they read 1, 3, 2.
    // The first other than the playing channel is 3, which the line-up lacks, so the button stays
    // hidden even though 2 further down could be shown. Once 2 is pushed again and the page
    // reopened, the order is 1, 2, 3 and the button offers "Bee TV".
    void lastChannelIsOnlyTheFirstOtherRecent()
    {
        Channel bee;
        bee.id = QStringLiteral("A:live:2");
        bee.providerId = QStringLiteral("A");
        bee.name = QStringLiteral("Bee TV");
        const QList<Channel> visible{bee};
        PageRig rig({visibleChannelsProvider.overrideWith(
            [visible](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> { co_return visible; })});
        auto recents = rig.container->notifier(recentsProvider);
        QVERIFY(runTask(recents->push(bee.id)).ok());
        QVERIFY(runTask(recents->push(QStringLiteral("A:live:3"))).ok());  // hidden by the line-up
        PlayerScreen *screen = rig.open(true);
        // Opening the page records its channel asynchronously; the order described above holds
        // only once it is at the front.
        QVERIFY(waitUntil([&] {
            const auto ids = rig.container->read(recentsProvider);
            return ids.valueOrNull() && ids.valueOrNull()->value(0) == screen->channel().id;
        }));
        // A button that must not appear cannot be polled for, so this gives a wrong one time to
        // show itself.
        QTest::qWait(100);
        QVERIFY(screen->controls()->lastChannelButton()->isHidden());
        delete screen;

        QVERIFY(runTask(recents->push(bee.id)).ok());
        screen = rig.open(true);
        QVERIFY(waitUntil([&] { return !screen->controls()->lastChannelButton()->isHidden(); }));
        QCOMPARE(screen->controls()->lastChannelButton()->toolTip(), QStringLiteral("Last channel: Bee TV"));
        delete screen;
    }

    // The floating window of this build plays through libmpv: a Matroska file goes as an MP4 does.
    void pipButtonHandsTheFileToTheHost_data()
    {
        QTest::addColumn<bool>("mp4");
        QTest::newRow("mp4") << true;
        QTest::newRow("mkv") << false;
    }
    void pipButtonHandsTheFileToTheHost()
    {
        QFETCH(bool, mp4);
        // Declared before the host channel because the handler keeps a reference to it, so the
        // list must outlive the channel.
        QList<MethodCall> calls;
        MethodChannel host(PipBridge::channelName(), ChannelSide::Host);
        // Plays the platform's side of the channel. Each call is recorded and answered, since a
        // call left without a reply would keep its caller waiting. Saying true to "isSupported" is
        // what lets the button appear.
        host.setMethodCallHandler([&calls](const MethodCall &call, MethodReply reply) {
            calls.append(call);
            reply.success(call.method == QLatin1String("isSupported") ? ChannelValue(true) : ChannelValue());
        });
        // The first branch is converted to the base pointer by hand, because the two make_shared
        // results are unrelated types and the conditional needs a common one.
        const std::shared_ptr<PlayerDownloads> local =
            mp4 ? std::shared_ptr<PlayerDownloads>(std::make_shared<LocalMp4>()) : std::make_shared<LocalFile>();
        PageRig rig({playerDownloadsProvider.overrideWithValue(local)});
        PlayerScreen *screen = rig.open(false);
        auto *pip = screen->findChild<QToolButton *>(QStringLiteral("playerPip"));
        QVERIFY(pip);
        // The button starts hidden and is shown only after the host's answer, so clicking it
        // straight away would test nothing.
        QVERIFY(waitUntil([&] { return !pip->isHidden(); }));
        QVERIFY(waitUntil([&] { return screen->session().player()->state().playing; }));
        pip->click();
        // Searches again on each call and does not keep an iterator, because further calls may be
        // appended meanwhile and move the list's storage.
        const auto started = [&calls] {
            return std::find_if(calls.cbegin(), calls.cend(),
                                [](const MethodCall &call) { return call.method == QLatin1String("start"); });
        };
        QVERIFY(waitUntil([&] { return started() != calls.cend(); }));
        const QString *url = started()->arguments.entry(QStringLiteral("url")).text();
        QVERIFY(url);
        // The host gets the path exactly as the downloads stub gave it, in both formats.
        QCOMPARE(*url, mp4 ? QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4") : QStringLiteral(VELMORA_TEST_MEDIA_DIR "/tracks.mkv"));

        delete screen;
        host.setMethodCallHandler({});
    }

    void pointerMovementShowsTheControls()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        screen->setHideDelay(200ms);
        screen->controls()->seekForwardPressed();
        QVERIFY(waitUntil([&] { return !screen->controlsVisible(); }));
        QCOMPARE(screen->cursor().shape(), Qt::BlankCursor);  // the pointer hides with the controls
        // Sends the movement straight to the video widget, which covers the page and so is where
        // real movements arrive. The real pointer is not moved.
        const auto moveTo = [&](QPoint at) {
            QWidget *video = screen->videoFrame();
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(video->mapToGlobal(at)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(video, &move);
        };
        // Timed where the timer fires, not where the test looks: a busy machine only looks late.
        auto *autoHide = screen->findChild<ControlsAutoHide *>();
        QVERIFY(autoHide);
        QElapsedTimer clock;
        qint64 hiddenAt = -1;
        // The lambda refers to local variables, which is fine because the sender belongs to the
        // page and is deleted with it at the end of the test, while they still exist.
        connect(autoHide, &ControlsAutoHide::timedOut, this, [&] { hiddenAt = clock.elapsed(); });
        moveTo({40, 40});
        clock.start();
        QVERIFY(screen->controlsVisible());
        QVERIFY(screen->isHidePending());
        QVERIFY(screen->cursor().shape() != Qt::BlankCursor);
        // Each movement starts the delay again; a still pointer lets the controls go.
        QTest::qWait(120);
        // With a 200 ms delay and this second movement at about 120, a restarted timer fires near
        // 320, while one that was not restarted fires near 200. The bound below is 120 + 180 =
        // 300, which tells the two apart and leaves 20 ms for timer inaccuracy.
        const qint64 movedAgainAt = clock.elapsed();
        moveTo({60, 40});
        QVERIFY(screen->controlsVisible());
        QVERIFY(waitUntil([&] { return !screen->controlsVisible(); }));
        QVERIFY2(hiddenAt >= movedAgainAt + 180, qPrintable(QStringLiteral("%1 %2").arg(hiddenAt).arg(movedAgainAt)));
        delete screen;
    }

    // The registry releases a popped page's engine in the background and the page goes a turn later: the
    // engine's reports in between must not reach it. Popped before and after the first frame.
    void poppedPageHearsNothingFromItsEngine()
    {
        // Built with a real router instead of the page rig, because the case is about what happens
        // when the page is popped and not deleted directly.
        Pages pages(ContainerBuilder()
                        .with(playerDownloadsProvider.overrideWithValue(
                            std::shared_ptr<PlayerDownloads>(std::make_shared<LocalFile>())))
                        .withSources({sources::m3u(QStringLiteral("A"), QStringLiteral("http://127.0.0.1:9/list.m3u"))})
                        .build());
        Channel channel;
        channel.id = QStringLiteral("A:live:1");
        channel.providerId = QStringLiteral("A");
        channel.name = QStringLiteral("Clip");
        channel.url = QStringLiteral("http://127.0.0.1:9/nothing");
        // The wait cycles through 0, 40 and 80 ms, four runs each, so the pop falls at different
        // points of the engine's start.
        for (int run = 0; run < 12; ++run) {
            pages.router->push(routes::play, channel);
            auto *screen = qobject_cast<PlayerScreen *>(pages.router->currentPage());
            QVERIFY(screen);
            // This reference keeps the engine alive past the pop, so its signals can still be
            // emitted below.
            const std::shared_ptr<MediaPlayer> engine = screen->playback().player();
            QTest::qWait((run % 3) * 40);
            QVERIFY(pages.router->pop());
            // Emitted by hand with no event loop turn since the pop, so the reports land while the
            // page is on its way out. They include an end of stream and an error, which a
            // listening page would react to.
            for (const bool buffering : {true, false, true, false}) {
                Q_EMIT engine->bufferingChanged(buffering);
                Q_EMIT engine->positionChanged(1s);
                Q_EMIT engine->durationChanged(0ms);
                Q_EMIT engine->completedChanged(true);
                Q_EMIT engine->errorOccurred(QStringLiteral("gone"));
            }
            QCoreApplication::processEvents();
            Q_EMIT engine->bufferingChanged(true);
        }
        // Besides getting here without a crash, the reports must not have opened, closed or left
        // behind a page.
        QCOMPARE(pages.router->paths(), QStringList{QStringLiteral("/")});
    }

    // A click where a hidden button sits only brings the bars back, on a film and on a live channel; the
    // next click, on the button now shown, presses it.
    void clickOnHiddenControlsOnlyShowsThem_data()
    {
        // The chosen buttons each have an effect that can be seen: diagnostics open, the page
        // goes, or the mini player is set. The checks at the end look for these effects as well as
        // for the click.
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("button");
        QTest::newRow("film, diagnostics") << false << QStringLiteral("playerDiagnostics");
        QTest::newRow("live, back") << true << QStringLiteral("playerBack");
        QTest::newRow("live, mini player") << true << QStringLiteral("playerMini");
    }
    void clickOnHiddenControlsOnlyShowsThem()
    {
        QFETCH(bool, live);
        QFETCH(QString, button);
        PageRig rig;
        PlayerScreen *screen = rig.open(live);
        auto *target = screen->findChild<QToolButton *>(button);
        QVERIFY(target);
        QSignalSpy pressed(target, &QAbstractButton::clicked);
        // Taken while the bars are still shown and laid out, then used after they have hidden.
        const QPoint at = target->mapTo(screen, target->rect().center());
        screen->setHideDelay(100ms);
        screen->controls()->seekForwardPressed();
        QVERIFY(waitUntil([&] { return screen->controls()->isHidden(); }));
        // The pointer came to rest there while the bars were shown, and they hid around it.
        const QPoint inWindow = screen->mapTo(&rig.window, at);
        // Mouse input goes through the window and not to a widget, so Qt itself decides what lies
        // under the pointer. That is the point of the test: a hidden button must not be found
        // there. The movement also brings the bars back, so they have to hide once more before the
        // click.
        QTest::mouseMove(rig.window.windowHandle(), inWindow);
        QVERIFY(waitUntil([&] { return screen->controlsVisible(); }));
        QVERIFY(waitUntil([&] { return screen->controls()->isHidden(); }));
        QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, inWindow);
        QVERIFY(waitUntil([&] { return screen->controlsVisible(); }));
        // The click has shown the bars but must not have gone through to the button. The spy
        // checks the button itself and the next three lines check the effects of each of the three
        // buttons.
        QCOMPARE(pressed.count(), 0);
        QVERIFY(!screen->diagnosticsVisible());
        QVERIFY(!rig.container->read(miniPlayerProvider).has_value());
        QVERIFY(screen->isVisible());
        delete screen;
    }

    void liveInfoActionsShowTheirAmpersand()
    {
        PageRig rig;
        PlayerScreen *screen = rig.open(true);
        screen->setFocus();
        press(screen, Qt::Key_Return);
        LiveInfoPanel *panel = screen->liveInfoPanel();
        QVERIFY(panel);
        QToolButton *tracks = nullptr;
        // The actions share one object name, so the accessible name picks the right one. It has a
        // single "&", while the button's text has it doubled, which is how Qt writes a literal
        // ampersand in a label.
        for (auto *action : panel->findChildren<QToolButton *>(QStringLiteral("liveInfoAction")))
            if (action->accessibleName() == QLatin1String("Audio & Subtitles"))
                tracks = action;
        QVERIFY(tracks);
        // A lone "&" would make "S" a shortcut letter and drop the ampersand from the label.
        QVERIFY(QKeySequence::mnemonic(tracks->text()).isEmpty());
        QVERIFY(tracks->text().endsWith(QStringLiteral("Audio && Subtitles")));
        delete screen;
    }

    // The demo's endless live stream has two audio languages; switching between them keeps playback at
    // the live edge, and the badge says so.
    void liveBadgeStaysLiveAfterATrackChange()
    {
        demo::DemoServer server;
        QVERIFY(server.isListening() && server.hasMedia());
        // Replaces the rig's default local file, so the page really plays the demo server's
        // stream.
        PageRig rig({playerDownloadsProvider.overrideWithValue(std::shared_ptr<PlayerDownloads>(std::make_shared<NoDownloads>()))});
        Channel live;
        live.id = QStringLiteral("A:live:101");
        live.providerId = QStringLiteral("A");
        live.name = QStringLiteral("Demo live");
        live.url = server.url(QStringLiteral("/live/demo/demo-pass/101.ts"));
        // Built by hand and not with open(), which offers no way to set the URL.
        auto *screen = new PlayerScreen(*rig.container, live, &rig.window);
        rig.window.layout()->addWidget(screen);
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        // Two seconds in and with the tracks known, playback has settled, so the first look at the
        // badge gives a sound starting point.
        QVERIFY(waitUntil([&] { return player->state().position > 2s && player->state().tracks.audio.size() == 4; }, 10s));
        QPushButton *badge = screen->controls()->liveBadge();
        QCOMPARE(badge->text(), QStringLiteral("LIVE"));
        QVERIFY(runTask(player->selectAudioTrack(QStringLiteral("2"))).ok());
        QVERIFY(waitUntil([&] { return player->state().currentTracks.audio.language == QStringLiteral("fra"); }));
        // Taken after the switch has arrived. Playing two seconds beyond it means the badge is
        // judged in steady playback and not in the moment of change, when it might not yet have
        // been updated.
        const std::chrono::milliseconds switchedAt = player->state().position;
        QVERIFY(waitUntil([&] { return player->state().position > switchedAt + 2s; }, 8s));
        QCOMPARE(badge->text(), QStringLiteral("LIVE"));
        delete screen;
    }

    // The clip must be playing first, otherwise the later wait for it to stop would pass without
    // the timer having done anything.
    void sleepTimerPausesAndClears()
    {


        PageRig rig;
        PlayerScreen *screen = rig.open(false);
        const std::shared_ptr<MediaPlayer> player = screen->session().player();
        QVERIFY(waitUntil([&] { return player->state().playing; }));
        screen->setSleep(30min);
        // Whole minutes left plus one: a fresh 30-minute timer reads 30.
        QVERIFY(waitUntil([&] { return screen->controls()->sleepButton()->toolTip() == QStringLiteral("Sleep in 30 min"); }));
        // Setting a new time replaces the 30 minutes still running. When the timer fires it must
        // both pause the engine and clear itself, which the tooltip without a time shows.
        screen->setSleep(200ms);
        QVERIFY(waitUntil([&] { return !player->state().playing; }));
        QCOMPARE(screen->controls()->sleepButton()->toolTip(), QStringLiteral("Sleep timer"));
        delete screen;
    }
};

// The include that follows is needed because the Q_OBJECT class is defined in this .cpp and not in
// a header; its generated code has to be compiled where the class is known.
VELMORA_TEST_MAIN(TestPlayerPage)
#include "tst_player_page.moc"
