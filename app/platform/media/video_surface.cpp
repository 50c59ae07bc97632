/*
 * Paints itself black and, where the platform can render, fills itself with one VideoView that the
 * player, the obscured state and uncover are passed on to. Without that child the player is only
 * remembered.
 */
#include "platform/media/video_surface.h"

#include "platform/media/media_player.h"
#include "platform/media/video_view.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVBoxLayout>

namespace velmora {

VideoSurface::VideoSurface(QWidget *parent)
    : QWidget(parent)
{
    // A plain child widget does not paint its Window colour by itself: the palette sets the black,
    // and the auto-fill below makes it show.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    if (!canRender())
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new VideoView(this);
    layout->addWidget(m_view);
}

bool VideoSurface::canRender()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

MediaPlayer *VideoSurface::player() const
{
    return m_player;
}

void VideoSurface::setPlayer(MediaPlayer *player)
{
    m_player = player;
    if (m_view)
        m_view->setPlayer(player);
}

void VideoSurface::setObscured(bool obscured)
{
    if (m_view)
        m_view->setObscured(obscured);
}

void VideoSurface::uncover(std::function<void()> ready)
{
    if (m_view)
        m_view->uncover(std::move(ready));
    else if (ready)
        ready();
}

}  // namespace velmora
