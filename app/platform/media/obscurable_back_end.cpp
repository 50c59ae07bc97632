#include "platform/media/obscurable_back_end.h"

#include <QWidget>

#include <chrono>

namespace velmora {

namespace {

// Past this, a view uncovered with no new frame (audio only, a stalled stream) shows what it has.
constexpr std::chrono::milliseconds kUncoverWait{250};

}  // namespace

ObscurableBackEnd::ObscurableBackEnd()
{
    m_uncoverWait.setSingleShot(true);
    m_uncoverWait.setInterval(kUncoverWait);
    QObject::connect(&m_uncoverWait, &QTimer::timeout, &m_uncoverWait, [this] { finishUncover(); });
}

std::function<void()> ObscurableBackEnd::frameReadyHook()
{
    return [this] {
        if (!m_updatePosted.exchange(true))
            QMetaObject::invokeMethod(widget(), [this] { frameArrived(); }, Qt::QueuedConnection);
    };
}

void ObscurableBackEnd::setShown(bool shown)
{
    m_shown = shown;
    onScreenChanged();
}

// Each paint composes the window again, and the render thread draws each frame while the view counts as
// on screen: under a cover both are work for nothing, and on a software rasteriser they hold up the
// window's own composition.
void ObscurableBackEnd::setObscured(bool obscured)
{
    if (obscured == m_obscured)
        return;
    m_obscured = obscured;
    if (obscured) {
        m_uncoverWait.stop();
        m_uncovered = nullptr;
    }
    onScreenChanged();
    // An uncover in wait paints with the new frame, not over the last one drawn before.
    if (!obscured && !m_uncovered)
        widget()->update();
}

// The render thread draws the newest frame as soon as the view counts as on screen again; until it is
// there, the view holds the last one drawn before the cover, which must not be seen.
void ObscurableBackEnd::uncover(std::function<void()> ready)
{
    if (!m_obscured || !isRendering() || !m_shown) {
        setObscured(false);
        if (ready)
            ready();
        return;
    }
    m_uncovered = std::move(ready);
    m_uncoverWait.start();
    setObscured(false);
}

void ObscurableBackEnd::frameArrived()
{
    m_updatePosted = false;
    if (m_obscured)
        return;
    widget()->update();
    finishUncover();
}

void ObscurableBackEnd::finishUncover()
{
    m_uncoverWait.stop();
    if (auto ready = std::exchange(m_uncovered, nullptr)) {
        widget()->update();
        ready();
    }
}

}  // namespace velmora
