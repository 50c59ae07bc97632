#include "ui/router/opening_focus.h"

#include "ui/router/router.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velmora {

OpeningFocus::OpeningFocus(QWidget *page, std::function<QWidget *()> first)
    : QObject(page)
    , m_page(page)
    , m_first(std::move(first))
{
    page->installEventFilter(this);
}

bool OpeningFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Show && !m_opened) {
        m_opened = true;
        focusIfTopRoute(m_page);
        settle();
    }
    return QObject::eventFilter(watched, event);
}

void OpeningFocus::settle()
{
    if (!m_opened || m_done)
        return;
    // On the next turn: the router settles the focus of a page it shows, and the page's rows are laid out.
    QTimer::singleShot(0, this, &OpeningFocus::give);
}

void OpeningFocus::give()
{
    if (m_done || !Router::isTopRoute(m_page) || !m_page->isVisible())
        return;
    // Where the user already is stays; the page or a frame of it holding the keyboard is no place a user goes.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_page && focus->focusPolicy() != Qt::NoFocus && focus->window() == m_page->window()) {
        m_done = true;
        return;
    }
    QWidget *first = m_first();
    if (!first || !first->isVisible() || !first->isEnabled())
        return;
    m_done = true;
    first->setFocus(Qt::OtherFocusReason);
}

QWidget *firstTabStop(QWidget *within)
{
    for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain()) {
        // A scrolling frame around rows is no control of its own; a list of rows is.
        const bool frame = qobject_cast<QAbstractScrollArea *>(w) && !qobject_cast<QAbstractItemView *>(w);
        if (within->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !frame && w->isVisibleTo(within)
            && w->isEnabled())
            return w;
    }
    return nullptr;
}

}  // namespace velmora
