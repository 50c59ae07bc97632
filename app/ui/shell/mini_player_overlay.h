#pragma once

// The floating mini player: one small window above every routed page that shows a playback session of the
// "mini" kind (its own registry player and lease). It follows miniPlayerProvider: a channel shows and plays
// it, none takes the window, the player and the lease away. A stream that cannot start, stops, stalls or
// ends early lets its lease go and says so over the last picture, with Retry and Close.
// The window is a child of the routed area and clamps itself into it at every layout.

#include "data/channel.h"
#include "data/player/playback_session.h"
#include "platform/state/watch.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace velmora {

class EngineBinding;
class MediaPlayer;
class MiniFailure;
class VideoFrame;


class MiniPlayerOverlay : public QWidget
{
    Q_OBJECT
public:
    // timing: the stream's time-outs; none, the profile's.
    MiniPlayerOverlay(ProviderContainer &container, QWidget *area, PlaybackTiming timing = {});
    ~MiniPlayerOverlay() override;

    [[nodiscard]] const std::optional<Channel> &shownChannel() const { return m_shownChannel; }
    [[nodiscard]] const std::shared_ptr<MediaPlayer> &player() const { return m_playback.player(); }
    [[nodiscard]] const std::optional<StreamLease> &lease() const { return m_playback.lease(); }
    [[nodiscard]] const PlaybackSession &playback() const { return m_playback; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString positionText() const;
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] bool showsLiveBadge() const;
    [[nodiscard]] QToolButton *openButton() const { return m_open; }
    [[nodiscard]] QToolButton *closeButton() const { return m_close; }
    [[nodiscard]] QToolButton *playPauseButton() const { return m_playPause; }
    // What is said over the picture; empty while the stream is well.
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] MiniFailure *failure() const { return m_failure; }
    // Moves the window by delta, clamped into the area.
    void dragBy(QPoint delta);
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(const std::optional<Channel> &channel);
    void swapTo(const Channel &channel);
    void disposePlayer();
    void wireEngine();
    void showFailure(const QString &reason);
    void retry();
    void playOrPause();
    void updateFooter();
    void openFullPlayer();

    Watch m_watch;
    QWidget *m_area;
    PlaybackSession m_playback;
    std::optional<Channel> m_shownChannel;
    std::optional<QPoint> m_position;
    // The hold whose reports the window follows; a new one comes with each new engine.
    QPointer<EngineBinding> m_wired;
    QWidget *m_header;
    QLabel *m_title;
    QToolButton *m_open;
    QToolButton *m_close;
    VideoFrame *m_video;
    MiniFailure *m_failure;
    QToolButton *m_playPause;
    QLabel *m_live;
    QLabel *m_positionText;
    QProgressBar *m_progress;
    QLabel *m_durationText;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

}  // namespace velmora
