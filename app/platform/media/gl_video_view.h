#pragma once

// VideoView's back end for a hardware GL: mpv's GL render API into this QOpenGLWidget. The render context
// belongs to the GL context: it is freed when Qt destroys that context (the widget moved into another
// window) and made again in initializeGL, and it is always freed before the player's core goes.
//
// Never create this on the offscreen platform (any QOpenGLWidget crashes there).

#include "platform/media/video_back_end.h"

#include <QOpenGLWidget>
#include <QPointer>

struct mpv_render_context;

namespace velmora {

class GlVideoView : public QOpenGLWidget, public VideoBackEnd
{
    Q_OBJECT
public:
    explicit GlVideoView(QWidget *parent = nullptr);
    ~GlVideoView() override;

    [[nodiscard]] QWidget *widget() override { return this; }
    void setPlayer(MediaPlayer *player) override;
    void playerReleasing() override { freeRenderContext(false); }
    [[nodiscard]] bool isRendering() const override { return m_render != nullptr; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void onUpdate(void *context);
    void createRenderContext();
    void freeRenderContext(bool switchOutputBack);

    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_contextGone;
    mpv_render_context *m_render = nullptr;
};

}  // namespace velmora
