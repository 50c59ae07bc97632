/*
 * Turns keyboard, mouse and context-menu input into two signals, one for activating a tile and one
 * for its long press. It also keeps two animated numbers, focus and hover emphasis, and repaints
 * the viewport as they change so that a delegate can read them while painting. When the current
 * tile changes under focus, the ring starts again and the view or the page around it scrolls to
 * the tile.
 */
#include "ui/models/tile_grid_view.h"

#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/scroll_centring.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWheelEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyle>

namespace velmora {

namespace {
constexpr int kScrollMs = 220;
}

TileGridView::TileGridView(QWidget *parent)
    : QListView(parent)
    , m_scrollMs(kScrollMs)
{
    setObjectName(QStringLiteral("tileGrid"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    // The click that ends a long press is swallowed here: exchange reads the flag and clears it in
    // one go, so the next click activates again.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!std::exchange(m_longPressFired, false))
            Q_EMIT tileActivated(index);
    });
    m_hoverAnimation.setDuration(poster_look::hoverMs);
    m_hoverAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toReal();
        viewport()->update();
    });
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(poster_look::longPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressed.isValid())
            return;
        m_longPressFired = true;
        Q_EMIT tileLongPressed(m_pressed);
    });
    m_animation.setDuration(tokens::focusAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_emphasis = v.toReal();
        viewport()->update();
    });
}

void TileGridView::setFocusTiming(int emphasisMs, int scrollMs)
{
    m_animation.setDuration(emphasisMs);
    m_scrollMs = scrollMs;
}

void TileGridView::setSingleRow(bool single)
{
    setWrapping(!single);
    setFlow(QListView::LeftToRight);
    setVerticalScrollBarPolicy(single ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setProperty("rail", single);
    // A style sheet rule that selects on the rail property is matched when the widget is polished,
    // so a changed property needs a fresh polish to show.
    style()->unpolish(this);
    style()->polish(this);
}

qreal TileGridView::hoverEmphasis(const QModelIndex &index) const
{
    return index.isValid() && index == m_hovered ? m_hover : 0.0;
}

// One value serves the whole view, so the tile just left drops to 0 at once and the new one grows
// from 0. Moves within the same tile return early, or each would restart the growth.
void TileGridView::hover(const QModelIndex &index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    m_hoverAnimation.stop();
    m_hover = 0.0;
    if (index.isValid()) {
        m_hoverAnimation.setStartValue(0.0);
        m_hoverAnimation.setEndValue(1.0);
        m_hoverAnimation.start();
    }
    viewport()->update();
}

void TileGridView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    hover(indexAt(event->position().toPoint()));
    if (m_pressed.isValid() && indexAt(event->position().toPoint()) != m_pressed)
        m_longPress.stop();
}

void TileGridView::mousePressEvent(QMouseEvent *event)
{
    m_longPressFired = false;
    // Any button but the left clears the pressed tile, so a timer still running from an earlier
    // press finds no tile and stays silent.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    if (m_pressed.isValid())
        m_longPress.start();
    QListView::mousePressEvent(event);
}

void TileGridView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress.stop();
    // The base class emits clicked from inside this call, and the handler in the constructor needs
    // the flag then. Clearing it any earlier would make a long press activate the tile as well.
    QListView::mouseReleaseEvent(event);
    m_pressed = QModelIndex();
    m_longPressFired = false;
}

void TileGridView::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    hover({});
}

void TileGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // The desktop's long press.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (index.isValid())
        Q_EMIT tileLongPressed(index);
    event->accept();
}

void TileGridView::wheelEvent(QWheelEvent *event)
{
    // A rail scrolls sideways under Shift+wheel; a plain wheel goes on to the page around it.
    if (!isWrapping() && (event->modifiers() & Qt::ShiftModifier)) {
        QScrollBar *bar = horizontalScrollBar();
        const QPoint delta = event->angleDelta();
        // Qt reports one notch of a common wheel as 120, and the bar counts pixels here, so a bar
        // at 300 goes to 180 or 420; setValue keeps the result in range.
        bar->setValue(bar->value() - (delta.y() != 0 ? delta.y() : delta.x()));
        event->accept();
        return;
    }
    if (!isWrapping() || m_fitsContent) {
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}

void TileGridView::revealInPage(const QModelIndex &index)
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRect tile = visualRect(index);
        const QPoint centre = viewport()->mapTo(area->widget(), tile.center());
        // Margins of half the tile around its centre ask for the whole tile plus a gap. Only the
        // nearest scroll area moves.
        area->ensureVisible(centre.x(), centre.y(), tile.width() / 2 + tokens::space4,
                            tile.height() / 2 + tokens::space4);
        return;
    }
}

void TileGridView::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(fits);
    setSizePolicy(policy);
    updateGeometry();
}

// The room one tile takes, gap included. The first tile speaks for all, as item sizes are uniform;
// without tiles the size is invalid, which heightForWidth catches with isEmpty().
QSize TileGridView::tileSize() const
{
    if (gridSize().isValid())
        return gridSize();
    if (!model() || model()->rowCount() == 0 || !itemDelegate())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return itemDelegate()->sizeHint(option, model()->index(0, 0)) + QSize(spacing(), spacing());
}

QSize TileGridView::sizeHint() const
{
    if (!m_fitsContent)
        return QListView::sizeHint();
    const QSize tile = tileSize();
    const int count = model() ? model()->rowCount() : 0;
    // One spacing of slack: the icon-mode layout wraps a row that fills the width exactly.
    return QSize(count * tile.width() + 2 * spacing() + 2 * frameWidth(), tile.height() + spacing() + 2 * frameWidth());
}

int TileGridView::heightForWidth(int width) const
{
    const QSize tile = tileSize();
    const int count = model() ? model()->rowCount() : 0;
    if (tile.isEmpty() || count == 0)
        return 0;
    // A layout asks with the room it has, which can pass a fixed width: only the view's own width holds tiles.
    width = std::min(width, maximumWidth());
    // Five tiles of 100 by 150 with spacing 10, no frame and width 350 give (350 - 20) / 100 = 3
    // columns, (5 + 2) / 3 = 2 rows and a height of 310. The minimum of 1 keeps the next line from
    // dividing by zero.
    const int columns = std::max(1, (width - 2 * spacing() - 2 * frameWidth()) / tile.width());
    const int rows = (count + columns - 1) / columns;
    return rows * tile.height() + spacing() + 2 * frameWidth();
}

void TileGridView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        // Auto-repeat is dropped so that a held key activates once, yet the event is still
        // accepted and never reaches the base class.
        if (!event->isAutoRepeat() && currentIndex().isValid())
            Q_EMIT tileActivated(currentIndex());
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void TileGridView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Making the first tile current runs currentChanged, which does the scrolling. A tile that was
    // current already gets no such call when focus returns, so it is centred here.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
    else if (m_centresInPage && currentIndex().isValid())
        centre(currentIndex());
    emphasise(true);
}

void TileGridView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    emphasise(false);
}

void TileGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (!hasFocus() || !current.isValid())
        return;
    // The emphasis belongs to the view, not to a tile, so it must go back to 0 or the new tile
    // would start with the old one's ring.
    m_emphasis = 0.0;
    emphasise(true);
    if (m_fitsContent && isWrapping())
        revealInPage(current);
    else
        centre(current);
}

void TileGridView::emphasise(bool on)
{
    m_animation.stop();
    // Starts from the value reached so far: focus lost at 0.4 fades from 0.4 rather than jumping
    // to 1 first.
    m_animation.setStartValue(m_emphasis);
    m_animation.setEndValue(on ? 1.0 : 0.0);
    m_animation.start();
}

void TileGridView::centre(const QModelIndex &index)
{
    const QRect tile = visualRect(index);
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        const bool vertical = bar == verticalScrollBar();
        const int offset = vertical ? tile.center().y() - viewport()->height() / 2
                                    : tile.center().x() - viewport()->width() / 2;
        // The offset is relative to the present scroll position. With a viewport 800 wide, a tile
        // centred at x 1000 and the bar at 200, the target is 200 + 600 = 800; near either end the
        // clamp leaves the tile off centre.
        const int target = std::clamp(bar->value() + offset, bar->minimum(), bar->maximum());
        if (target == bar->value())
            continue;
        auto *scroll = new QPropertyAnimation(bar, "value", bar);
        scroll->setDuration(m_scrollMs);
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setEndValue(target);
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (m_centresInPage)
        centreInScrollAreas(viewport(), tile, m_scrollMs);
}

}  // namespace velmora
