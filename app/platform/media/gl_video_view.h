#pragma once

// VideoView's back end for a hardware GL: it paints the last texture the player's GL frame renderer
// finished on its render thread (gl_frame_renderer.h), and never waits for the next. The render context
// belongs to the player, not to this widget's GL context, so the widget may lose its context (moved into
// another window) or go while the video plays on.
//
// Never create this on the offscreen platform (any QOpenGLWidget crashes there).

#include "platform/media/video_back_end.h"

#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

class QOpenGLExtraFunctions;
class QOpenGLTextureBlitter;

namespace velmora {

class GlFrameRenderer;

class GlVideoView : public QOpenGLWidget, public VideoBackEnd
{
    Q_OBJECT
public:
    explicit GlVideoView(QWidget *parent = nullptr);
    ~GlVideoView() override;

    [[nodiscard]] QWidget *widget() override { return this; }
    void setPlayer(MediaPlayer *player) override;
    void playerReleasing() override { unbind(); }
    [[nodiscard]] bool isRendering() const override { return m_renderer != nullptr; }
    void setObscured(bool obscured) override;
    void uncover(std::function<void()> ready) override;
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
    void frameArrived();
    void finishUncover();
    [[nodiscard]] QSize pixelSize() const;
    [[nodiscard]] bool onScreen() const { return m_shown && !m_obscured; }

    QPointer<MediaPlayer> m_player;
    // The player's, while this view is bound to it.
    GlFrameRenderer *m_renderer = nullptr;
    std::unique_ptr<QOpenGLTextureBlitter> m_blitter;
    // In this widget's context: reads the renderer's texture for a copy.
    unsigned m_readFbo = 0;
    bool m_canCopy = false;
    QMetaObject::Connection m_contextGone;
    bool m_shown = false;
    bool m_obscured = false;
    // Set by uncover until the first frame drawn after it is shown (or the wait ends).
    std::function<void()> m_uncovered;
    QTimer m_uncoverWait;
    // An update is posted from the render thread and not yet run.
    std::atomic<bool> m_updatePosted{false};
};

}  // namespace velmora
