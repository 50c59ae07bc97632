#pragma once

// The full-window player on "/play": one channel, one session, from the first frame to disposal. The
// page is a stack of layers with the video at the bottom: the buffering spinner, the messages, then the
// controls layer (top and bottom bars) that hides itself 4 s after the last input. The page itself holds
// the key handler: it sees every key press first and lets the focused control have the navigation keys
// while something is shown. The back guard hides live info, then the controls, before it lets the route go.
//
// Live zapping, the live info panel and the live guide are drawn elsewhere: this page keeps their state
// and says when they are asked for (zapRequested, liveGuideRequested, liveInfoVisibleChanged).

#include "data/channel.h"
#include "data/guide/epg_index.h"
#include "data/player/player_session.h"
#include "data/player/sleep_timer.h"
#include "platform/power/keep_awake.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"
#include "ui/widgets/bottom_sheet.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QStackedLayout;

namespace velmora {

class PipSession;
class PlayerControls;
class LiveGuideSheet;
class LiveInfoPanel;
class ZapBanner;
class VideoFrame;
struct MediaTrack;

class PlayerScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHideAfter{4000};

    PlayerScreen(ProviderContainer &container, Channel channel, QWidget *parent = nullptr);
    PlayerScreen(ProviderContainer &container, Channel channel, PlayerSession::Timing timing,
                 QWidget *parent = nullptr);
    ~PlayerScreen() override;

    [[nodiscard]] const Channel &channel() const { return m_session->channel(); }
    [[nodiscard]] PlayerSession &session() const { return *m_session; }
    [[nodiscard]] VideoFrame *videoFrame() const { return m_frame; }
    [[nodiscard]] PlayerControls *controls() const { return m_controls; }
    // The failure shown over the video; empty while there is none.
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool holdsKeepAwake() const { return m_awake.isHeld(); }
    // Where the layers above the video go.
    [[nodiscard]] QStackedLayout *layers() const { return m_layers; }

    [[nodiscard]] bool controlsVisible() const { return m_controlsVisible; }
    [[nodiscard]] bool liveInfoVisible() const { return m_liveInfoVisible; }
    [[nodiscard]] bool diagnosticsVisible() const { return m_diagnosticsVisible; }
    [[nodiscard]] bool zapBannerVisible() const { return m_zapBannerVisible; }
    [[nodiscard]] ZapBanner *zapBanner() const { return m_zapBanner; }
    // Made when live info is first shown.
    [[nodiscard]] LiveInfoPanel *liveInfoPanel() const { return m_liveInfo; }
    [[nodiscard]] LiveGuideSheet *liveGuideSheet() const;
    // The line-up the zap keys move through; empty until it is loaded.
    [[nodiscard]] const QList<Channel> &visibleChannels() const { return m_visible; }

    // Replaces this page with the channel delta places away in the line-up, wrapping; with the banner.
    void zap(int delta);
    // Replaces this page with channel, with the banner; nothing when it is the playing one.
    void playLiveChannel(const Channel &channel);
    [[nodiscard]] bool isHidePending() const { return m_hideTimer.isActive(); }
    [[nodiscard]] SleepTimer &sleepTimer() { return m_sleep; }
    [[nodiscard]] BottomSheet *openSheet() const { return m_sheet; }
    // For tests and the screenshot tour: the auto-hide delay.
    void setHideDelay(std::chrono::milliseconds delay) { m_hideTimer.setInterval(delay); }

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
    void buildControls();
    void watchLastChannel();
    void watchLineUp();
    void maybeShowZapBanner();
    void updateNowTitle();
    void showLiveInfoPanel(bool visible);
    void updateLiveInfo();
    void openQuadView();
    void openLiveGuide();
    void updateLiveGuide();
    void watchFavorites();
    void connectPip();
    void togglePip();
    void updateLastChannel();
    void showCapacity(const QString &message);
    void showFailure(const QString &message, bool alsoSnackBar);
    void updateKeepAwake(bool playing);
    void refresh();
    void applySubtitleStyle();
    [[nodiscard]] bool handleKey(QKeyEvent *event);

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

    Watch m_watch;
    Watch m_channelsWatch;
    PlayerSession *m_session;
    QStackedLayout *m_layers;
    VideoFrame *m_frame;
    QLabel *m_error;
    QProgressBar *m_buffering;
    PlayerControls *m_controls = nullptr;
    PipSession *m_pip = nullptr;
    KeepAwakeHold m_awake;
    QTimer m_hideTimer;
    QTimer m_singleTap;
    QTimer m_sleepTick;
    QTimer m_zapBannerTimer;
    ZapBanner *m_zapBanner = nullptr;
    LiveInfoPanel *m_liveInfo = nullptr;
    QPointer<LiveGuideSheet> m_liveGuide;
    bool m_lineUpLoaded = false;
    bool m_favoritesWatched = false;
    QStringList m_favorites;
    bool m_zapBannerVisible = false;
    int m_queuedZap = 0;
    std::optional<EpgIndex> m_guide;
    SleepTimer m_sleep;
    QPointer<BottomSheet> m_sheet;
    QStringList m_recents;
    IptvProviderPtr m_channelsSource;
    bool m_channelsWatched = false;
    QList<Channel> m_visible;
    std::optional<Channel> m_lastChannel;
    bool m_controlsVisible = true;
    bool m_liveInfoVisible = false;
    bool m_diagnosticsVisible = false;
    bool m_swallowRelease = false;
    bool m_disposed = false;
};

}  // namespace velmora
