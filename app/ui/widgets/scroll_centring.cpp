#include "ui/widgets/scroll_centring.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {

void animateTo(QScrollBar *bar, int target, int durationMs)
{
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (target == bar->value())
        return;
    // A newer centring replaces one still running, or the two would pull the bar both ways.
    for (auto *running : bar->findChildren<QPropertyAnimation *>(QStringLiteral("centring"), Qt::FindDirectChildrenOnly))
        running->stop();
    auto *scroll = new QPropertyAnimation(bar, "value", bar);
    scroll->setObjectName(QStringLiteral("centring"));
    scroll->setDuration(durationMs);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    scroll->setEndValue(target);
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

void centreInScrollAreas(QWidget *w, const QRect &rect, int durationMs)
{
    if (!w)
        return;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(w))
            continue;
        // Where the rect's centre lies on the area's content, and so where the content should stand.
        const QPoint centre = w->mapTo(area->widget(), rect.center());
        const QSize view = area->viewport()->size();
        animateTo(area->verticalScrollBar(), centre.y() - view.height() / 2, durationMs);
        animateTo(area->horizontalScrollBar(), centre.x() - view.width() / 2, durationMs);
    }
}

}  // namespace velmora
