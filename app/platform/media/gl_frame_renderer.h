#pragma once

// A player's mpv GL render context, on a GL context of its own that shares its objects with every widget's
// (the application sets Qt::AA_ShareOpenGLContexts) and an offscreen surface, so it outlives any one
// widget. mpv draws each frame into a framebuffer object whose texture the bound view paints. mpv's update
// callback only posts one render onto the UI thread, however many updates come before it runs, and the
// render never waits for a frame's display time.
// While no view is bound, or the bound one is hidden (or has no size), new frames are taken from mpv but
// not drawn, so mpv's video timing and the audio run on as if they were shown.

#include "platform/media/video_render_context.h"

#include <QObject>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

struct mpv_handle;
struct mpv_render_context;

namespace velmora {

class GlFrameRenderer : public QObject, public VideoRenderContext
{
    Q_OBJECT
public:
    // Null when no GL context can be made or mpv gives no render context. On the UI thread.
    [[nodiscard]] static std::unique_ptr<GlFrameRenderer> create(mpv_handle *handle);
    ~GlFrameRenderer() override;

    // The view that shows the frames from now on; frameReady is called on the UI thread after each new
    // frame, until the view unbinds.
    void bind(const void *view, std::function<void()> frameReady, QSize size, bool shown);
    // Does nothing unless view is the one bound.
    void unbind(const void *view);
    // In device pixels. Only from the bound view.
    void setSize(const void *view, QSize size);
    void setShown(const void *view, bool shown);

    // The last frame drawn, for the bound view's paintGL: a texture of the shared GL objects (0 before the
    // first frame) and its size.
    [[nodiscard]] unsigned texture() const;
    [[nodiscard]] QSize frameSize() const;
    [[nodiscard]] quint64 framesDrawn() const { return m_framesDrawn; }

private:
    GlFrameRenderer(std::unique_ptr<QOffscreenSurface> surface, std::unique_ptr<QOpenGLContext> context);
    static void onUpdate(void *self);
    void postRender();
    void render();

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_frame;
    mpv_render_context *m_render = nullptr;
    std::atomic<bool> m_renderPosted{false};
    std::function<void()> m_frameReady;
    const void *m_view = nullptr;
    bool m_onScreen = false;
    bool m_redraw = false;
    QSize m_size;
    quint64 m_framesDrawn = 0;
};

}  // namespace velmora
