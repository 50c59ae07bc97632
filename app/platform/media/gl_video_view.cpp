#include "platform/media/gl_video_view.h"

#include "platform/media/media_player.h"

#include <QOpenGLContext>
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

GlVideoView::GlVideoView(QWidget *parent)
    : QOpenGLWidget(parent)
{
}

GlVideoView::~GlVideoView()
{
    // First of all: after this no update callback can reach the dying widget.
    freeRenderContext(true);
    // The QOpenGLWidget destructor destroys the GL context after this body has run; a handler on this
    // object would then run on a destroyed view.
    disconnect(m_contextGone);
}

void GlVideoView::setPlayer(MediaPlayer *player)
{
    freeRenderContext(true);
    m_player = player;
    if (player && context()) {
        makeCurrent();
        createRenderContext();
        doneCurrent();
    }
    update();
}

void GlVideoView::initializeGL()
{
    disconnect(m_contextGone);
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                            [this] { freeRenderContext(true); }, Qt::DirectConnection);
    createRenderContext();
}

void GlVideoView::paintGL()
{
    if (!m_render) {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                       static_cast<int>(height() * ratio), 0};
    int flip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_render, params);
}

void GlVideoView::onUpdate(void *context)
{
    // Called on an mpv thread: only schedule a repaint.
    QMetaObject::invokeMethod(static_cast<GlVideoView *>(context), "update", Qt::QueuedConnection);
}

void GlVideoView::createRenderContext()
{
    if (m_render || !m_player || !m_player->nativeHandle() || m_player->isReleasing())
        return;
    mpv_opengl_init_params gl{&glProcAddress, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = mpv_render_context_create(&m_render, m_player->nativeHandle(), params); rc < 0) {
        qWarning("media engine: no render context: %s", mpv_error_string(rc));
        m_render = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(m_render, &GlVideoView::onUpdate, this);
    m_player->attachRenderer();
}

void GlVideoView::freeRenderContext(bool switchOutputBack)
{
    if (!m_render)
        return;
    if (switchOutputBack && m_player)
        m_player->detachRenderer();
    const bool current = context() && context()->isValid();
    if (current)
        makeCurrent();
    mpv_render_context_free(m_render);
    m_render = nullptr;
    if (current)
        doneCurrent();
}

}  // namespace velmora
