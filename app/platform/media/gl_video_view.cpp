#include "platform/media/gl_video_view.h"

#include "platform/media/gl_frame_renderer.h"
#include "platform/media/media_player.h"
#include "platform/media/player_render_context.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTextureBlitter>

namespace velmora {

GlVideoView::GlVideoView(QWidget *parent)
    : QOpenGLWidget(parent)
{
}

GlVideoView::~GlVideoView()
{
    unbind();
    // The QOpenGLWidget destructor destroys the GL context after this body has run; a handler on this
    // object would then run on a destroyed view.
    disconnect(m_contextGone);
    freeBlitter();
}

void GlVideoView::setPlayer(MediaPlayer *player)
{
    unbind();
    m_player = player;
    bind();
    update();
}

void GlVideoView::initializeGL()
{
    disconnect(m_contextGone);
    m_contextGone = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { freeBlitter(); },
                            Qt::DirectConnection);
    m_blitter = std::make_unique<QOpenGLTextureBlitter>();
    if (!m_blitter->create())
        m_blitter.reset();
}

void GlVideoView::paintGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    if (!m_renderer || !m_blitter)
        return;
    // The frame fills the view (mpv letterboxes it); one drawn at the old size is stretched until the next.
    const QSize size = pixelSize();
    m_renderer->paintFrame([&](unsigned texture, QSize) {
        gl->glViewport(0, 0, size.width(), size.height());
        m_blitter->bind();
        m_blitter->blit(texture,
                        QOpenGLTextureBlitter::targetTransform(QRectF(QPointF(0, 0), size), QRect(QPoint(0, 0), size)),
                        QOpenGLTextureBlitter::OriginBottomLeft);
        m_blitter->release();
    });
}

void GlVideoView::resizeGL(int, int)
{
    if (m_renderer)
        m_renderer->setSize(this, pixelSize());
}

void GlVideoView::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    m_shown = true;
    if (m_renderer)
        m_renderer->setShown(this, true);
}

void GlVideoView::hideEvent(QHideEvent *event)
{
    QOpenGLWidget::hideEvent(event);
    m_shown = false;
    if (m_renderer)
        m_renderer->setShown(this, false);
}

quint64 GlVideoView::framesDrawn() const
{
    return m_renderer ? m_renderer->framesDrawn() : 0;
}

QSize GlVideoView::pixelSize() const
{
    return size() * devicePixelRatioF();
}

void GlVideoView::bind()
{
    if (m_renderer || !m_player || !m_player->nativeHandle() || m_player->isReleasing())
        return;
    m_renderer = playerRenderContext<GlFrameRenderer>(*m_player);
    if (!m_renderer)
        return;
    // Called on the render thread, and never again once this view has unbound; one update waits at a time.
    m_renderer->bind(this, [this] {
        if (!m_updatePosted.exchange(true))
            QMetaObject::invokeMethod(this, [this] {
                m_updatePosted = false;
                update();
            }, Qt::QueuedConnection);
    }, pixelSize(), m_shown);
}

void GlVideoView::unbind()
{
    // The renderer goes on without a view: frames are taken, not drawn, and the output stays as it is.
    if (GlFrameRenderer *renderer = std::exchange(m_renderer, nullptr))
        renderer->unbind(this);
}

void GlVideoView::freeBlitter()
{
    if (!m_blitter)
        return;
    makeCurrent();
    m_blitter->destroy();
    m_blitter.reset();
    doneCurrent();
}

}  // namespace velmora
