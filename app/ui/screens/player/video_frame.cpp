/*
 * Keeps the video surface a centred 16:9 rectangle by setting its geometry on each resize, with no
 * layout involved.
 */
#include "ui/screens/player/video_frame.h"

#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"

#include <QResizeEvent>

namespace velmora {

QRect fitted16x9(QSize area)
{
    if (area.isEmpty())
        return {};
    // Width leads first: 1920x1200 gives 1920x1080 at y 60. An area of 1000x500 would need a
    // height of 562, so height leads and gives 888x500 at x 56.
    QSize size(area.width(), area.width() * 9 / 16);
    if (size.height() > area.height())
        size = QSize(area.height() * 16 / 9, area.height());
    return {QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

VideoFrame::VideoFrame(QWidget *parent)
    : QWidget(parent)
    , m_surface(new VideoSurface(this))
{
    setObjectName(QStringLiteral("videoFrame"));
    setAttribute(Qt::WA_StyledBackground);
}

void VideoFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_surface->setGeometry(fitted16x9(event->size()));
}

}  // namespace velmora
