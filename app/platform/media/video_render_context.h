#pragma once

// A player's one mpv render context. mpv allows one per core, and freeing it while the video output is
// "libmpv" tears the video down, so the player owns it from the first view that renders it until its
// release: views come and go (a hand-over between two screens, a view moved into another window) and only
// change where the frames are shown, never the video output. Made and destroyed on the UI thread; each
// back end draws on a render thread of its own.

#include <functional>

namespace velmora {

class VideoRenderContext
{
public:
    virtual ~VideoRenderContext() = default;

    // Called after each new frame taken from mpv, drawn or not, on the thread that took it. Set before the
    // video output can deliver a frame.
    void setNewFrameHook(std::function<void()> hook) { m_newFrame = std::move(hook); }

protected:
    void newFrameTaken() const
    {
        if (m_newFrame)
            m_newFrame();
    }

private:
    std::function<void()> m_newFrame;
};

}  // namespace velmora
