#pragma once

// Keeps a floating widget at a corner of its parent, at its own size hint, whenever either resizes: an
// overlay that is no full-page layer, so the page's controls beside it still take the mouse.

#include <QMargins>
#include <QObject>

class QWidget;

namespace velmora {

class CornerAnchor : public QObject
{
public:
    // Owned by widget; widget must have a parent.
    CornerAnchor(QWidget *widget, Qt::Corner corner, QMargins margins);
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    Qt::Corner m_corner;
    QMargins m_margins;
};

}  // namespace velmora
