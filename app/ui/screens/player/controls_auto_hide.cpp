#include "ui/screens/player/controls_auto_hide.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velmora {

ControlsAutoHide::ControlsAutoHide(QWidget *page, std::chrono::milliseconds delay)
    : QObject(page)
    , m_page(page)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_stopped || !m_page || !m_page->isVisible())
            return;
        setShown(false);
        Q_EMIT timedOut();
    });
    // Moves go to the child under the pointer (the video, a bar): the application sees them all.
    qApp->installEventFilter(this);
}

void ControlsAutoHide::setShown(bool shown)
{
    if (m_page) {
        if (shown)
            m_page->unsetCursor();
        else
            m_page->setCursor(Qt::BlankCursor);
    }
    if (std::exchange(m_shown, shown) != shown)
        Q_EMIT shownChanged(shown);
}

void ControlsAutoHide::stop()
{
    m_stopped = true;
    m_timer.stop();
    qApp->removeEventFilter(this);
}

bool ControlsAutoHide::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseMove || m_stopped || !m_page || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != m_page && !m_page->isAncestorOf(widget))
        return false;
    // Qt sends a move of its own when the widget under a still pointer changes (the bars hiding): only a
    // pointer that went somewhere counts.
    const QPointF at = static_cast<QMouseEvent *>(event)->globalPosition();
    if (m_lastPointer && *m_lastPointer == at)
        return false;
    m_lastPointer = at;

    const bool wasHidden = !m_shown;
    setShown(true);
    schedule();
    if (wasHidden)
        Q_EMIT revealedByPointer();
    return false;
}

}  // namespace velmora
