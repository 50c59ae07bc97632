#pragma once

// The floating mini player: one small window above every routed page that shows a playback session of the
// "mini" kind (its own registry player and lease). It follows miniPlayerProvider: a channel shows and plays
// it, none takes the window, the player and the lease away.
// The window is a child of the routed area and clamps itself into it at every layout.

#include "data/channel.h"
#include "data/player/playback_session.h"
#include "platform/state/watch.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace velmora {

class MediaPlayer;
class VideoFrame;


class MiniPlayerOverlay : public QWidget
{
    Q_OBJECT
public:
    MiniPlayerOverlay(ProviderContainer &container, QWidget *area);
    ~MiniPlayerOverlay() override;

    [[nodiscard]] const std::optional<Channel> &shownChannel() const { return m_shownChannel; }
    [[nodiscard]] const std::shared_ptr<MediaPlayer> &player() const { return m_playback.player(); }
    [[nodiscard]] const std::optional<StreamLease> &lease() const { return m_playback.lease(); }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString positionText() const;
    [[nodiscard]] QString durationText() const;
    [[nodiscard]] bool showsLiveBadge() const;
    [[nodiscard]] QToolButton *openButton() const { return m_open; }
    [[nodiscard]] QToolButton *closeButton() const { return m_close; }
    // Moves the window by delta, clamped into the area.
    void dragBy(QPoint delta);
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(const std::optional<Channel> &channel);
    void swapTo(const Channel &channel);
    void disposePlayer();
    void showFailure(const QString &why);
    void updateFooter();
    void openFullPlayer();

    Watch m_watch;
    QWidget *m_area;
    PlaybackSession m_playback;
    std::optional<Channel> m_shownChannel;
    std::optional<QPoint> m_position;
    QList<QMetaObject::Connection> m_subscriptions;
    QWidget *m_header;
    QLabel *m_title;
    QToolButton *m_open;
    QToolButton *m_close;
    VideoFrame *m_video;
    QToolButton *m_playPause;
    QLabel *m_live;
    QLabel *m_positionText;
    QProgressBar *m_progress;
    QLabel *m_durationText;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

}  // namespace velmora
