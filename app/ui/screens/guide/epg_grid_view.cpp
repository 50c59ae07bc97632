/*
 * Keeps the guide's rows beside a list of each row's programmes, and translates between time,
 * scrolled content and viewport pixels for painting, mouse and keys. setGuide() fills both lists
 * together, so one row index serves for either, and then refits the scroll ranges. Clicks and keys
 * meet in m_current, the focused channel cell or programme, and end in the same two tap signals.
 * The scroll bars hold the position; key steps move the horizontal one through the m_jump
 * animation and therefore reckon from where it will end, not from where it is.
 */
#include "ui/screens/guide/epg_grid_view.h"

#include "ui/models/loader_image_source.h"
#include "ui/screens/guide/guide_focus.h"
#include "ui/screens/guide/guide_layout.h"
#include "ui/screens/guide/guide_texts.h"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace velmora {

namespace {

using namespace guide;

// Has to match the divider paintHeader() draws below the ruler, as rowsTop() starts the rows right
// after it.
constexpr int kDivider = 1;

}  // namespace

EpgGridView::EpgGridView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("epgGrid"));
    setFrameShape(QFrame::NoFrame);
    // In the Tab order after the toolbar, so the programmes are reached without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and neither the hand cursor
    // nor the tooltip would follow the pointer.
    viewport()->setMouseTracking(true);
    // Qt then does not clear the viewport before a paint event, which obliges paintFrame() to
    // cover the whole exposed area.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(kStepMinutes * kPxPerMinute);
    verticalScrollBar()->setSingleStep(kRowHeight);
    m_jump.setEasingCurve(QEasingCurve::OutCubic);
    // The animation only sets the scroll bar, so offset() is right at each moment of a jump and
    // the bar's range limits it.
    connect(&m_jump, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { horizontalScrollBar()->setValue(v.toInt()); });
    // A slider taken by hand ends a running jump, which would otherwise keep pulling it away.
    connect(horizontalScrollBar(), &QScrollBar::sliderPressed, &m_jump, &QVariantAnimation::stop);
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(kTooltipDelayMs);
    connect(&m_tooltipTimer, &QTimer::timeout, this, &EpgGridView::showTooltip);
    updateRanges();
}

// Takes over a new list of rows and their programmes. The focus is kept by index, so it stays at
// the same place in the grid, which after a change of filter may be another channel. A programme
// index that has no block any more falls back to the channel cell.
void EpgGridView::setGuide(QList<Channel> rows, EpgIndex index, QDateTime gridStart, qsizetype guideCount)
{
    m_rows = std::move(rows);
    m_index = std::move(index);
    // The ruler depends on the start alone, so a refresh with the same start keeps it. The test
    // for empty ticks makes the first call build them even if its start equals the initial value.
    if (gridStart != m_gridStart || m_ticks.isEmpty()) {
        m_gridStart = std::move(gridStart);
        m_gridStartMs = m_gridStart.toMSecsSinceEpoch();
        m_ticks = rulerTicks(m_gridStart);
    }
    m_guideCount = guideCount;
    m_rowProgrammes.clear();
    m_rowProgrammes.reserve(m_rows.size());
    const EpgIndex::ChannelMap byChannel = m_index.byChannel();
    // A channel without a guide id gets an empty list instead of being left out, which keeps the
    // two lists in step.
    for (const Channel &c : m_rows)
        m_rowProgrammes.append(c.epgChannelId ? byChannel.value(*c.epgChannelId) : EpgIndex::Programmes());
    // A press still held refers to indexes of the old rows. Kept, its release could tap a
    // different programme.
    m_pressed.reset();
    // A filter that removed the current row leaves the focus where a new first row takes it.
    if (m_current && m_current->row >= m_rows.size())
        m_current.reset();
    else if (m_current && m_current->programme
             && !blockSpanOf(m_rowProgrammes.at(m_current->row), m_gridStartMs, *m_current->programme))
        m_current->programme.reset();
    // Only now, since the vertical range is computed from the new number of rows.
    updateRanges();
    viewport()->update();
}

void EpgGridView::setNow(const QDateTime &now)
{
    m_now = now;
    m_nowMs = now.toMSecsSinceEpoch();
    viewport()->update();
}

int EpgGridView::offset() const
{
    return horizontalScrollBar()->value();
}

int EpgGridView::maxOffset() const
{
    return horizontalScrollBar()->maximum();
}

// Starts from the present offset, so a jump that interrupts another goes on from where that one
// had got to. A target outside the range is cut to it: with a maximum of 1000, 1200 becomes 1000
// and -50 becomes 0.
void EpgGridView::animateTo(int target, int durationMs)
{
    m_jump.stop();
    const int to = std::clamp(target, 0, maxOffset());
    m_jump.setStartValue(offset());
    m_jump.setEndValue(to);
    m_jump.setDuration(durationMs);
    m_jump.start();
}

bool EpgGridView::isAnimating() const
{
    return m_jump.state() == QAbstractAnimation::Running;
}

// Where the view will come to rest. At 180 on the way from 100 to 300 this gives 300, so quickly
// repeated keys add up instead of starting from a half-finished position.
int EpgGridView::targetOffset() const
{
    return isAnimating() ? m_jump.endValue().toInt() : offset();
}

int EpgGridView::rowsTop() const
{
    return kRulerHeight + kDivider;
}

void EpgGridView::updateRanges()
{
    const QSize area = viewport()->size();
    QScrollBar *h = horizontalScrollBar();
    // A grid of 2400 in a view of 1000 with a column of 200 can scroll by 2400 - 800 = 1600. When
    // everything fits, the range is 0 to 0.
    h->setRange(0, std::max(0, kGridWidth - (area.width() - kChannelColumn)));
    h->setPageStep(std::max(1, area.width() - kChannelColumn));
    QScrollBar *v = verticalScrollBar();
    const int rowsHeight = int(m_rows.size()) * kRowHeight;
    const int visible = std::max(0, area.height() - rowsTop());
    v->setRange(0, std::max(0, rowsHeight - visible));
    v->setPageStep(std::max(kRowHeight, visible));
}

void EpgGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

// value() gives an empty list for a row out of range, where at() would assert.
EpgIndex::Programmes EpgGridView::programmesOf(int row) const
{
    return m_rowProgrammes.value(row);
}

// Finds the channel cell or programme at a viewport position. The header, the strips between rows
// and the gaps between programmes give nothing, so a click on bare ground is not taken for the
// channel.
std::optional<EpgGridView::Hit> EpgGridView::hitAt(const QPoint &pos) const
{
    if (pos.y() < rowsTop())
        return std::nullopt;
    const int row = (pos.y() - rowsTop() + verticalScrollBar()->value()) / kRowHeight;
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    // Comes before the check of the strips, so a channel cell can be hit over its full height.
    if (pos.x() < kChannelColumn)
        return Hit{row, std::nullopt};
    const int x = pos.x() - kChannelColumn + offset();
    const int yInRow = (pos.y() - rowsTop() + verticalScrollBar()->value()) % kRowHeight;
    if (yInRow < kBlockInset || yInRow >= kRowHeight - kBlockInset)
        return std::nullopt;
    std::optional<qsizetype> found;
    // Asks for a range one pixel wide. Should several blocks share that pixel, the first one
    // reported is taken.
    forEachBlock(programmesOf(row), m_gridStartMs, x, x + 1,
                 [&](qsizetype i, const BlockSpan &) {
                     if (!found)
                         found = i;
                 });
    if (!found)
        return std::nullopt;
    return Hit{row, found};
}

// The block's box in viewport coordinates, by the same sum as in paintBlocks(); the two have to
// change together, or ring and tooltip area part from the drawn block. It may lie outside the view
// or under the channel column.
QRect EpgGridView::blockRect(int row, qsizetype programme) const
{
    const std::optional<BlockSpan> placed = blockSpanOf(programmesOf(row), m_gridStartMs, programme);
    if (!placed)
        return {};
    const BlockSpan span = *placed;
    const int y = rowsTop() + row * kRowHeight - verticalScrollBar()->value();
    return QRect(kChannelColumn + span.left - offset(), y + kBlockInset, span.width, kRowHeight - 2 * kBlockInset);
}

void EpgGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    // A partial repaint asks for the logos of its own rows only, which does not tell which others
    // are still in view. The loader's tally is therefore closed only at a full repaint.
    if (m_logos && event->rect() == viewport()->rect())
        m_logos->keepOnlyAskedSinceLastCall();
    paintFrame(p, event->rect());
}

void EpgGridView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : std::nullopt;
    // Sets the focus without setCurrent(), so nothing scrolls under the pointer between press and
    // release.
    if (m_pressed)
        m_current = m_pressed;
    QAbstractScrollArea::mousePressEvent(event);
}

void EpgGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Taken out at once, so every release ends the press, whichever way this method returns.
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (!pressed || event->button() != Qt::LeftButton)
        return;
    const auto released = hitAt(event->position().toPoint());
    // A tap needs press and release on the same target. Pressing one block, dragging to its
    // neighbour and letting go there does nothing.
    if (!released || released->row != pressed->row || released->programme != pressed->programme)
        return;
    if (released->programme)
        Q_EMIT programmeTapped(released->row, *released->programme);
    else
        Q_EMIT channelTapped(released->row);
}

void EpgGridView::mouseMoveEvent(QMouseEvent *event)
{
    m_hoverPos = event->position().toPoint();
    const auto hit = hitAt(m_hoverPos);
    viewport()->setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hit) {
        // Each move restarts the single-shot timer, so the tooltip waits until the pointer has
        // rested for the whole delay.
        m_tooltipTimer.start();
    } else {
        m_tooltipTimer.stop();
        QToolTip::hideText();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void EpgGridView::leaveEvent(QEvent *event)
{
    m_tooltipTimer.stop();
    QAbstractScrollArea::leaveEvent(event);
}

void EpgGridView::wheelEvent(QWheelEvent *event)
{
    // A running jump would set the scroll bar again on its next step and undo the wheel's
    // movement.
    m_jump.stop();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Only Shift with a purely vertical turn is handled below. A wheel event that already carries
    // a sideways part is left to the base class.
    if (!(event->modifiers() & Qt::ShiftModifier) || angle.x() != 0 || angle.y() == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Shift turns the wheel into time: one notch is a key step of 30 minutes.
    const int step = !pixels.isNull() ? -pixels.y() : -angle.y() * kStepMinutes * kPxPerMinute / 120;
    // A notch is 120 units, so turning up by one gives -kStepMinutes * kPxPerMinute and goes back
    // in time. Pixel deltas are used as they are, and setValue() keeps the result in range.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step);
    event->accept();
}

bool EpgGridView::isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return true;
    default: return false;
    }
}

// Moves the focus and scrolls it into view. Only the row is checked; the programme index has to
// come from that row's list.
void EpgGridView::setCurrent(const Hit &hit)
{
    if (hit.row < 0 || hit.row >= m_rows.size())
        return;
    m_current = hit;
    reveal(hit);
    viewport()->update();
}

int EpgGridView::firstVisibleRow() const
{
    // A row cut by the upper edge counts as the first. The inner max keeps the upper bound from
    // falling below 0 without rows, which std::clamp does not allow.
    return std::clamp(verticalScrollBar()->value() / kRowHeight, 0, std::max(0, int(m_rows.size()) - 1));
}

void EpgGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    const int viewWidth = viewport()->width() - kChannelColumn;
    // A focused block that still shows is kept. A focused channel cell does not count, so coming
    // back to the view then picks a programme anew.
    const bool inView = m_current && m_current->programme
        && blockRect(m_current->row, *m_current->programme).intersects(
            QRect(kChannelColumn, rowsTop(), viewWidth, viewport()->height() - rowsTop()));
    if (!m_rows.isEmpty() && !inView) {
        // The programme on now when the view shows it, else the first one in view, in the top row.
        const int row = firstVisibleRow();
        const int nowAt = int(wholeMinutes(m_gridStartMs, m_nowMs) * kPxPerMinute);
        // With an offset of 300 and 800 shown, a present time at 450 is in view and is used; one
        // at 1200 is not, and the search starts at 300.
        const bool nowShown = nowAt >= offset() && nowAt < offset() + viewWidth;
        m_current = Hit{row, blockNear(programmesOf(row), m_gridStartMs, nowShown ? nowAt : offset())};
    }
    viewport()->update();
}

void EpgGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void EpgGridView::keyPressEvent(QKeyEvent *event)
{
    // Without a focused item the keys go to the base class, which scrolls with the arrows.
    if (m_rows.isEmpty() || !m_current || !isNavigationKey(event->key())) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: moveAlong(-1); break;
    case Qt::Key_Right: moveAlong(1); break;
    case Qt::Key_Up: moveAcross(-1); break;
    case Qt::Key_Down: moveAcross(1); break;
    default:
        // A held key would otherwise send one tap after another. The repeats are still accepted
        // below, so they do not travel on to the parent.
        if (event->isAutoRepeat())
            break;
        if (m_current->programme)
            Q_EMIT programmeTapped(m_current->row, *m_current->programme);
        else
            Q_EMIT channelTapped(m_current->row);
        break;
    }
    event->accept();
}

void EpgGridView::moveAlong(int step)
{
    const EpgIndex::Programmes list = programmesOf(m_current->row);
    // From the channel cell only a step to the right leads anywhere; to the left there is nothing.
    if (!m_current->programme) {
        // From the channel cell into the first programme in view.
        if (const auto first = step > 0 ? blockNear(list, m_gridStartMs, targetOffset()) : std::nullopt)
            setCurrent({m_current->row, first});
        return;
    }
    // Past the first programme the focus goes to the channel cell. Past the last one it stays
    // where it is.
    if (const auto beside = blockBeside(list, m_gridStartMs, *m_current->programme, step))
        setCurrent({m_current->row, beside});
    else if (step < 0)
        setCurrent({m_current->row, std::nullopt});
}

void EpgGridView::moveAcross(int step)
{
    const int row = std::clamp(m_current->row + step, 0, int(m_rows.size()) - 1);
    // At the first or last row the step is clamped to the same row, and the focus and scroll
    // position stay untouched.
    if (row == m_current->row)
        return;
    if (!m_current->programme) {
        setCurrent({row, std::nullopt});
        return;
    }
    // The block of the new row at the middle of the shown part of the current one.
    const std::optional<BlockSpan> span = blockSpanOf(programmesOf(m_current->row), m_gridStartMs,
                                                      *m_current->programme);
    const int shown = targetOffset();
    int x = shown;
    if (span) {
        const int from = std::max(span->left, shown);
        const int to = std::min(span->left + span->width, shown + viewport()->width() - kChannelColumn);
        // A block from 100 to 500 in a view starting at 300 shows 300 to 500, so the search goes
        // by 400. A block with no part in view is represented by its left end.
        x = to > from ? (from + to) / 2 : span->left;
    }
    setCurrent({row, blockNear(programmesOf(row), m_gridStartMs, x)});
}

// Scrolls as little as needed, rows at once and time by animation. With rows of 60 and 500 shown
// from 0, row 9 ends at 600 and moves the scroll to 100.
void EpgGridView::reveal(const Hit &hit)
{
    QScrollBar *v = verticalScrollBar();
    const int rowTop = hit.row * kRowHeight;
    const int shownHeight = viewport()->height() - rowsTop();
    if (rowTop < v->value())
        v->setValue(rowTop);
    else if (rowTop + kRowHeight > v->value() + shownHeight)
        v->setValue(rowTop + kRowHeight - shownHeight);
    // The channel column does not scroll sideways, so a channel cell needs no horizontal move.
    if (!hit.programme)
        return;
    const std::optional<BlockSpan> span = blockSpanOf(programmesOf(hit.row), m_gridStartMs, *hit.programme);
    if (!span)
        return;
    const int from = targetOffset();
    const int target = revealTarget(from, viewport()->width() - kChannelColumn, *span, maxOffset());
    // If the block will be in view where a running jump ends, that jump is left to finish instead
    // of being restarted.
    if (target != from)
        animateTo(target, kStepMs);
}

bool EpgGridView::viewportEvent(QEvent *event)
{
    // Tooltips come from the hover timer, after the guide's own delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

void EpgGridView::showTooltip()
{
    // The position is looked up again because the grid may have scrolled or been refilled since
    // the pointer last moved.
    const auto hit = hitAt(m_hoverPos);
    if (!hit)
        return;
    if (!hit->programme) {
        // The cell elides long names.
        const QRect cell(0, rowsTop() + hit->row * kRowHeight - verticalScrollBar()->value(), kChannelColumn, kRowHeight);
        QToolTip::showText(viewport()->mapToGlobal(m_hoverPos), m_rows[hit->row].name, viewport(), cell);
        return;
    }
    const EpgProgramme programme = programmesOf(hit->row)[*hit->programme];
    QToolTip::showText(viewport()->mapToGlobal(m_hoverPos), programmeTooltip(programme), viewport(),
                       blockRect(hit->row, *hit->programme));
}

}  // namespace velmora
