#pragma once

// Shows a MediaPlayer's video. It hosts one back end, by the process's video output: mpv's GL render API
// in a QOpenGLWidget under a hardware GL, mpv's software renderer on a thread of its own otherwise (see
// video_output.h). Either way the render context is the player's, made when the first view renders it and
// kept until the player's release (video_render_context.h): a view that goes, or a player that moves from
// one view to another, leaves the video output alone.
//
// On the offscreen platform only the software back end can exist (any QOpenGLWidget crashes there), and
// it is what the process's choice takes there; screens use VideoSurface, which shows no video at all there.

#include "platform/media/video_output.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

class MediaPlayer;
class VideoBackEnd;

class VideoView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);
    // With a given back end, whatever the process chose (the tests and benchmarks compare both).
    explicit VideoView(VideoOutput output, QWidget *parent = nullptr);
    ~VideoView() override;

    void setPlayer(MediaPlayer *player);
    [[nodiscard]] MediaPlayer *player() const { return m_player; }
    [[nodiscard]] bool isRendering() const;
    [[nodiscard]] quint64 framesDrawn() const;
    [[nodiscard]] VideoOutput output() const { return m_output; }
    // See VideoBackEnd::setObscured.
    void setObscured(bool obscured);
    // See VideoBackEnd::uncover.
    void uncover(std::function<void()> ready);

private:
    VideoOutput m_output;
    VideoBackEnd *m_backEnd;
    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_releasing;
    QMetaObject::Connection m_contextGoing;
};

}  // namespace velmora
