/*
 * Lays watchlist entries out as poster tiles and draws a library badge and a remove button over
 * them, the button being a target for clicks, hovering and tooltips too. setEntries() splits the
 * entries into lists that share one row number: the entries, the model's tiles and the delegate's
 * marks. The delegate places the button both for painting and for hit testing. Width changes go
 * through relayout(), which gives the delegate and the view the same cell size. Removal is only
 * requested by signal; the entries stay until setEntries() runs again.
 */
#include "ui/screens/library/watchlist_grid.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/tile_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/list_pages_tokens.h"
#include "ui/theme/poster_look.h"
#include "ui/widgets/line_icons.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

using namespace tokens;

namespace {

const QString kRemoveTip = QStringLiteral("Remove from Watchlist");
constexpr int kRemoveSide = watchlistRemoveIcon + 2 * watchlistRemovePad;
// With a padding of 16 and a gap of 10, say, the margin is 11, and the 5 that the outer cell keeps
// beside its tile make up the 16.
constexpr int kMarginX = watchlistPadding - watchlistColumnGap / 2;
constexpr int kMarginY = watchlistPadding - watchlistRowGap / 2;

QSize posterOf(int width)
{
    return QSize(width, width * 3 / 2);
}

Tile tileOfEntry(const WatchlistEntry &entry)
{
    PosterTileInputs inputs;
    // An entry without a rating key is identified by title and year, joined by a bar; a missing
    // year leaves the part after the bar empty.
    inputs.id = entry.ratingKey.value_or(entry.title + u'|' + entry.year.value_or(QString()));
    inputs.title = entry.title;
    inputs.subtitle = entry.year;
    inputs.posterUrl = entry.thumb;
    Tile tile = posterTile(inputs);
    // A title without a thumb keeps the placeholder: the watchlist is asked for no other picture.
    tile.lookup.reset();
    return tile;
}

void paintInLibrary(QPainter &painter, const QRectF &box, const QFont &base)
{
    const QFont font = pixelFont(base, watchlistBadgeText, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("In library");
    const QRectF badge(box.left() + watchlistBadgeInset, box.top() + watchlistBadgeInset,
                       metrics.horizontalAdvance(text) + 2 * watchlistBadgePadX, metrics.height() + 2 * watchlistBadgePadY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kAccentColor));
    painter.drawRoundedRect(badge, watchlistBadgeRadius, watchlistBadgeRadius);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(watchlistBadgeInk));
    painter.drawText(badge, Qt::AlignCenter, text);
}

void paintRemoveButton(QPainter &painter, const QRectF &button, bool hovered)
{
    painter.setPen(Qt::NoPen);
    QColor fill = QColor::fromRgba(watchlistRemoveFill);
    // Hovering makes the fill more opaque by 0.2, capped at 1.0, the top of the alpha range.
    if (hovered)
        fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.2));
    painter.setBrush(fill);
    painter.drawEllipse(button);
    const QRectF icon = button.adjusted(watchlistRemovePad, watchlistRemovePad, -watchlistRemovePad, -watchlistRemovePad);
    lineIcon(LineGlyph::close, QColor::fromRgba(watchlistRemoveInk)).paint(&painter, icon.toAlignedRect());
}

}  // namespace

// Rounds the column count up, then shares the width left after the gaps among the columns. With a
// maximum tile of 160, a gap of 10 and 600 usable pixels, 600 / 170 gives 4 columns, and (600 -
// 30) / 4 gives tiles 142 wide. The lower bounds of 1 keep the division and the tile width valid
// for a grid narrower than its padding.
WatchlistGridGeometry watchlistGridGeometry(int width)
{
    const int usable = std::max(1, width - 2 * watchlistPadding);
    const int columns = std::max(1, int(std::ceil(double(usable) / (watchlistTileMaxWidth + watchlistColumnGap))));
    const int tileWidth = std::max(1, (usable - watchlistColumnGap * (columns - 1)) / columns);
    return {columns, QSize(tileWidth, int(tileWidth / watchlistCellAspect))};
}

WatchlistTile::WatchlistTile(PosterSource *posters, QObject *parent)
    : PosterTile(watchlistTileMaxWidth, posters, parent)
    , m_tile(watchlistTileMaxWidth, int(watchlistTileMaxWidth / watchlistCellAspect))
{
}

void WatchlistTile::setTileSize(QSize tile)
{
    m_tile = tile;
    setWidth(tile.width());
}

// Centres the tile in its cell, which leaves half of each gap on either side, since a cell is the
// tile plus one gap both ways.
QRect WatchlistTile::tileIn(const QRect &cell) const
{
    return QRect(cell.left() + (cell.width() - m_tile.width()) / 2, cell.top() + (cell.height() - m_tile.height()) / 2,
                 m_tile.width(), m_tile.height());
}

QRect WatchlistTile::removeButton(const QRect &cell) const
{
    const QRect tile = tileIn(cell);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge: a tile at 0 that is
    // 142 wide has right() 141 and its edge at 142.
    return QRect(tile.right() + 1 - watchlistRemoveInset - kRemoveSide, tile.top() + watchlistRemoveInset, kRemoveSide,
                 kRemoveSide);
}

WatchlistMarks WatchlistTile::marksOf(int row) const
{
    // A row beyond the marks counts as unmarked, so the model and the marks may differ in length
    // while setEntries() replaces them one after the other.
    return row >= 0 && row < m_marks.size() ? m_marks[row] : WatchlistMarks{};
}

QSize WatchlistTile::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tile + QSize(watchlistColumnGap, watchlistRowGap);
}

void WatchlistTile::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem inner(option);
    inner.rect = tileIn(option.rect);
    PosterTile::paint(painter, inner, index);
    const WatchlistMarks marks = marksOf(index.row());
    if (!marks.inLibrary && !marks.removable)
        return;
    const QRectF box(inner.rect.topLeft(), posterOf(m_tile.width()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The marks grow with the card under the pointer.
    const auto *grid = qobject_cast<const TileGridView *>(option.widget);
    // The scale runs from 1 with no emphasis to hoverScale at an emphasis of 1; in a view that is
    // no TileGridView it stays 1.
    const qreal scale = 1.0 + (poster_look::hoverScale - 1.0) * (grid ? grid->hoverEmphasis(index) : 0.0);
    // Scaling works from the origin, so the poster's centre is moved there and back; otherwise the
    // marks would drift away from their corners as they grow.
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());
    if (marks.inLibrary)
        paintInLibrary(*painter, box, option.font);
    if (marks.removable) {
        // Takes the whole cell, not inner.rect, because removeButton() finds the tile inside the
        // cell itself.
        paintRemoveButton(*painter, removeButton(option.rect), index.row() == m_hoveredRemove);
    }
    painter->restore();
}

WatchlistGrid::WatchlistGrid(PosterSource *posters, QWidget *parent)
    : TileGridView(parent)
    , m_model(new TileListModel(this))
    , m_delegate(new WatchlistTile(posters, this))
{
    setObjectName(QStringLiteral("watchlistGrid"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    // The padding, less the half gap that every cell keeps on each side of its tile.
    setSpacing(0);
    setViewportMargins(kMarginX, kMarginY, kMarginX, kMarginY);
    relayout();
}

void WatchlistGrid::setEntries(const QList<WatchlistEntry> &entries)
{
    m_entries = entries;
    QList<Tile> tiles;
    QList<WatchlistMarks> marks;
    tiles.reserve(entries.size());
    marks.reserve(entries.size());
    for (const WatchlistEntry &entry : entries) {
        tiles.append(tileOfEntry(entry));
        marks.append({entry.inLibrary(), entry.ratingKey && !entry.ratingKey->isEmpty()});
    }
    // The marks go in before the tiles, so that a repaint caused by the model's change already
    // finds those of the new rows.
    m_delegate->setMarks(std::move(marks));
    // The hovered row was a number in the old list and may now stand for another title; the next
    // mouse move sets it again.
    m_delegate->setHoveredRemove(-1);
    m_model->setItems(std::move(tiles));
    // Marks are not model data, so the model cannot announce a change in them; the repaint is
    // asked for here.
    viewport()->update();
}

void WatchlistGrid::relayout()
{
    // Room for the scroll bar whether it shows or not, so its coming and going never changes the columns;
    // and one pixel of slack: the icon layout wraps a row that fills its width exactly.
    const int room = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - 1;
    // The padding is still part of this width, as watchlistGridGeometry() takes it off itself. In
    // its example above, four cells of 142 + 10 need 608 pixels, and the viewport margins leave
    // 600 + 10.
    const WatchlistGridGeometry geometry = watchlistGridGeometry(room);
    // Most small width changes could otherwise set off a new layout for nothing; the grid size is
    // also checked so that the first call always sets it.
    if (geometry == m_geometry && gridSize().isValid())
        return;
    m_geometry = geometry;
    m_delegate->setTileSize(geometry.tile);
    setGridSize(geometry.tile + QSize(watchlistColumnGap, watchlistRowGap));
}

void WatchlistGrid::resizeEvent(QResizeEvent *event)
{
    TileGridView::resizeEvent(event);
    relayout();
}

int WatchlistGrid::removeButtonAt(const QPoint &pos) const
{
    // Expects viewport coordinates, as the mouse and help events deliver them. The key test below
    // matches the one behind the removable mark, so a button that is not drawn cannot be hit.
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.row() >= m_entries.size())
        return -1;
    const WatchlistEntry &entry = m_entries[index.row()];
    if (!entry.ratingKey || entry.ratingKey->isEmpty())
        return -1;
    return m_delegate->removeButton(visualRect(index)).contains(pos) ? index.row() : -1;
}

void WatchlistGrid::mousePressEvent(QMouseEvent *event)
{
    // A left press on a button is remembered by row and kept from the base view, which would
    // otherwise treat it as a press on the tile.
    m_pressedRemove = event->button() == Qt::LeftButton ? removeButtonAt(event->position().toPoint()) : -1;
    if (m_pressedRemove >= 0) {
        event->accept();
        return;
    }
    TileGridView::mousePressEvent(event);
}

void WatchlistGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The remembered press is cleared whatever follows. Without one the release belongs to the
    // base view; with one it is kept from it, as the press was.
    const int pressed = std::exchange(m_pressedRemove, -1);
    if (pressed < 0) {
        TileGridView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Counts as a click only if the release is on the same row's button, so sliding off before
    // letting go cancels it.
    if (removeButtonAt(event->position().toPoint()) == pressed)
        Q_EMIT removeRequested(pressed);
}

void WatchlistGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && currentIndex().isValid()) {
        const int row = currentIndex().row();
        if (row < m_entries.size() && m_entries[row].ratingKey && !m_entries[row].ratingKey->isEmpty())
            Q_EMIT removeRequested(row);
        // The key is used up even when the title has no rating key, so it never reaches the base
        // view while a tile is current.
        event->accept();
        return;
    }
    TileGridView::keyPressEvent(event);
}

bool WatchlistGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (removeButtonAt(help->pos()) >= 0) {
            QToolTip::showText(help->globalPos(), kRemoveTip, viewport());
            return true;
        }
    }
    // Hover is tracked here and the event still goes on to the base view, which keeps its own
    // handling of the pointer.
    if (event->type() == QEvent::MouseMove)
        hoverRemove(removeButtonAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    else if (event->type() == QEvent::Leave)
        hoverRemove(-1);
    return TileGridView::viewportEvent(event);
}

void WatchlistGrid::hoverRemove(int row)
{
    const int before = m_delegate->hoveredRemove();
    if (row == before)
        return;
    m_delegate->setHoveredRemove(row);
    // Both the button left and the one entered need a repaint: from row 3 to row 5 that is two
    // cells, from row 3 to -1 only the first.
    for (int changed : {before, row}) {
        if (changed >= 0)
            viewport()->update(visualRect(m_model->index(changed, 0)));
    }
}

}  // namespace velmora
