/*
 * Shows poster tiles as a sideways rail or as a grid of full height, each over its own model and
 * delegate. Owners hand in finished tiles, and a rail reports a press or a hold as a row number.
 * The continue rail keeps its entries beside the tiles, so that a row leads back to an entry, and
 * asks before it reports a removal. The grid derives card width, cell size and height from its own
 * width and the window's column count, and does so again when either width or the gaps change.
 */
#include "ui/screens/library/poster_lists.h"

#include "data/library/library_engine.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/poster_tile.h"
#include "platform/state/run_detached.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/confirm_dialog.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace velmora {

using namespace poster_look;

PosterRail::PosterRail(const QString &title, PosterSource *posters, std::function<void()> onHeaderTap, QWidget *parent)
    : QWidget(parent)
    , m_header(new RailHeader(title, std::move(onHeaderTap), this))
    , m_view(new TileGridView(this))
    , m_model(new TileListModel(this))
{
    setObjectName(QStringLiteral("posterRail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    m_view->setObjectName(QStringLiteral("posterRailList"));
    m_view->setSingleRow(true);
    // The card's focus ring and glow reach outside its edge: the list's spacing, which it also keeps before
    // the first card and above the row, is their room.
    m_view->setSpacing(tokens::focusRoom);
    m_view->setFixedHeight(railHeight + 2 * tokens::focusRoom - railGap);
    m_view->setModel(m_model);
    // A view does not own its delegate, so the view is also given as the parent that deletes it.
    m_view->setItemDelegate(new PosterTile(railTileWidth, posters, m_view));
    m_view->setAccessibleName(title);
    column->addWidget(m_view);
    connect(m_view, &TileGridView::tileActivated, this, [this](const QModelIndex &index) { Q_EMIT tileChosen(index.row()); });
    connect(m_view, &TileGridView::tileLongPressed, this, [this](const QModelIndex &index) { Q_EMIT tileHeld(index.row()); });
    // Starts hidden, and stays so when the page is shown, until setTiles() brings at least one
    // tile.
    hide();
}

void PosterRail::setTiles(QList<Tile> tiles)
{
    // Read before the list is moved away. The model is filled before the rail becomes visible,
    // because showEvent() looks for a first row to focus.
    const bool any = !tiles.isEmpty();
    m_model->setItems(std::move(tiles));
    setVisible(any);
}

void PosterRail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events recur, for instance when the user returns to the page; m_focused lets only the
    // first one with tiles move the focus. An empty rail does not use up that chance.
    if (m_autofocus && !m_focused && m_model->rowCount() > 0) {
        m_focused = true;
        m_view->setCurrentIndex(m_model->index(0, 0));
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

Tile continueTile(const ContinueItem &item)
{
    PosterTileInputs inputs;
    inputs.id = item.key();
    inputs.title = item.title;
    inputs.subtitle = item.subtitle;
    inputs.posterUrl = item.image;
    inputs.kind = TmdbKind::movie;
    inputs.progress = item.progress;
    if (item.provider)
        inputs.source = item.provider->kind;
    return posterTile(inputs);
}

ContinueRail::ContinueRail(PosterSource *posters, std::function<void(const ContinueItem &)> onOpen,
                           std::function<void(const ContinueItem &)> onRemove, QWidget *parent)
    : PosterRail(QStringLiteral("Continue watching"), posters, {}, parent)
{
    setObjectName(QStringLiteral("continueRail"));
    setAutofocus(true);
    connect(this, &PosterRail::tileChosen, this, [this, onOpen = std::move(onOpen)](int row) {
        // The row is checked against the current entries, so one past their end is ignored.
        if (onOpen && row < m_entries.size())
            onOpen(m_entries[row]);
    });
    connect(this, &PosterRail::tileHeld, this, [this, onRemove = std::move(onRemove)](int row) {
        if (onRemove && row < m_entries.size())
            runDetached(confirmRemove(this, m_entries[row], onRemove), {});
    });
}

// The rail may be deleted or given new entries while the question is open. The item and the
// callback are therefore taken by value and live in the coroutine, and the guarded pointer tells
// whether the rail still exists; if not, even a confirmed removal is dropped.
QCoro::Task<> ContinueRail::confirmRemove(QPointer<ContinueRail> self, ContinueItem item,
                                          std::function<void(const ContinueItem &)> onRemove)
{
    const bool remove = co_await askRemoveFromContinue(self.data(), item);
    if (remove && self)
        onRemove(item);
}

QCoro::Task<bool> askRemoveFromContinue(QWidget *parent, ContinueItem item)
{
    // A named value, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    ConfirmOptions question{.title = QStringLiteral("Remove from Continue Watching?"), .message = item.title,
                            .confirmLabel = QStringLiteral("Remove")};
    const bool remove = co_await ConfirmDialog::ask(parent, std::move(question));
    co_return remove;
}

void ContinueRail::setEntries(const QList<ContinueItem> &entries)
{
    // Stored before the tiles change and in the same order, so a row of the new tiles finds its
    // own entry.
    m_entries = entries;
    QList<Tile> tiles;
    tiles.reserve(entries.size());
    for (const ContinueItem &item : entries)
        tiles.append(continueTile(item));
    setTiles(std::move(tiles));
}

PosterGrid::PosterGrid(PosterSource *posters, QWidget *parent)
    : TileGridView(parent)
    , m_model(new TileListModel(this))
    , m_delegate(new PosterTile(railTileWidth, posters, this))
    , m_rowGap(gridRowGap)
    , m_columnGap(gridColumnGap)
{
    setObjectName(QStringLiteral("posterGrid"));
    setModel(m_model);
    m_delegate->setPosterRoom(tokens::focusRoom);
    setItemDelegate(m_delegate);
    // The gaps are part of the cell size from cellFor(); spacing from the view would come on top
    // of them.
    setSpacing(0);
    setFitsContent(true);
    // All the rows are laid out in one go instead of in batches.
    setLayoutMode(QListView::SinglePass);
}

void PosterGrid::setTiles(QList<Tile> tiles)
{
    m_model->setItems(std::move(tiles));
    // The number of rows may have changed, so the parent layout must ask for the height again.
    updateGeometry();
}

void PosterGrid::setGaps(int rowGap, int columnGap)
{
    m_rowGap = rowGap;
    m_columnGap = columnGap;
    relayout();
}

int PosterGrid::columns() const
{
    return libraryGridColumns(window() ? window()->width() : width());
}

// With 5 columns and a width of 1001, a cell is 1000 / 5 = 200 wide. If the wider of the two gaps
// is 20, the card is 180, and the cell's height is 180 divided by the aspect, plus the row gap.
// Both widths are held at 1 or more, so a grid not yet given a width still gets a valid size.
PosterGrid::Cell PosterGrid::cellFor(int width) const
{
    // One pixel of slack: the view wraps a row that fills its width exactly.
    const int cell = std::max(1, (width - 1) / columns());
    // The card keeps the focus glow's room on each side inside its cell, which makes two of those rooms
    // the gap between cards where that is wider than the page's gap.
    const int card = std::max(1, cell - std::max(m_columnGap, 2 * tokens::focusRoom));
    return {card, QSize(cell, int(card / gridCellAspect) + m_rowGap)};
}

int PosterGrid::heightForWidth(int width) const
{
    const int count = m_model->rowCount();
    if (count == 0)
        return 0;
    const int cols = columns();
    // Rounds up: 11 tiles in 5 columns give (11 + 4) / 5 = 3 rows.
    const int rows = (count + cols - 1) / cols;
    // The cards sit the glow's room down in their cells: the last row's titles take that much more.
    return rows * cellFor(width).size.height() + tokens::focusRoom;
}

QSize PosterGrid::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

// The card width and the cell size come from one calculation and must change together, or cards
// would no longer fit their cells. The last call makes the parent layout ask for the new height.
void PosterGrid::relayout()
{
    const Cell cell = cellFor(width());
    m_delegate->setWidth(cell.card);
    setGridSize(cell.size);
    updateGeometry();
}

void PosterGrid::resizeEvent(QResizeEvent *event)
{
    TileGridView::resizeEvent(event);
    relayout();
}

void PosterGrid::showEvent(QShowEvent *event)
{
    TileGridView::showEvent(event);
    // Done on each show because the grid may sit in another window by then; Qt does not add the
    // same filter twice. A grid that is its own window already hears its resizes in resizeEvent().
    if (window() && window() != this)
        window()->installEventFilter(this);
    relayout();
}

bool PosterGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The columns follow the window, which may change width without changing this grid's.
    if (watched == window() && event->type() == QEvent::Resize && window()->width() != m_windowWidth) {
        m_windowWidth = window()->width();
        relayout();
    }
    // The event is passed on in either case, so the window still handles its own resize.
    return TileGridView::eventFilter(watched, event);
}

}  // namespace velmora
