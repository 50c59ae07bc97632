#pragma once

// The full-window player on "/play": one channel, one session, from the first frame to disposal. The
// page is a stack of layers with the video at the bottom; the controls, the live functions and the
// overlays go on top of it.

#include "data/channel.h"
#include "data/player/player_session.h"
#include "platform/power/keep_awake.h"
#include "platform/state/watch.h"
#include "ui/router/route_page.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace velmora {

class VideoFrame;

class PlayerScreen : public QWidget, public RoutePage
{
    Q_OBJECT
public:
    PlayerScreen(ProviderContainer &container, Channel channel, QWidget *parent = nullptr);
    PlayerScreen(ProviderContainer &container, Channel channel, PlayerSession::Timing timing,
                 QWidget *parent = nullptr);
    ~PlayerScreen() override;

    [[nodiscard]] const Channel &channel() const { return m_session->channel(); }
    [[nodiscard]] PlayerSession &session() const { return *m_session; }
    [[nodiscard]] VideoFrame *videoFrame() const { return m_frame; }
    // The failure shown over the video; empty while there is none.
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool holdsKeepAwake() const { return m_awake.isHeld(); }
    // Where the layers above the video go.
    [[nodiscard]] QStackedLayout *layers() const { return m_layers; }

    void setCovered(bool covered) override;
    void dispose() override;

private:
    void showCapacity(const QString &message);
    void showFailure(const QString &message, bool alsoSnackBar);
    void updateKeepAwake(bool playing);

    Watch m_watch;
    PlayerSession *m_session;
    QStackedLayout *m_layers;
    VideoFrame *m_frame;
    QLabel *m_error;
    KeepAwakeHold m_awake;
    bool m_disposed = false;
};

}  // namespace velmora
