#include "platform/media/software_frame_renderer.h"

#include <QPainter>

#include <mpv/client.h>
#include <mpv/render.h>

namespace velmora {

std::unique_ptr<SoftwareFrameRenderer> SoftwareFrameRenderer::create(mpv_handle *handle)
{
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context *context = nullptr;
    if (const int rc = mpv_render_context_create(&context, handle, params); rc < 0) {
        qWarning("media engine: no render context: %s", mpv_error_string(rc));
        return nullptr;
    }
    return std::unique_ptr<SoftwareFrameRenderer>(new SoftwareFrameRenderer(context));
}

SoftwareFrameRenderer::SoftwareFrameRenderer(mpv_render_context *context)
    : m_context(context)
{
    m_thread = std::thread([this] { run(); });
    mpv_render_context_set_update_callback(m_context, &SoftwareFrameRenderer::onUpdate, this);
}

SoftwareFrameRenderer::~SoftwareFrameRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    mpv_render_context_free(m_context);
}

void SoftwareFrameRenderer::bind(const void *view, std::function<void()> frameReady, QSize size, bool shown)
{
    {
        std::lock_guard sink(m_sinkMutex);
        m_frameReady = std::move(frameReady);
    }
    {
        std::lock_guard lock(m_mutex);
        m_view = view;
        m_size = size;
        m_onScreen = shown;
        // The new view has nothing drawn at its size yet.
        m_redraw = true;
    }
    m_wake.notify_one();
}

void SoftwareFrameRenderer::unbind(const void *view)
{
    {
        std::lock_guard lock(m_mutex);
        if (view != m_view)
            return;
        m_view = nullptr;
        m_onScreen = false;
    }
    std::lock_guard sink(m_sinkMutex);
    m_frameReady = nullptr;
}

void SoftwareFrameRenderer::setSize(const void *view, QSize size)
{
    {
        std::lock_guard lock(m_mutex);
        if (view != m_view || size == m_size)
            return;
        m_size = size;
        m_redraw = true;
    }
    m_wake.notify_one();
}

void SoftwareFrameRenderer::setShown(const void *view, bool shown)
{
    {
        std::lock_guard lock(m_mutex);
        if (view != m_view || shown == m_onScreen)
            return;
        m_onScreen = shown;
        // What was last taken from mpv while hidden is the frame to show.
        m_redraw = m_redraw || shown;
    }
    m_wake.notify_one();
}

bool SoftwareFrameRenderer::paint(QPainter &painter, const QRect &target)
{
    std::lock_guard lock(m_mutex);
    if (m_shown.isNull())
        return false;
    painter.drawImage(target, m_shown);
    return true;
}

void SoftwareFrameRenderer::onUpdate(void *self)
{
    // On an mpv thread, possibly under mpv's own locks: only wake the render thread.
    auto *renderer = static_cast<SoftwareFrameRenderer *>(self);
    {
        std::lock_guard lock(renderer->m_mutex);
        renderer->m_updated = true;
    }
    renderer->m_wake.notify_one();
}

void SoftwareFrameRenderer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A redraw asked for while hidden waits until the view is shown.
        m_wake.wait(lock, [this] { return m_stop || m_updated || (m_redraw && m_onScreen); });
        if (m_stop)
            return;
        m_updated = false;
        const bool shown = m_onScreen;
        const bool redraw = shown && std::exchange(m_redraw, false);
        const QSize size = m_size;
        lock.unlock();
        bool drawn = false;
        if (shown && !size.isEmpty())
            drawn = drawFrame(size, redraw);
        else
            skipFrame();
        lock.lock();
        if (drawn) {
            std::swap(m_shown, m_drawing);
            lock.unlock();
            {
                std::lock_guard sink(m_sinkMutex);
                if (m_frameReady)
                    m_frameReady();
            }
            lock.lock();
        }
    }
}

// Also serves the requests mpv queues for the render thread.
bool SoftwareFrameRenderer::drawFrame(QSize size, bool redraw)
{
    const bool newFrame = (mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!newFrame && !redraw)
        return false;
    if (m_drawing.size() != size)
        m_drawing = QImage(size, QImage::Format_RGB32);
    int pixels[2] = {size.width(), size.height()};
    // RGB32 is one 0xffRRGGBB word a pixel, so its byte order follows the machine's.
    const char *format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "bgr0" : "0rgb";
    size_t stride = size_t(m_drawing.bytesPerLine());
    // Never wait for the frame's display time here: a stop must not wait for it.
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, pixels},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_drawing.bits()},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(m_context, params) < 0)
        return false;
    m_framesDrawn.fetch_add(1, std::memory_order_relaxed);
    if (newFrame)
        newFrameTaken();
    return true;
}

// Nothing to draw on (hidden or no size): the frame counts as shown for mpv's timing, and stays the one a
// later redraw draws.
void SoftwareFrameRenderer::skipFrame()
{
    if ((mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME) == 0)
        return;
    int skip = 1;
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_context, params);
    newFrameTaken();
}

}  // namespace velmora
