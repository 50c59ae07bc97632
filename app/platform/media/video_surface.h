#pragma once

// Where a screen shows a player's video. It holds a VideoView, except on the offscreen platform, where any
// QOpenGLWidget crashes Qt 6.4: there it stays a plain black placeholder that accepts a player and draws
// nothing.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class MediaPlayer;
class VideoView;

class VideoSurface : public QWidget
{
    Q_OBJECT
public:
    explicit VideoSurface(QWidget *parent = nullptr);

    // Whether this platform can show video at all.
    [[nodiscard]] static bool canRender();

    void setPlayer(MediaPlayer *player);
    [[nodiscard]] MediaPlayer *player() const;
    // Something opaque stands over the whole surface (see VideoBackEnd::setObscured).
    void setObscured(bool obscured);
    // See VideoBackEnd::uncover; the placeholder calls ready at once.
    void uncover(std::function<void()> ready);
    // Null for the placeholder.
    [[nodiscard]] VideoView *videoView() const { return m_view; }

private:
    QPointer<MediaPlayer> m_player;
    VideoView *m_view = nullptr;
};

}  // namespace velmora
