#pragma once

// VideoView's back end for a hardware GL: it paints the last texture the player's GL frame renderer
// finished on its render thread (gl_frame_renderer.h), and never waits for the next. The render context
// belongs to the player, not to this widget's GL context, so the widget may lose its context (moved into
// another window) or go while the video plays on.
//
// Never create this on the offscreen platform (any QOpenGLWidget crashes there).

#include "platform/media/obscurable_back_end.h"

#include <QOpenGLWidget>
#include <QPointer>

#include <memory>

class QOpenGLExtraFunctions;
class QOpenGLTextureBlitter;

namespace velmora {

class GlFrameRenderer;

class GlVideoView : public QOpenGLWidget, public ObscurableBackEnd
{
    Q_OBJECT
public:
    explicit GlVideoView(QWidget *parent = nullptr);
    ~GlVideoView() override;

    [[nodiscard]] QWidget *widget() override { return this; }
    void setPlayer(MediaPlayer *player) override;
    void playerReleasing() override { unbind(); }
    [[nodiscard]] bool isRendering() const override { return m_renderer != nullptr; }
    [[nodiscard]] quint64 framesDrawn() const override;

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void bind();
    void unbind();
    bool copyFrame(QOpenGLExtraFunctions &gl, unsigned texture, QSize size);
    void freeBlitter();
    void onScreenChanged() override;
    [[nodiscard]] QSize pixelSize() const;

    QPointer<MediaPlayer> m_player;
    // The player's, while this view is bound to it.
    GlFrameRenderer *m_renderer = nullptr;
    std::unique_ptr<QOpenGLTextureBlitter> m_blitter;
    // In this widget's context: reads the renderer's texture for a copy.
    unsigned m_readFbo = 0;
    bool m_canCopy = false;
    QMetaObject::Connection m_contextGone;
};

}  // namespace velmora
