#pragma once

// Renders a MediaPlayer through mpv's render API. While a render context exists the player's video output
// is "libmpv"; without one it is "null". The render context belongs to the GL context: it is freed when
// Qt destroys that context (the widget moved into another window) and made again in initializeGL, and it
// is always freed before the player's core goes.
//
// Never create this on the offscreen platform (any QOpenGLWidget crashes there); use VideoSurface.

#include <QOpenGLWidget>
#include <QPointer>

struct mpv_render_context;

namespace velmora {

class MediaPlayer;

class VideoView : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);
    ~VideoView() override;

    void setPlayer(MediaPlayer *player);
    [[nodiscard]] MediaPlayer *player() const { return m_player; }
    [[nodiscard]] bool isRendering() const { return m_render != nullptr; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void onUpdate(void *context);
    void createRenderContext();
    void freeRenderContext(bool switchOutputBack);

    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_releasing;
    QMetaObject::Connection m_contextGone;
    mpv_render_context *m_render = nullptr;
};

}  // namespace velmora
