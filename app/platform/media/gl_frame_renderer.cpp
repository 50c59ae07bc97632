#include "platform/media/gl_frame_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace velmora {

namespace {

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

}  // namespace

std::unique_ptr<GlFrameRenderer> GlFrameRenderer::create(mpv_handle *handle)
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared) {
        qWarning("media engine: no shared GL context (Qt::AA_ShareOpenGLContexts unset): no GL video");
        return nullptr;
    }
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(shared->format());
    surface->create();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(shared->format());
    context->setShareContext(shared);
    if (!surface->isValid() || !context->create() || !context->makeCurrent(surface.get())) {
        qWarning("media engine: no GL context for the video");
        return nullptr;
    }
    std::unique_ptr<GlFrameRenderer> renderer(new GlFrameRenderer(std::move(surface), std::move(context)));
    mpv_opengl_init_params gl{&glProcAddress, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    const int rc = mpv_render_context_create(&renderer->m_render, handle, params);
    renderer->m_context->doneCurrent();
    if (rc < 0) {
        qWarning("media engine: no render context: %s", mpv_error_string(rc));
        renderer->m_render = nullptr;
        return nullptr;
    }
    mpv_render_context_set_update_callback(renderer->m_render, &GlFrameRenderer::onUpdate, renderer.get());
    return renderer;
}

GlFrameRenderer::GlFrameRenderer(std::unique_ptr<QOffscreenSurface> surface, std::unique_ptr<QOpenGLContext> context)
    : m_surface(std::move(surface))
    , m_context(std::move(context))
{
}

GlFrameRenderer::~GlFrameRenderer()
{
    // A render posted before is dropped with this object; after the free no update callback comes.
    const bool current = m_context->makeCurrent(m_surface.get());
    if (m_render)
        mpv_render_context_free(m_render);
    m_frame.reset();
    if (current)
        m_context->doneCurrent();
}

void GlFrameRenderer::bind(const void *view, std::function<void()> frameReady, QSize size, bool shown)
{
    m_view = view;
    m_frameReady = std::move(frameReady);
    m_size = size;
    m_onScreen = shown;
    m_redraw = true;
    postRender();
}

void GlFrameRenderer::unbind(const void *view)
{
    if (view != m_view)
        return;
    m_view = nullptr;
    m_frameReady = nullptr;
    m_onScreen = false;
}

void GlFrameRenderer::setSize(const void *view, QSize size)
{
    if (view != m_view || size == m_size)
        return;
    m_size = size;
    m_redraw = true;
    postRender();
}

void GlFrameRenderer::setShown(const void *view, bool shown)
{
    if (view != m_view || shown == m_onScreen)
        return;
    m_onScreen = shown;
    // What was last taken from mpv while hidden is the frame to show.
    m_redraw = m_redraw || shown;
    postRender();
}

unsigned GlFrameRenderer::texture() const
{
    return m_frame ? m_frame->texture() : 0;
}

QSize GlFrameRenderer::frameSize() const
{
    return m_frame ? m_frame->size() : QSize();
}

void GlFrameRenderer::onUpdate(void *self)
{
    // On an mpv thread, possibly under mpv's own locks: only post the render.
    static_cast<GlFrameRenderer *>(self)->postRender();
}

void GlFrameRenderer::postRender()
{
    if (!m_renderPosted.exchange(true))
        QMetaObject::invokeMethod(this, &GlFrameRenderer::render, Qt::QueuedConnection);
}

// Also serves the requests mpv queues for the render thread, which is this one.
void GlFrameRenderer::render()
{
    m_renderPosted = false;
    if (!m_render || !m_context->makeCurrent(m_surface.get()))
        return;
    const bool newFrame = (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    const bool draw = m_view && m_onScreen && !m_size.isEmpty() && (newFrame || m_redraw);
    // Never wait for the frame's display time: the UI thread must not wait on the engine.
    int block = 0;
    if (draw) {
        m_redraw = false;
        if (!m_frame || m_frame->size() != m_size)
            m_frame = std::make_unique<QOpenGLFramebufferObject>(m_size);
        mpv_opengl_fbo fbo{static_cast<int>(m_frame->handle()), m_size.width(), m_size.height(), 0};
        int flip = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_render, params);
        // The view draws the texture from its own context.
        m_context->functions()->glFlush();
        ++m_framesDrawn;
        if (newFrame)
            newFrameTaken();
    } else if (newFrame) {
        int skip = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_render, params);
        newFrameTaken();
    }
    m_context->doneCurrent();
    if (draw && m_frameReady)
        m_frameReady();
}

}  // namespace velmora
