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
    // Before the back end, a child, goes: it lets go of the player's render context.
    disconnect(m_releasing);
    disconnect(m_contextGoing);
    m_backEnd->setPlayer(nullptr);
}

void VideoView::setPlayer(MediaPlayer *player)
{
    if (player == m_player)
        return;
    disconnect(m_releasing);
    disconnect(m_contextGoing);
    m_player = player;
    m_backEnd->setPlayer(player);
    if (player) {
        // The render context is freed right after either signal; the back end must have let go of it by then.
        const auto letGo = [this] { m_backEnd->playerReleasing(); };
        m_releasing = connect(player, &MediaPlayer::releasing, this, letGo, Qt::DirectConnection);
        m_contextGoing = connect(player, &MediaPlayer::renderContextGoing, this, letGo, Qt::DirectConnection);
    }
}

bool VideoView::isRendering() const
{
    return m_backEnd->isRendering();
}

void VideoView::setObscured(bool obscured)
{
    m_backEnd->setObscured(obscured);
}

void VideoView::uncover(std::function<void()> ready)
{
    m_backEnd->uncover(std::move(ready));
}

quint64 VideoView::framesDrawn() const
{
    return m_backEnd->framesDrawn();
}

}  // namespace velmora
