/*
 * Wraps a column in stretches inside a scroll area that has no parent yet, so the caller has to
 * place it.
 */
#include "ui/widgets/centred_scroll.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

QScrollArea *centredScroll(QWidget *column)
{
    auto *centring = new QWidget;
    auto *page = new QVBoxLayout(centring);
    auto *row = new QHBoxLayout;
    row->addStretch();
    // The column alone has a stretch factor, so it takes width up to its maximum before the sides
    // share the rest.
    row->addWidget(column, 1);
    row->addStretch();
    page->addLayout(row);
    page->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centring);
    return scroll;
}

}  // namespace velmora
