#pragma once

// A player's one mpv render context. mpv allows one per core, and freeing it while the video output is
// "libmpv" tears the video down, so the player owns it from the first view that renders it until its
// release: views come and go (a hand-over between two screens, a view moved into another window) and only
// change where the frames are shown, never the video output. Made and destroyed on the UI thread; each
// back end draws on a render thread of its own, through the loop kept here.
//
// The loop: mpv's update callback only wakes the render thread; the thread alone calls the render
// functions, and neither it nor the UI thread calls mpv while holding the lock. The view bound last is the
// one whose size and visibility count. While no view is bound, or the bound one is hidden (or has no size),
// each new frame is still taken from mpv but not drawn (mpv's skipped render), so mpv's video timing and
// the audio run on as if it were shown.

#include <QSize>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

struct mpv_render_context;

namespace velmora {

class VideoRenderContext
{
public:
    virtual ~VideoRenderContext() = default;

    // Called after each new frame taken from mpv, drawn or not, on the thread that took it. Set before the
    // video output can deliver a frame.
    void setNewFrameHook(std::function<void()> hook) { m_newFrame = std::move(hook); }

    // The view that shows the frames from now on; frameReady is called on the render thread after each
    // new frame is published. Once unbind returns it is called no more.
    void bind(const void *view, std::function<void()> frameReady, QSize size, bool shown);
    // Does nothing unless view is the one bound.
    void unbind(const void *view);
    // In device pixels; the next frame is drawn at this size. Only from the bound view.
    void setSize(const void *view, QSize size);
    // Hidden, frames are taken but not drawn; shown again, the current frame is drawn at once.
    void setShown(const void *view, bool shown);
    // How many frames were drawn so far.
    [[nodiscard]] quint64 framesDrawn() const { return m_framesDrawn.load(std::memory_order_relaxed); }

protected:
    VideoRenderContext() = default;

    // mpv's update callback, with this as its data.
    static void onUpdate(void *self);
    // The render thread's work until stopFrames.
    void runFrames(mpv_render_context *context);
    // A back end's destructor calls this, then joins its render thread, before any of its own members go.
    void stopFrames();
    // On the render thread: renders the frame mpv has at size and publishes it for the view; false when
    // nothing was drawn.
    virtual bool drawFrame(mpv_render_context *context, QSize size) = 0;

private:
    void skipFrame(mpv_render_context *context);
    void newFrameTaken() const
    {
        if (m_newFrame)
            m_newFrame();
    }

    std::function<void()> m_newFrame;
    // Held while frameReady runs, so unbinding waits for a call in flight.
    std::mutex m_sinkMutex;
    std::function<void()> m_frameReady;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    bool m_stop = false;
    bool m_updated = false;
    bool m_redraw = true;
    const void *m_view = nullptr;
    bool m_onScreen = false;
    QSize m_size;
    std::atomic<quint64> m_framesDrawn{0};
};

}  // namespace velmora
