#include "platform/media/gl_frame_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QThread>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <future>

namespace velmora {

namespace {

// How long the render thread waits for the GL to finish a frame before it hands it over all the same.
constexpr GLuint64 kFrameWaitNs = 500'000'000;

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

bool hasFences(const QOpenGLContext &context)
{
    const QSurfaceFormat format = context.format();
    if (context.isOpenGLES())
        return format.majorVersion() >= 3;
    return format.version() >= qMakePair(3, 2) || context.hasExtension(QByteArrayLiteral("GL_ARB_sync"));
}

}  // namespace

std::unique_ptr<GlFrameRenderer> GlFrameRenderer::create(mpv_handle *handle)
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared) {
        qWarning("media engine: no shared GL context (Qt::AA_ShareOpenGLContexts unset): no GL video");
        return nullptr;
    }
    // An offscreen surface is made and destroyed on the UI thread; other threads may draw on it.
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(shared->format());
    surface->create();
    if (!surface->isValid()) {
        qWarning("media engine: no offscreen surface for the video");
        return nullptr;
    }
    std::unique_ptr<GlFrameRenderer> renderer(new GlFrameRenderer(std::move(surface), shared));
    std::promise<bool> setUp;
    std::future<bool> ready = setUp.get_future();
    GlFrameRenderer *self = renderer.get();
    renderer->m_thread.reset(QThread::create([self, handle, setUp = std::move(setUp)]() mutable {
        const bool ok = self->setUp(handle);
        setUp.set_value(ok);
        if (ok)
            self->runFrames(self->m_render);
        self->tearDown();
    }));
    renderer->m_thread->setObjectName(QStringLiteral("velmora-gl-video"));
    renderer->m_thread->start();
    if (!ready.get())
        return nullptr;
    return renderer;
}

GlFrameRenderer::GlFrameRenderer(std::unique_ptr<QOffscreenSurface> surface, QOpenGLContext *shareContext)
    : m_surface(std::move(surface))
    , m_shareContext(shareContext)
{
}

GlFrameRenderer::~GlFrameRenderer()
{
    stopFrames();
    // The render thread frees the render context before it ends: no update callback comes after this.
    if (m_thread)
        m_thread->wait();
    m_thread.reset();
    m_surface.reset();
}

// On the render thread.
bool GlFrameRenderer::setUp(mpv_handle *handle)
{
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(m_shareContext->format());
    m_context->setShareContext(m_shareContext);
    // Current on this thread for the thread's whole life: every mpv_render_* call needs it.
    if (!m_context->create() || !m_context->makeCurrent(m_surface.get())) {
        qWarning("media engine: no GL context for the video");
        return false;
    }
    m_fences = hasFences(*m_context);
    mpv_opengl_init_params gl{&glProcAddress, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = mpv_render_context_create(&m_render, handle, params); rc < 0) {
        qWarning("media engine: no render context: %s", mpv_error_string(rc));
        m_render = nullptr;
        return false;
    }
    // It calls onUpdate at once, which takes m_mutex: not held here.
    mpv_render_context_set_update_callback(m_render, &VideoRenderContext::onUpdate,
                                           static_cast<VideoRenderContext *>(this));
    return true;
}

void GlFrameRenderer::tearDown()
{
    if (m_render)
        mpv_render_context_free(std::exchange(m_render, nullptr));
    if (m_context && QOpenGLContext::currentContext() == m_context.get()) {
        QOpenGLExtraFunctions &gl = *m_context->extraFunctions();
        for (Frame &frame : m_frames) {
            // The view's last paint from it is done before its framebuffer goes.
            if (Sync read = std::exchange(frame.read, nullptr)) {
                gl.glClientWaitSync(read, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
                gl.glDeleteSync(read);
            }
            frame.fbo.reset();
        }
        m_context->doneCurrent();
    }
    m_context.reset();
}

bool GlFrameRenderer::paintFrame(const std::function<void(unsigned texture, QSize size)> &draw)
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    if (!current)
        return false;
    // Held while the paint is queued (not run): the render thread then takes the other framebuffer.
    std::lock_guard lock(m_frameMutex);
    if (m_front < 0)
        return false;
    Frame &frame = m_frames[m_front];
    draw(frame.texture, frame.size);
    QOpenGLExtraFunctions &gl = *current->extraFunctions();
    if (!m_fences) {
        gl.glFinish();
        return true;
    }
    // Flushed, or the render thread's wait on it might never end.
    Sync read = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.glFlush();
    if (Sync older = std::exchange(frame.read, read))
        gl.glDeleteSync(older);
    return true;
}

bool GlFrameRenderer::drawFrame(mpv_render_context *render, QSize size)
{
    QOpenGLExtraFunctions &gl = *m_context->extraFunctions();
    // Only this thread moves m_front, so the other framebuffer is not the view's.
    const int index = m_front == 0 ? 1 : 0;
    Frame &frame = m_frames[index];
    Sync read = nullptr;
    {
        std::lock_guard lock(m_frameMutex);
        read = std::exchange(frame.read, nullptr);
    }
    if (read) {
        // On the GPU: the view's paint from this framebuffer comes before the frame drawn over it.
        gl.glWaitSync(read, 0, GL_TIMEOUT_IGNORED);
        gl.glDeleteSync(read);
    }
    if (!frame.fbo || frame.size != size) {
        frame.fbo = std::make_unique<QOpenGLFramebufferObject>(size);
        frame.texture = frame.fbo->texture();
        frame.size = size;
    }
    mpv_opengl_fbo fbo{static_cast<int>(frame.fbo->handle()), size.width(), size.height(), 0};
    int flip = 1;
    // Never wait for the frame's display time: a stop or an unbind must not wait for it.
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(render, params) < 0)
        return false;
    finishFrame(gl);
    std::lock_guard lock(m_frameMutex);
    m_front = index;
    return true;
}

void GlFrameRenderer::finishFrame(QOpenGLExtraFunctions &gl)
{
    if (!m_fences) {
        gl.glFinish();
        return;
    }
    Sync done = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl.glClientWaitSync(done, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
    gl.glDeleteSync(done);
}

}  // namespace velmora
