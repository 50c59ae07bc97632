/*
 * Pins a widget to a corner by filtering events of the widget and its parent. Either kind of
 * change leads to place, which sizes the widget first and then derives its position from that
 * size.
 */
#include "ui/screens/player/corner_anchor.h"

#include <QEvent>
#include <QWidget>

namespace velmora {

CornerAnchor::CornerAnchor(QWidget *widget, Qt::Corner corner, QMargins margins)
    : QObject(widget)
    , m_widget(widget)
    , m_corner(corner)
    , m_margins(margins)
{
    widget->parentWidget()->installEventFilter(this);
    widget->installEventFilter(this);
    place();
}

void CornerAnchor::place()
{
    const QWidget *parent = m_widget->parentWidget();
    // The hint is raised to the minimum hint in each dimension.
    const QSize size = m_widget->sizeHint().expandedTo(m_widget->minimumSizeHint());
    m_widget->resize(size);
    const bool right = m_corner == Qt::TopRightCorner || m_corner == Qt::BottomRightCorner;
    const bool bottom = m_corner == Qt::BottomLeftCorner || m_corner == Qt::BottomRightCorner;
    // In a parent 800 wide, a widget 200 wide with a right margin of 16 lands at x = 584.
    const int x = right ? parent->width() - size.width() - m_margins.right() : m_margins.left();
    const int y = bottom ? parent->height() - size.height() - m_margins.bottom() : m_margins.top();
    m_widget->move(x, y);
}

bool CornerAnchor::eventFilter(QObject *watched, QEvent *event)
{
    const bool parentResized = watched == m_widget->parentWidget() && event->type() == QEvent::Resize;
    const bool contentChanged = watched == m_widget
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show);
    if (parentResized || contentChanged)
        place();
    // The events are only observed, so both widgets still handle them.
    return false;
}

}  // namespace velmora
