#pragma once

// One mpv software render context and the thread that draws its frames into memory (the loop of
// video_render_context.h); the context is freed once the thread is joined. It belongs to the player; a
// view binds to it to be told of new frames and paints the last one drawn.

#include "platform/media/video_render_context.h"

#include <QImage>

#include <memory>
#include <mutex>
#include <thread>

class QPainter;
class QRect;

struct mpv_handle;

namespace velmora {

class SoftwareFrameRenderer : public VideoRenderContext
{
public:
    // Null when mpv gives no context.
    [[nodiscard]] static std::unique_ptr<SoftwareFrameRenderer> create(mpv_handle *handle);
    ~SoftwareFrameRenderer() override;
    SoftwareFrameRenderer(const SoftwareFrameRenderer &) = delete;
    SoftwareFrameRenderer &operator=(const SoftwareFrameRenderer &) = delete;

    // False while no frame has been drawn yet.
    bool paint(QPainter &painter, const QRect &target);

private:
    explicit SoftwareFrameRenderer(mpv_render_context *context);
    bool drawFrame(mpv_render_context *context, QSize size) override;

    mpv_render_context *m_context;
    std::mutex m_shownMutex;
    // Guarded by m_shownMutex.
    QImage m_shown;
    // The render thread's own.
    QImage m_drawing;
    std::thread m_thread;
};

}  // namespace velmora
