#pragma once

// What the back ends share between their render context's thread and their widget: whether the view is on
// screen (shown and not obscured), which is what its render context is told; the new frames the render
// thread reports, brought to the UI thread one at a time; and an uncover that waits for the first of them.

#include "platform/media/video_back_end.h"

#include <QTimer>

#include <atomic>

namespace velmora {

class ObscurableBackEnd : public VideoBackEnd
{
public:
    void setObscured(bool obscured) final;
    void uncover(std::function<void()> ready) final;

protected:
    ObscurableBackEnd();
    ~ObscurableBackEnd() override = default;

    // For the render context's bind: runs on the render thread after each frame drawn and has the widget
    // paint it. The widget must unbind before it goes.
    [[nodiscard]] std::function<void()> frameReadyHook();
    // From the widget's show and hide events.
    void setShown(bool shown);
    [[nodiscard]] bool onScreen() const { return m_shown && !m_obscured; }
    // Tells the bound render context, if there is one, what onScreen() now gives.
    virtual void onScreenChanged() = 0;

private:
    void frameArrived();
    void finishUncover();

    // Shown and not hidden since, by the widget's own or an ancestor's hiding or minimising.
    bool m_shown = false;
    bool m_obscured = false;
    // Set by uncover until the first frame drawn after it arrives (or the wait ends).
    std::function<void()> m_uncovered;
    QTimer m_uncoverWait;
    // A paint is posted from the render thread and not yet run.
    std::atomic<bool> m_updatePosted{false};
};

}  // namespace velmora
