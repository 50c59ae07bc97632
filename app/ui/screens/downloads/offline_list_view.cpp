/*
 * Turns pointer and key input on painted row buttons into one signal, and drives the repaints of
 * bars without a total. The buttons are not widgets: hitAt() works out from the row's rectangle
 * which one lies under a point, and hover, click and tooltip rely on it. Mouse and keyboard both
 * end in press(), which emits actionTriggered. Hovered, pressed and focused buttons are stored as
 * plain indexes, so a model reset has to clear or recompute them. The frame timer runs only while
 * the view is visible and a row has such a bar.
 */
#include "ui/screens/downloads/offline_list_view.h"

#include "ui/screens/downloads/offline_row_delegate.h"
#include "ui/theme/offline_tokens.h"
#include "ui/theme/theme_tokens.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace velmora {

OfflineListView::OfflineListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    setItemDelegate(new OfflineRowDelegate(this));
    m_frames.setInterval(tokens::movingBarFrameMs);
    connect(&m_frames, &QTimer::timeout, this, [this] { viewport()->update(); });
    m_clock.start();
}

void OfflineListView::setOfflineModel(OfflineListModel *model)
{
    m_model = model;
    setModel(model);
    // The model announces changes either as a reset or as changed rows, and both can bring or end
    // a moving bar.
    connect(model, &QAbstractItemModel::modelReset, this, &OfflineListView::updateMoving);
    connect(model, &QAbstractItemModel::dataChanged, this, &OfflineListView::updateMoving);
    // After a reset the stored row numbers may stand for other entries. Clearing m_pressed also
    // means a click begun before the reset presses nothing on release.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_hovered = {};
        m_pressed = {};
        m_focusedAction = firstSafeAction(currentIndex().row());
    });
    updateMoving();
}

// Actions of remove then play give 1; remove alone, or a row that doesn't exist, gives -1.
int OfflineListView::firstSafeAction(int row) const
{
    const OfflineRow *found = m_model ? m_model->rowAt(row) : nullptr;
    if (!found)
        return -1;
    for (qsizetype i = 0; i < found->actions.size(); ++i)
        if (found->actions[i] != OfflineAction::remove)
            return int(i);
    return -1;
}

qsizetype OfflineListView::actionCount(int row) const
{
    const OfflineRow *found = m_model ? m_model->rowAt(row) : nullptr;
    return found ? found->actions.size() : 0;
}

OfflineListView::Hit OfflineListView::hitAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    const QRect row = visualRect(index);
    const qsizetype count = actionCount(index.row());
    for (qsizetype i = 0; i < count; ++i)
        if (offlineActionRect(row, count, i).contains(point))
            return {index.row(), int(i)};
    return {};
}

// The remainder keeps the result below 1: with a sweep of 1000 ms, 2250 ms on the clock gives
// 0.25.
double OfflineListView::movingPhase() const
{
    return double(m_clock.elapsed() % tokens::movingBarMs) / tokens::movingBarMs;
}

void OfflineListView::press(int row, int action)
{
    const OfflineRow *found = m_model ? m_model->rowAt(row) : nullptr;
    if (!found || action < 0 || action >= found->actions.size())
        return;
    // Copied: the handler may change the list under the row.
    const QString id = found->id;
    const OfflineAction what = found->actions[action];
    Q_EMIT actionTriggered(id, what);
}

void OfflineListView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    const qsizetype count = actionCount(row);
    // Auto-repeat goes to the base class, so a held arrow still walks the list while a held Enter
    // presses a button just once.
    if (row < 0 || count == 0 || event->isAutoRepeat()) {
        QListView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With no button focused, Right starts before the first and Left after the last: of 3
        // buttons, Right gives -1 + 1 = 0 and Left 3 - 1 = 2. The clamp stops at the ends instead
        // of wrapping.
        const int from = m_focusedAction < 0 ? (step > 0 ? -1 : int(count)) : m_focusedAction;
        m_focusedAction = int(std::clamp<qsizetype>(from + step, 0, count - 1));
        viewport()->update(visualRect(currentIndex()));
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A changed row can have fewer buttons than when the focus was set, so the index is cut to
        // the last one: focus 2 with 2 buttons left presses 1.
        if (m_focusedAction >= 0)
            press(row, int(std::min<qsizetype>(m_focusedAction, count - 1)));
        return;
    // Works whichever button has the focus. rowAt() can't be null here, since count was above
    // zero.
    case Qt::Key_Delete: {
        const OfflineRow *found = m_model->rowAt(row);
        const qsizetype at = found->actions.indexOf(OfflineAction::remove);
        if (at >= 0)
            press(row, int(at));
        return;
    }
    default:
        QListView::keyPressEvent(event);
    }
}

void OfflineListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    m_focusedAction = firstSafeAction(current.row());
    QListView::currentChanged(current, previous);
}

// Leaves early while the pointer stays on the same button, so that not every mouse move repaints
// the viewport.
void OfflineListView::setHovered(Hit hit)
{
    if (hit == m_hovered)
        return;
    m_hovered = hit;
    viewport()->setCursor(hit.row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void OfflineListView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(hitAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void OfflineListView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
    QListView::mousePressEvent(event);
}

// A click counts only if press and release hit the same button, so dragging off cancels it.
// m_pressed is emptied first, and press() comes last because its handler may change the list.
void OfflineListView::mouseReleaseEvent(QMouseEvent *event)
{
    const Hit pressed = std::exchange(m_pressed, Hit{});
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressed.row >= 0 && hitAt(event->position().toPoint()) == pressed)
        press(pressed.row, pressed.action);
}

void OfflineListView::leaveEvent(QEvent *event)
{
    setHovered({});
    QListView::leaveEvent(event);
}

bool OfflineListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_model) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        // Off the buttons the hit's row is -1 and rowAt() returns null; the base class then shows
        // the model's own tooltip, the title.
        if (const OfflineRow *row = m_model->rowAt(hit.row)) {
            QToolTip::showText(help->globalPos(), actionTooltip(row->actions[hit.action]), viewport());
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void OfflineListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    updateMoving();
}

void OfflineListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    m_frames.stop();
}

// Called whenever the rows or the visibility may have changed. A running timer is left alone,
// since start() would begin its interval anew and frequent progress changes could hold back the
// next frame.
void OfflineListView::updateMoving()
{
    const bool moving = m_model && m_model->hasMovingBar() && isVisible();
    if (moving && !m_frames.isActive())
        m_frames.start();
    else if (!moving)
        m_frames.stop();
}

}  // namespace velmora
