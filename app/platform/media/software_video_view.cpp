/*
 * Paints the last image the player's software renderer finished, or black while there is none.
 * Binding fetches that renderer, made on first need, and gives it a frame hook, the view's pixel
 * size and whether it is on screen; later events pass on changes. The view holds only a bare
 * pointer, which has to be dropped before the player frees the renderer.
 */
#include "platform/media/software_video_view.h"

#include "platform/media/media_player.h"
#include "platform/media/player_render_context.h"
#include "platform/media/software_frame_renderer.h"

#include <QPainter>
#include <QResizeEvent>

namespace velmora {

SoftwareVideoView::SoftwareVideoView(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted, by a frame or black: nothing needs erasing beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SoftwareVideoView::~SoftwareVideoView()
{
    // The hook given to the renderer calls into this object from the render thread, so it is
    // withdrawn while the widget still exists.
    unbind();
}

void SoftwareVideoView::setPlayer(MediaPlayer *player)
{
    unbind();
    m_player = player;
    bind();
    // Needed even when nothing was bound: the old player's picture gives way to black.
    update();
}

void SoftwareVideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_renderer || !m_renderer->paint(painter, rect()))
        painter.fillRect(rect(), Qt::black);
}

void SoftwareVideoView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setShown(true);
}

void SoftwareVideoView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setShown(false);
}

void SoftwareVideoView::onScreenChanged()
{
    if (m_renderer)
        m_renderer->setShown(this, onScreen());
}

quint64 SoftwareVideoView::framesDrawn() const
{
    return m_renderer ? m_renderer->framesDrawn() : 0;
}

void SoftwareVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_renderer)
        m_renderer->setSize(this, pixelSize());
}

QSize SoftwareVideoView::pixelSize() const
{
    // In device pixels: 640x360 at a ratio of 1.5 gives 960x540.
    return size() * devicePixelRatioF();
}

void SoftwareVideoView::bind()
{
    if (m_renderer || !m_player || !m_player->nativeHandle() || m_player->isReleasing())
        return;
    m_renderer = playerRenderContext<SoftwareFrameRenderer>(*m_player);
    if (!m_renderer)
        return;
    m_renderer->bind(this, frameReadyHook(), pixelSize(), onScreen());
}

// The pointer is cleared first, so a second call does nothing, as when the destructor follows the
// player's release.
void SoftwareVideoView::unbind()
{
    // The renderer goes on without a view: frames are taken, not drawn, and the output stays as it is.
    if (SoftwareFrameRenderer *renderer = std::exchange(m_renderer, nullptr))
        renderer->unbind(this);
}

}  // namespace velmora
