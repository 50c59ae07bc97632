#include "platform/media/gl_video_view.h"

#include "platform/media/gl_frame_renderer.h"
#include "platform/media/media_player.h"
#include "platform/media/player_render_context.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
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
    const QSurfaceFormat format = context()->format();
    m_canCopy = format.majorVersion() >= 3 || context()->hasExtension(QByteArrayLiteral("GL_EXT_framebuffer_blit"));
}

void GlVideoView::paintGL()
{
    QOpenGLExtraFunctions *gl = context()->extraFunctions();
    const QSize size = pixelSize();
    const bool painted = m_renderer && m_renderer->paintFrame([&](unsigned texture, QSize frameSize) {
        if (frameSize == size && copyFrame(*gl, texture, size))
            return;
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        if (!m_blitter)
            return;
        // One drawn at the old size is stretched until the next (mpv letterboxes within the frame).
        gl->glViewport(0, 0, size.width(), size.height());
        m_blitter->bind();
        m_blitter->blit(texture,
                        QOpenGLTextureBlitter::targetTransform(QRectF(QPointF(0, 0), size), QRect(QPoint(0, 0), size)),
                        QOpenGLTextureBlitter::OriginBottomLeft);
        m_blitter->release();
    });
    if (!painted) {
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
}

// A frame of the view's own size is copied, not drawn: a software GL then copies memory rather than
// running a pass of its rasteriser for every video frame.
bool GlVideoView::copyFrame(QOpenGLExtraFunctions &gl, unsigned texture, QSize size)
{
    if (!m_canCopy)
        return false;
    if (!m_readFbo)
        gl.glGenFramebuffers(1, &m_readFbo);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
        gl.glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Detached at once: a texture the renderer replaces must not live on through this framebuffer.
    gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    m_canCopy = complete;
    return complete;
}

void GlVideoView::resizeGL(int, int)
{
    if (m_renderer)
        m_renderer->setSize(this, pixelSize());
}

void GlVideoView::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    setShown(true);
}

void GlVideoView::hideEvent(QHideEvent *event)
{
    QOpenGLWidget::hideEvent(event);
    setShown(false);
}

void GlVideoView::onScreenChanged()
{
    if (m_renderer)
        m_renderer->setShown(this, onScreen());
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
    m_renderer->bind(this, frameReadyHook(), pixelSize(), onScreen());
}

void GlVideoView::unbind()
{
    // The renderer goes on without a view: frames are taken, not drawn, and the output stays as it is.
    if (GlFrameRenderer *renderer = std::exchange(m_renderer, nullptr))
        renderer->unbind(this);
}

void GlVideoView::freeBlitter()
{
    if (!m_blitter && !m_readFbo)
        return;
    makeCurrent();
    if (m_blitter)
        m_blitter->destroy();
    m_blitter.reset();
    if (m_readFbo)
        context()->extraFunctions()->glDeleteFramebuffers(1, &m_readFbo);
    m_readFbo = 0;
    doneCurrent();
}

}  // namespace velmora
