#include "platform/media/software_video_view.h"

#include "platform/media/media_player.h"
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
    freeRenderer(true);
}

void SoftwareVideoView::setPlayer(MediaPlayer *player)
{
    freeRenderer(true);
    m_player = player;
    createRenderer();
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
    m_shown = true;
    if (m_renderer)
        m_renderer->setShown(true);
}

void SoftwareVideoView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_shown = false;
    if (m_renderer)
        m_renderer->setShown(false);
}

quint64 SoftwareVideoView::framesDrawn() const
{
    return m_renderer ? m_renderer->framesDrawn() : 0;
}

void SoftwareVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_renderer)
        m_renderer->setSize(pixelSize());
}

QSize SoftwareVideoView::pixelSize() const
{
    return size() * devicePixelRatioF();
}

void SoftwareVideoView::createRenderer()
{
    if (m_renderer || !m_player || !m_player->nativeHandle() || m_player->isReleasing())
        return;
    // Called on the render thread, which is joined before this view dies.
    m_renderer = SoftwareFrameRenderer::create(m_player->nativeHandle(), pixelSize(), m_shown, [this] {
        QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
    });
    if (m_renderer)
        m_player->attachRenderer();
}

void SoftwareVideoView::freeRenderer(bool switchOutputBack)
{
    if (!m_renderer)
        return;
    // The output switches back while the render thread still takes frames, so mpv never waits for it.
    if (switchOutputBack && m_player)
        m_player->detachRenderer();
    m_renderer.reset();
}

}  // namespace velmora
