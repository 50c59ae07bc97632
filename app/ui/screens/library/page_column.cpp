/*
 * Creates the bare column and the vertical scroll area that a page fills with its content; the Qt
 * parent passed in owns each.
 */
#include "ui/screens/library/page_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QScrollArea *pageScrollArea(const QString &objectName, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Without this the content would keep its own width, and with no horizontal bar the overflow
    // would be cut off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

}  // namespace velmora
