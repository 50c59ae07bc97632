#pragma once

// A player's mpv GL render context and the thread that draws its frames (the loop of
// video_render_context.h). The thread owns a GL context that
// shares its objects with every widget's (the application sets Qt::AA_ShareOpenGLContexts) and draws on an
// offscreen surface, so the video outlives any one widget; the render context is made, used and freed on
// that thread alone, and mpv's update callback only wakes it. Frames go into one of two framebuffer
// objects: the thread draws the next while the bound view paints the last finished one.
//
// Hand-over: a frame is published once the GL has finished it (a fence the render thread waits on), and
// the view is told through frameReady. The view paints the published texture under a short lock and
// leaves a fence behind, which the render thread waits on (on the GPU) before it draws into that
// framebuffer again. Neither thread calls mpv or waits on the other while holding a lock, so the UI thread
// never waits on the engine.

#include "platform/media/video_render_context.h"

#include <QSize>

#include <functional>
#include <memory>
#include <mutex>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLExtraFunctions;
class QThread;

struct mpv_handle;
struct mpv_render_context;
struct __GLsync;

namespace velmora {

class GlFrameRenderer : public VideoRenderContext
{
public:
    // Null when no GL context can be made or mpv gives no render context. On the UI thread; it waits for
    // the render thread to have set up its GL context, once per player.
    [[nodiscard]] static std::unique_ptr<GlFrameRenderer> create(mpv_handle *handle);
    ~GlFrameRenderer() override;
    GlFrameRenderer(const GlFrameRenderer &) = delete;
    GlFrameRenderer &operator=(const GlFrameRenderer &) = delete;

    // For the bound view's paintGL, with its GL context current: draws the last finished frame through
    // draw (a texture of the shared GL objects, and its size). False before the first frame.
    bool paintFrame(const std::function<void(unsigned texture, QSize size)> &draw);

private:
    using Sync = __GLsync *;
    struct Frame
    {
        std::unique_ptr<QOpenGLFramebufferObject> fbo;
        // Written by the render thread only.
        unsigned texture = 0;
        QSize size;
        // The view's last paint from this frame; guarded by m_frameMutex.
        Sync read = nullptr;
    };

    GlFrameRenderer(std::unique_ptr<QOffscreenSurface> surface, QOpenGLContext *shareContext);
    bool setUp(mpv_handle *handle);
    void tearDown();
    bool drawFrame(mpv_render_context *render, QSize size) override;
    void finishFrame(QOpenGLExtraFunctions &gl);

    std::unique_ptr<QOffscreenSurface> m_surface;
    QOpenGLContext *m_shareContext;
    // The render thread's own, from setUp to tearDown.
    std::unique_ptr<QOpenGLContext> m_context;
    mpv_render_context *m_render = nullptr;
    bool m_fences = false;
    Frame m_frames[2];

    // Which of m_frames the view paints (-1: none yet); written by the render thread under m_frameMutex.
    std::mutex m_frameMutex;
    int m_front = -1;

    std::unique_ptr<QThread> m_thread;
};

}  // namespace velmora
