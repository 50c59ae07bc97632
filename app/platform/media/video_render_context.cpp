#include "platform/media/video_render_context.h"

#include <mpv/render.h>

namespace velmora {

void VideoRenderContext::bind(const void *view, std::function<void()> frameReady, QSize size, bool shown)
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

void VideoRenderContext::unbind(const void *view)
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

void VideoRenderContext::setSize(const void *view, QSize size)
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

void VideoRenderContext::setShown(const void *view, bool shown)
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

void VideoRenderContext::onUpdate(void *self)
{
    // On an mpv thread, possibly under mpv's own locks: only wake the render thread.
    auto *context = static_cast<VideoRenderContext *>(self);
    {
        std::lock_guard lock(context->m_mutex);
        context->m_updated = true;
    }
    context->m_wake.notify_one();
}

void VideoRenderContext::stopFrames()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
}

void VideoRenderContext::runFrames(mpv_render_context *context)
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
        if (!shown || size.isEmpty()) {
            skipFrame(context);
            lock.lock();
            continue;
        }
        // Also serves the requests mpv queues for the render thread.
        const bool newFrame = (mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME) != 0;
        if ((newFrame || redraw) && drawFrame(context, size)) {
            m_framesDrawn.fetch_add(1, std::memory_order_relaxed);
            if (newFrame)
                newFrameTaken();
            std::lock_guard sink(m_sinkMutex);
            if (m_frameReady)
                m_frameReady();
        }
        lock.lock();
    }
}

// Nothing to draw on (hidden or no size): the frame counts as shown for mpv's timing, and stays the one a
// later redraw draws.
void VideoRenderContext::skipFrame(mpv_render_context *context)
{
    if ((mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME) == 0)
        return;
    int skip = 1;
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(context, params);
    newFrameTaken();
}

}  // namespace velmora
