/*
 * Draws mpv's frames into memory on a thread of its own and keeps the finished image for the UI
 * thread to paint. The render thread fills its image without a lock and swaps it with the shown
 * one under a mutex, so a paint never sees a half-drawn frame.
 */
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
    m_thread = std::thread([this] { runFrames(m_context); });
    // The pointer travels as void * and must be turned back into the type it was made from, hence
    // the conversion to the base class first.
    mpv_render_context_set_update_callback(m_context, &VideoRenderContext::onUpdate,
                                           static_cast<VideoRenderContext *>(this));
}

SoftwareFrameRenderer::~SoftwareFrameRenderer()
{
    // The order matters: the join would not return while the loop still runs, and the thread may
    // use the context until it has ended.
    stopFrames();
    m_thread.join();
    mpv_render_context_free(m_context);
}

bool SoftwareFrameRenderer::paint(QPainter &painter, const QRect &target)
{
    // Held through the drawing, so that drawFrame cannot swap the image away under the painter.
    std::lock_guard lock(m_shownMutex);
    if (m_shown.isNull())
        return false;
    painter.drawImage(target, m_shown);
    return true;
}

bool SoftwareFrameRenderer::drawFrame(mpv_render_context *context, QSize size)
{
    // After a swap this is the image shown before, so a resize reallocates the two images one
    // after the other, each on its own turn; at a steady size both are reused.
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
    // A failed render skips the swap, and the last good frame stays up.
    if (mpv_render_context_render(context, params) < 0)
        return false;
    std::lock_guard lock(m_shownMutex);
    std::swap(m_shown, m_drawing);
    return true;
}

}  // namespace velmora
