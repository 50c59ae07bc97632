#include "ui/widgets/spatial_focus.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <limits>

namespace velmora {

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool horizontal(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right;
}

bool keepsArrow(const QWidget *w, int key)
{
    // A single row of tiles (a rail) has no use for Up and Down: they lead to the rows around it.
    if (const auto *list = qobject_cast<const QListView *>(w); list && !list->isWrapping()
        && list->flow() == QListView::LeftToRight)
        return horizontal(key);
    if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w))
        return true;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return horizontal(key);
    if (const auto *slider = qobject_cast<const QAbstractSlider *>(w))
        return horizontal(key) == (slider->orientation() == Qt::Horizontal);
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->view() && combo->view()->isVisible();
    return false;
}

bool canTakeFocus(const QWidget *w, const QWidget *scope)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy()
        && scope->isAncestorOf(w);
}

// Distance between two ranges on one axis; zero when they overlap.
int gap(int aFrom, int aTo, int bFrom, int bTo)
{
    if (bTo < aFrom)
        return aFrom - bTo;
    if (bFrom > aTo)
        return bFrom - aTo;
    return 0;
}

}  // namespace

QWidget *spatialNeighbour(const QWidget *scope, const QWidget *from, int key)
{
    if (!scope || !from || !isArrow(key))
        return nullptr;
    QRect origin(from->mapTo(scope, QPoint(0, 0)), from->size());
    // From a list, the focused item is where the eye is, not the whole list.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(from); view && view->currentIndex().isValid()) {
        const QRect item = view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
        if (!item.isEmpty())
            origin = QRect(view->viewport()->mapTo(scope, item.topLeft()), item.size());
    }
    QWidget *best = nullptr;
    qint64 bestScore = std::numeric_limits<qint64>::max();
    const QList<QWidget *> candidates = scope->findChildren<QWidget *>();
    for (QWidget *candidate : candidates) {
        if (candidate == from || !canTakeFocus(candidate, scope))
            continue;
        const QRect r(candidate->mapTo(scope, QPoint(0, 0)), candidate->size());
        // How far the candidate lies in the pressed direction (centre to centre), and how far off the axis.
        int along = 0, across = 0;
        switch (key) {
        case Qt::Key_Left: along = origin.center().x() - r.center().x(); break;
        case Qt::Key_Right: along = r.center().x() - origin.center().x(); break;
        case Qt::Key_Up: along = origin.center().y() - r.center().y(); break;
        default: along = r.center().y() - origin.center().y(); break;
        }
        if (along <= 0)
            continue;
        if (horizontal(key)) {
            across = gap(origin.top(), origin.bottom(), r.top(), r.bottom());
            // A widget overlapping on the pressed axis is not beside the origin but above or below it.
            if (key == Qt::Key_Right ? r.left() < origin.center().x() : r.right() > origin.center().x())
                continue;
        } else {
            across = gap(origin.left(), origin.right(), r.left(), r.right());
            if (key == Qt::Key_Down ? r.top() < origin.center().y() : r.bottom() > origin.center().y())
                continue;
        }
        // Off-axis distance weighs more, so the neighbour in the same row or column wins.
        const qint64 score = qint64(along) + 3 * qint64(across);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

SpatialFocus::SpatialFocus(QWidget *scope)
    : QObject(scope)
    , m_scope(scope)
{
    // Arrow keys must be seen before the focused widget: buttons would otherwise walk the tab chain.
    qApp->installEventFilter(this);
}

SpatialFocus::~SpatialFocus()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool SpatialFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_scope || !m_scope->isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isArrow(key->key()) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || watched != focus || !m_scope->isAncestorOf(focus) || keepsArrow(focus, key->key()))
        return false;
    QWidget *next = spatialNeighbour(m_scope, focus, key->key());
    if (!next)
        return m_stopsAtEdges;
    next->setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace velmora
