#pragma once

// The full-window player on "/play". The page is a stack of layers with the video at the bottom: the
// buffering spinner, the messages, then the controls layer (top and bottom bars) that hides itself 4 s
// after the last input. The page itself holds the key handler: it sees every key press first and lets the
// focused control have the navigation keys while something is shown. The back guard hides live info, then
// the controls, before it lets the route go.
//
// One engine for the page's life (a PlaybackSession); each channel gets a PlayerSession of its own over
// it. A live channel change (a zap, a guide pick, the last channel) stays on this page: the old session
// goes through its disposal, the page's state starts afresh and the new stream replaces the old one in
// the same core. The live-TV state (line-up, recents, banner timing) is the LiveCompanion's.

#include "data/channel.h"
#include "data/line_up.h"
#include "data/player/player_session.h"
#include "data/player/sleep_timer.h"
#include "data/profiles/profile_playbacks.h"
#include "platform/power/keep_awake.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/widgets/bottom_sheet.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace velmora {

class ControlsAutoHide;
class DiagnosticsPanel;
class FailureCard;
class UpNextCard;
struct NextEpisodeResult;
class LiveCompanion;
class LiveGuideSheet;
class LiveInfoPanel;
class PipSession;
class PlaybackSession;
class PlayerControls;
class ImageLoader;
class VideoFrame;
class ZapBanner;
class Spinner;
class ZapCover;

class PlayerScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideAfter{4000};
    // A wait shorter than this (most zaps) never flashes the buffering spinner.
    static constexpr std::chrono::milliseconds kSpinnerGrace{400};
    // How long a switch of profile waits for the host's window to give the stream back before it ends the
    // page all the same.
    static constexpr std::chrono::milliseconds kPipLetGo{3000};

    PlayerScreen(ProviderContainer &container, Channel channel, QWidget *parent = nullptr);
    PlayerScreen(ProviderContainer &container, Channel channel, PlayerSession::Timing timing,
                 QWidget *parent = nullptr);
    ~PlayerScreen() override;

    [[nodiscard]] const Channel &channel() const { return m_session->channel(); }
    [[nodiscard]] PlayerSession &session() const { return *m_session; }
    [[nodiscard]] PlaybackSession &playback() const { return *m_playback; }
    [[nodiscard]] LiveCompanion &companion() const { return *m_live; }
    [[nodiscard]] VideoFrame *videoFrame() const { return m_frame; }
    [[nodiscard]] PlayerControls *controls() const { return m_controls; }
    // The failure shown over the video; empty while there is none.
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] FailureCard *failureCard() const { return m_failure; }
    // Whether the last picture is covered while the next channel opens.
    [[nodiscard]] bool pictureCovered() const;
    [[nodiscard]] ZapCover *zapCover() const { return m_cover; }
    [[nodiscard]] bool holdsKeepAwake() const { return m_awake.isHeld(); }
    // Where the layers above the video go.
    [[nodiscard]] QStackedLayout *layers() const { return m_layers; }

    [[nodiscard]] bool controlsVisible() const;
    [[nodiscard]] bool liveInfoVisible() const { return m_liveInfoVisible; }
    [[nodiscard]] bool diagnosticsVisible() const { return m_diagnosticsVisible; }
    // The layers over films and episodes; each is hidden while it does not apply.
    [[nodiscard]] QPushButton *skipIntroButton() const { return m_skipIntro; }
    [[nodiscard]] QPushButton *skipCreditsButton() const { return m_skipCredits; }
    [[nodiscard]] UpNextCard *upNextCard() const { return m_upNext; }
    // Made when the diagnostics are first shown.
    [[nodiscard]] DiagnosticsPanel *diagnosticsPanel() const { return m_diagnostics; }
    [[nodiscard]] bool zapBannerVisible() const;
    [[nodiscard]] ZapBanner *zapBanner() const { return m_zapBanner; }
    // Made when live info is first shown.
    [[nodiscard]] LiveInfoPanel *liveInfoPanel() const { return m_liveInfo; }
    [[nodiscard]] LiveGuideSheet *liveGuideSheet() const;
    // The line-up the zap keys move through; empty until it is loaded.
    [[nodiscard]] const LineUp &visibleChannels() const;

    // Plays the channel delta places away in the line-up, wrapping; with the banner.
    void zap(int delta);
    // Plays channel, with the banner; nothing when it is the playing one.
    void playLiveChannel(const Channel &channel);
    // Plays channel on this page's engine, with fresh page state; a film or episode, or a live channel
    // from one, gets a page of its own instead (its engine profile differs).
    void switchChannel(const Channel &channel);
    [[nodiscard]] bool isHidePending() const;
    [[nodiscard]] SleepTimer &sleepTimer() { return m_sleep; }
    [[nodiscard]] BottomSheet *openSheet() const { return m_sheet; }
    // For tests and the screenshot tour: the auto-hide delay.
    void setHideDelay(std::chrono::milliseconds delay);

    void openTracksSheet();
    void openChaptersSheet();
    void openSleepSheet();
    void openOpenSubtitles();
    void setSleep(std::optional<std::chrono::milliseconds> after);

    [[nodiscard]] bool allowsPop() const override;
    void backRefused() override;
    void setCovered(bool covered) override;
    void dispose() override;

Q_SIGNALS:
    void zapRequested(int step);
    void liveGuideRequested();
    void liveInfoVisibleChanged(bool visible);
    void pipRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void buildLayers();
    void buildFailureCard();
    void buildTimers();
    void buildControls();
    void wireControls();
    void wireCompanion();
    void startSession(const Channel &channel);
    void connectSession();
    void wireEngine();
    void cutLinks();
    void trackEngineLag(bool buffering);
    void restartSession(const Channel &target);
    void retry();
    void resetPageState();
    void showZapBanner(bool visible);
    void updateNowTitle();
    void showLiveInfoPanel(bool visible);
    void buildLiveInfoPanel();
    void updateLiveInfo();
    [[nodiscard]] bool behindLive() const;
    void openQuadView();
    void openLiveGuide();
    [[nodiscard]] std::shared_ptr<ImageLoader> images();
    void updateLiveGuide();
    void connectPip();
    void togglePip();
    // While the host's window plays the stream: ends it, runs step on this page once the stream is the
    // page's again, and answers true.
    bool afterPipEnds(std::function<void(PlayerScreen &)> step);
    // Until the page goes, a switch of profile ends it first (profile_playbacks.h).
    void enrolWithItsProfile();
    [[nodiscard]] static QCoro::Task<> endForAnotherProfile(QPointer<PlayerScreen> self);
    // A stream the sleep timer closed with the host's window opens where the window left it; false for
    // any other.
    bool reopenHeldStream();
    void showCapacity(const QString &message);
    void showFailure(const QString &message, bool alsoSnackBar);
    void updateKeepAwake(bool playing);
    void refresh();
    void updateBuffering();
    void applySubtitleStyle();
    [[nodiscard]] bool handleKey(QKeyEvent *event);
    [[nodiscard]] bool playsLive() const { return playsAsLive(channel()); }

    void scheduleHide();
    void cancelHide();
    void toggleControls();
    void setControlsVisible(bool visible);
    void toggleLiveInfo();
    void hideLiveInfo();
    bool handleBackIntent();
    void requestFocusAfterFrame(QWidget *target);
    void seekRelative(std::chrono::milliseconds delta);
    void goLive();
    void openMiniPlayer();
    void playLastChannel();
    [[nodiscard]] QCoro::Task<> searchOpenSubtitles();
    void keepSheet(BottomSheet *sheet);

    void buildSkipLayer();
    void updateSkipLayer(qint64 positionMs, qint64 durationMs, bool ended);
    // The element to show, or none while the automatic skip fires.
    [[nodiscard]] QWidget *introElement(qint64 introEndMs);
    [[nodiscard]] QWidget *creditsElement(qint64 creditsEndMs, qint64 positionMs);
    [[nodiscard]] std::optional<NextEpisodeResult> nextEpisode();
    void maybeAutoPlayNext(qint64 positionMs, bool ended);
    void playNextEpisode();
    void setDiagnosticsVisible(bool visible);
    void updateDiagnostics();

    Watch m_watch;
    PlayerSession::Timing m_timing;
    PlaybackSession *m_playback;
    PlayerSession *m_session = nullptr;
    LiveCompanion *m_live;
    ControlsAutoHide *m_autoHide;
    QStackedLayout *m_layers;
    VideoFrame *m_frame;
    ZapCover *m_cover;
    FailureCard *m_failure;
    Spinner *m_buffering;
    PlayerControls *m_controls = nullptr;
    PipSession *m_pip = nullptr;
    KeepAwakeHold m_awake;
    ProfilePlaybacks::Enrolment m_profileEnrolment;
    QTimer m_singleTap;
    QTimer m_sleepTick;
    QTimer m_spinnerGrace;
    ZapBanner *m_zapBanner = nullptr;
    LiveInfoPanel *m_liveInfo = nullptr;
    QPointer<LiveGuideSheet> m_liveGuide;
    SleepTimer m_sleep;
    QPointer<BottomSheet> m_sheet;
    bool m_liveInfoVisible = false;
    std::chrono::milliseconds m_engineLag{0};
    std::optional<std::chrono::milliseconds> m_lagBeforeBuffering;

    QWidget *m_skipLayer = nullptr;
    QPushButton *m_skipIntro = nullptr;
    QPushButton *m_skipCredits = nullptr;
    UpNextCard *m_upNext = nullptr;
    DiagnosticsPanel *m_diagnostics = nullptr;
    qint64 m_introTarget = 0;
    std::optional<qint64> m_introSkipPending;  // the automatic intro skip's target until it lands
    // Once the card was shown with auto-play on: the credits' end it counts down to.
    std::optional<qint64> m_upNextCreditsEnd;
    std::optional<Channel> m_upNextChannel;
    bool m_introAutoSkipped = false;
    bool m_upNextDismissed = false;
    bool m_upNextAutoplayed = false;
    bool m_followsNextEpisode = false;
    bool m_diagnosticsVisible = false;
    bool m_swallowRelease = false;
    bool m_disposed = false;
};

}  // namespace velmora
