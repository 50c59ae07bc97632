#pragma once

// One mpv software render context and the thread that draws its frames into memory. mpv's update callback
// only wakes that thread; the thread alone calls the render functions until it is joined, then the
// context is freed. Neither the thread nor the UI thread calls mpv while holding the lock.
// It belongs to the player (see video_render_context.h); a view binds to it to be told of new frames, and
// the view bound last is the one whose size and visibility count. While no view is bound, or the bound one
// is hidden (or has no size), each new frame is still taken from mpv, but not drawn (mpv's skipped
// render), so mpv's video timing and the audio run on as if it were shown.

#include "platform/media/video_render_context.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QPainter;
class QRect;

struct mpv_handle;
struct mpv_render_context;

namespace velmora {

class SoftwareFrameRenderer : public VideoRenderContext
{
public:
    // Null when mpv gives no context.
    [[nodiscard]] static std::unique_ptr<SoftwareFrameRenderer> create(mpv_handle *handle);
    ~SoftwareFrameRenderer() override;
    SoftwareFrameRenderer(const SoftwareFrameRenderer &) = delete;
    SoftwareFrameRenderer &operator=(const SoftwareFrameRenderer &) = delete;

    // The view that shows the frames from now on; frameReady is called on the render thread after each
    // new frame. Once unbind returns it is called no more.
    void bind(const void *view, std::function<void()> frameReady, QSize size, bool shown);
    // Does nothing unless view is the one bound.
    void unbind(const void *view);
    // In device pixels; the next frame is drawn at this size. Only from the bound view.
    void setSize(const void *view, QSize size);
    // Hidden, frames are taken but not drawn; shown again, the current frame is drawn at once.
    void setShown(const void *view, bool shown);
    // False while no frame has been drawn yet.
    bool paint(QPainter &painter, const QRect &target);
    // How many frames were drawn into memory so far.
    [[nodiscard]] quint64 framesDrawn() const { return m_framesDrawn.load(std::memory_order_relaxed); }

private:
    explicit SoftwareFrameRenderer(mpv_render_context *context);
    static void onUpdate(void *self);
    void run();
    bool drawFrame(QSize size, bool redraw);
    void skipFrame();

    mpv_render_context *m_context;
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
    QImage m_shown;
    // The render thread's own.
    QImage m_drawing;
    std::atomic<quint64> m_framesDrawn{0};
    std::thread m_thread;
};

}  // namespace velmora
