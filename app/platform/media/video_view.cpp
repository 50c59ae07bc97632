#include "platform/media/video_view.h"

#include "platform/media/gl_video_view.h"
#include "platform/media/media_player.h"
#include "platform/media/software_video_view.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

VideoBackEnd *makeBackEnd(VideoOutput output, QWidget *parent)
{
    if (output == VideoOutput::gl)
        return new GlVideoView(parent);
    return new SoftwareVideoView(parent);
}

}  // namespace

VideoView::VideoView(QWidget *parent)
    : VideoView(videoOutput(), parent)
{
}

VideoView::VideoView(VideoOutput output, QWidget *parent)
    : QWidget(parent)
    , m_output(output)
    , m_backEnd(makeBackEnd(output, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_backEnd->widget());
}

VideoView::~VideoView()
{
    // Before the back end, a child, goes: its render context is freed with the output switched back.
    disconnect(m_releasing);
    m_backEnd->setPlayer(nullptr);
}

void VideoView::setPlayer(MediaPlayer *player)
{
    if (player == m_player)
        return;
    disconnect(m_releasing);
    m_player = player;
    m_backEnd->setPlayer(player);
    if (player) {
        // The core goes right after this signal; the render context must already be gone by then.
        m_releasing = connect(player, &MediaPlayer::releasing, this, [this] { m_backEnd->playerReleasing(); },
                              Qt::DirectConnection);
    }
}

bool VideoView::isRendering() const
{
    return m_backEnd->isRendering();
}

}  // namespace velmora
