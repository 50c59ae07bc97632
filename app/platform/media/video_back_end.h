#pragma once

// One way of drawing a player's video inside a VideoView; each is a widget that fills the view and shows
// the frames of the player's own render context (video_render_context.h), made by the first view that
// needs one.

#include <QtGlobal>

#include <functional>

class QWidget;

namespace velmora {

class MediaPlayer;

class VideoBackEnd
{
public:
    virtual ~VideoBackEnd() = default;

    [[nodiscard]] virtual QWidget *widget() = 0;
    // Lets go of the player before, then shows this one's frames now or as soon as it can. Null shows
    // nothing.
    virtual void setPlayer(MediaPlayer *player) = 0;
    // The player's render context is freed right after this: nothing may touch it once this returns.
    virtual void playerReleasing() = 0;
    [[nodiscard]] virtual bool isRendering() const = 0;
    // Something opaque stands over the whole view: the back end stops drawing frames and having the window
    // composed for each (frames are taken, as while hidden), and draws and shows the newest frame once
    // uncovered.
    virtual void setObscured(bool obscured) = 0;
    // Ends setObscured(true) and calls ready once the newest frame is there to show, so that what covered the
    // view goes with the new picture in one composition, never over the last one drawn before. At once where
    // nothing waits; after a short time-out when no frame comes (a stream without video).
    virtual void uncover(std::function<void()> ready) = 0;
    // Frames drawn by the player's render context so far (0 while not rendering); frames taken from mpv
    // but not drawn, while the view is off screen, do not count.
    [[nodiscard]] virtual quint64 framesDrawn() const = 0;
};

}  // namespace velmora
