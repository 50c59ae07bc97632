#pragma once

// One way of drawing a player's video inside a VideoView; each is a widget that fills the view. While a
// render context exists the player's video output is "libmpv"; without one it is "null".

class QWidget;

namespace velmora {

class MediaPlayer;

class VideoBackEnd
{
public:
    virtual ~VideoBackEnd() = default;

    [[nodiscard]] virtual QWidget *widget() = 0;
    // Frees the render context of the player before (its output back to "null" first), then renders this
    // one now or as soon as it can. Null renders nothing.
    virtual void setPlayer(MediaPlayer *player) = 0;
    // The player's core goes right after this: the render context must be gone when it returns.
    virtual void playerReleasing() = 0;
    [[nodiscard]] virtual bool isRendering() const = 0;
};

}  // namespace velmora
