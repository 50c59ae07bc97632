// The multi-view's keyboard: Escape leaves; arrows, Select, Enter and Space stay with a focused control
// while the bars show; the rest move the sound, switch layouts, budgets and slots.
#include "ui/screens/player/quad/quad_view_chrome.h"
#include "ui/screens/player/quad/quad_view_screen.h"

#include "data/player/player_control_rules.h"
#include "ui/router/router.h"

#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace velmora {

bool QuadViewScreen::keyStaysWithFocusedControl(const QKeyEvent *event) const
{
    const QWidget *focused = focusWidget();
    // All conditions are needed: with the bars hidden, or with the focus on the page itself, the
    // same keys fall through to handleKey() and move the active slot instead.
    return m_chromeVisible && isRemoteNavigationKey(event->key()) && focused && focused != this && isAncestorOf(focused);
}

void QuadViewScreen::keyPressEvent(QKeyEvent *event)
{
    // A held key acts once. Otherwise holding F would flip the layout back and forth, and holding
    // B would run through the budgets.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (Router *router = Router::of(this); router && router->canPop())
            router->pop();
        event->accept();
        return;
    }
    if (keyStaysWithFocusedControl(event)) {
        // The toolkit's focus movement among the bars' controls.
        const int key = event->key();
        // Left and Up step back through the focus chain, Right and Down step forward, whatever the
        // controls' positions on screen.
        if (key == Qt::Key_Left || key == Qt::Key_Up)
            focusNextPrevChild(false);
        else if (key == Qt::Key_Right || key == Qt::Key_Down)
            focusNextPrevChild(true);
        else
            return QWidget::keyPressEvent(event);
        event->accept();
        return;
    }
    if (handleKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool QuadViewScreen::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Left: moveActive(-1, 0); return true;
    case Qt::Key_Right: moveActive(1, 0); return true;
    case Qt::Key_Up: moveActive(0, -1); return true;
    case Qt::Key_Down: moveActive(0, 1); return true;
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    // Reached when no control in the page has kept the key, so it brings the bars back and puts
    // the focus on Back.
    case Qt::Key_Space: {
        showChrome();
        const QPointer<QToolButton> back = m_chrome->backButton();
        // The focus moves on the next turn of the event loop, after this key press is done. By
        // then the button may be gone, hidden or disabled, hence the checks.
        QTimer::singleShot(0, this, [back] {
            if (back && back->isVisible() && back->isEnabled())
                back->setFocus(Qt::TabFocusReason);
        });
        return true;
    }
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    // Relies on the digit key codes being consecutive: Key_3 - Key_1 gives slot 2.
    case Qt::Key_4: selectSlot(key - Qt::Key_1); return true;
    case Qt::Key_F: toggleFocusMode(); return true;
    case Qt::Key_R: replaceSlot(m_active); return true;
    case Qt::Key_S: savePreset(); return true;
    case Qt::Key_L: loadLayoutSheet(); return true;
    case Qt::Key_O: openActiveFullPlayer(); return true;
    // Counts down and wraps: with limits of 2 and 4 the steps are 4, 3, 2, then 4 again.
    case Qt::Key_B: setConnectionBudget(m_budget > kMinConnectionBudget ? m_budget - 1 : kMaxConnectionBudget); return true;
    default: return false;
    }
}

}  // namespace velmora
