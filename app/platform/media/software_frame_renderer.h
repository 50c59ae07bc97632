#pragma once

// One mpv software render context and the thread that draws its frames into memory. mpv's update callback
// only wakes that thread; the thread alone calls the render functions until it is joined, then the
// context is freed. Neither the thread nor the UI thread calls mpv while holding the lock.
// While the view is hidden (or has no size) each new frame is still taken from mpv, but not drawn (mpv's
// skipped render), so mpv's video timing and the audio run on as if it were shown.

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

class SoftwareFrameRenderer
{
public:
    // frameReady is called on the render thread after each new frame; null when mpv gives no context.
    [[nodiscard]] static std::unique_ptr<SoftwareFrameRenderer> create(mpv_handle *handle, QSize size, bool shown,
                                                                       std::function<void()> frameReady);
    ~SoftwareFrameRenderer();
    SoftwareFrameRenderer(const SoftwareFrameRenderer &) = delete;
    SoftwareFrameRenderer &operator=(const SoftwareFrameRenderer &) = delete;

    // In device pixels; the next frame is drawn at this size.
    void setSize(QSize size);
    // Hidden, frames are taken but not drawn; shown again, the current frame is drawn at once.
    void setShown(bool shown);
    // False while no frame has been drawn yet.
    bool paint(QPainter &painter, const QRect &target);
    // How many frames were drawn into memory so far.
    [[nodiscard]] quint64 framesDrawn() const { return m_framesDrawn.load(std::memory_order_relaxed); }

private:
    SoftwareFrameRenderer(mpv_render_context *context, QSize size, bool shown, std::function<void()> frameReady);
    static void onUpdate(void *self);
    void run();
    bool drawFrame(QSize size, bool redraw);
    void skipFrame();

    mpv_render_context *m_context;
    std::function<void()> m_frameReady;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    bool m_stop = false;
    bool m_updated = false;
    bool m_redraw = true;
    bool m_onScreen;
    QSize m_size;
    QImage m_shown;
    // The render thread's own.
    QImage m_drawing;
    std::atomic<quint64> m_framesDrawn{0};
    std::thread m_thread;
};

}  // namespace velmora
