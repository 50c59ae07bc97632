#include "platform/media/video_view.h"

#include "platform/media/media_player.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace velmora {

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

}  // namespace

VideoView::VideoView(QWidget *parent)
    : QOpenGLWidget(parent)
{
}

VideoView::~VideoView()
{
    // First of all: after this no update callback can reach the dying widget.
    freeRenderContext(true);
    // The QOpenGLWidget destructor destroys the GL context after this body has run; a handler on this
    // object would then run on a destroyed VideoView.
    disconnect(m_contextGone);
}

void VideoView::setPlayer(MediaPlayer *player)
{
    if (player == m_player)
        return;
    freeRenderContext(true);
    disconnect(m_releasing);
    m_player = player;
    if (player) {
        // The core goes right after this signal; the render context must already be gone by then.
        m_releasing = connect(player, &MediaPlayer::releasing, this, [this] { freeRenderContext(false); },
                              Qt::DirectConnection);
        if (context()) {
            makeCurrent();
            createRenderContext();
            doneCurrent();
        }
    }
    update();
}

void VideoView::initializeGL()
{
    disconnect(m_contextGone);
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                            [this] { freeRenderContext(true); }, Qt::DirectConnection);
    createRenderContext();
}

void VideoView::paintGL()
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

void VideoView::onUpdate(void *context)
{
    // Called on an mpv thread: only schedule a repaint.
    QMetaObject::invokeMethod(static_cast<VideoView *>(context), "update", Qt::QueuedConnection);
}

void VideoView::createRenderContext()
{
    if (m_render || !m_player || !m_player->nativeHandle() || m_player->isReleasing())
        return;
    mpv_opengl_init_params gl{&procAddress, nullptr};
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = mpv_render_context_create(&m_render, m_player->nativeHandle(), params); rc < 0) {
        qWarning("media engine: no render context: %s", mpv_error_string(rc));
        m_render = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(m_render, &VideoView::onUpdate, this);
    m_player->attachRenderer();
}

void VideoView::freeRenderContext(bool switchOutputBack)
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
