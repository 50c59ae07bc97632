#pragma once

// Whether the player's controls are shown, and the one-shot timer that hides them after the last input.
// Pointer movement over the page counts as input: it shows hidden controls and restarts the timer. The
// pointer hides with the controls, so it never sits over a clean picture.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QPointF>

#include <chrono>
#include <optional>


class QWidget;

namespace velmora {

class ControlsAutoHide : public QObject
{
    Q_OBJECT
public:
    ControlsAutoHide(QWidget *page, std::chrono::milliseconds delay);

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] bool isPending() const { return m_timer.isActive(); }
    void setDelay(std::chrono::milliseconds delay) { m_timer.setInterval(delay); }
    // Starts the timer again; at most one hide is pending.
    void schedule() { m_timer.start(); }
    void cancel() { m_timer.stop(); }
    void setShown(bool shown);
    // Pointer movement stops counting (a disposed page).
    void stop();

Q_SIGNALS:
    void shownChanged(bool shown);
    // The timer hid the controls.
    void timedOut();
    // Pointer movement showed hidden controls.
    void revealedByPointer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_page;
    QTimer m_timer;
    bool m_shown = true;
    bool m_stopped = false;
    std::optional<QPointF> m_lastPointer;
};

}  // namespace velmora
