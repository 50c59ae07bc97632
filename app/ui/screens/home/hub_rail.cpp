/*
 * Lays out one titled row of tiles and reports taps and holds as bare row numbers, so whoever
 * fills the rail must keep its own list in the same order as the tiles. setTiles() feeds the model
 * and also decides whether the rail shows. An event filter on the view takes Up and Down: it tries
 * the sibling rails first, then a spatial search over the window, and scrolls the page to whatever
 * received focus. The skeleton reuses the same title label above a fixed row of placeholders.
 */
#include "ui/screens/home/hub_rail.h"

#include "ui/screens/home/hub_delegates.h"
#include "ui/theme/hub_look.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/skeleton.h"
#include "ui/widgets/spatial_focus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>

#include <algorithm>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kHubSkeletonTiles = 8;

// Climbs from the parent and stops at the first QScrollArea, so only the innermost one scrolls;
// with none above, nothing happens.
void revealRailInPage(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(widget, 0, space8);
            return;
        }
    }
}

QLabel *hubRailTitle(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("hubRailTitle"));
    return label;
}

}  // namespace

HubRail::HubRail(const QString &title, QStyledItemDelegate *delegate, int height, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
    , m_title(hubRailTitle(title, this))
    , m_seeAll(new QPushButton(QStringLiteral("See all"), this))
    , m_view(new TileGridView(this))
    , m_model(new TileListModel(this))
{
    setObjectName(QStringLiteral("hubRail"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(space1);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title);
    header->addStretch();
    m_seeAll->setObjectName(QStringLiteral("hubSeeAll"));
    m_seeAll->setCursor(Qt::PointingHandCursor);
    m_seeAll->hide();
    header->addWidget(m_seeAll);
    m_column->addLayout(header);
    // The action is read at click time, so setSeeAll() can replace it without reconnecting.
    connect(m_seeAll, &QPushButton::clicked, this, [this] {
        if (m_seeAllAction)
            m_seeAllAction();
    });
    m_view->setObjectName(QStringLiteral("hubRailList"));
    m_view->setSingleRow(true);
    m_view->setSpacing(0);
    m_view->setFixedHeight(height);
    m_view->setModel(m_model);
    // A Qt view does not own its delegate; the parent is what frees it along with the view.
    delegate->setParent(m_view);
    m_view->setItemDelegate(delegate);
    m_view->setAccessibleName(title);
    m_view->installEventFilter(this);
    m_column->addWidget(m_view);
    connect(m_view, &TileGridView::tileActivated, this, [this](const QModelIndex &index) { Q_EMIT tileChosen(index.row()); });
    connect(m_view, &TileGridView::tileLongPressed, this, [this](const QModelIndex &index) { Q_EMIT tileHeld(index.row()); });
    // Hidden from the start, until setTiles() brings at least one tile.
    hide();
}

void HubRail::setTitle(const QString &title)
{
    m_title->setText(title);
    m_view->setAccessibleName(title);
}

QString HubRail::title() const
{
    return m_title->text();
}

void HubRail::setSeeAll(std::function<void()> action)
{
    m_seeAllAction = std::move(action);
    // Tests the member because the parameter has been moved from by now.
    m_seeAll->setVisible(bool(m_seeAllAction));
}

void HubRail::setBlurb(QWidget *blurb)
{
    blurb->setParent(this);
    // The header is item 0 of the column, so index 1 lands between it and the row.
    m_column->insertWidget(1, blurb);
}

void HubRail::setTiles(QList<Tile> tiles)
{
    // Read before the move below, which may leave the list empty.
    const bool any = !tiles.isEmpty();
    m_model->setItems(std::move(tiles));
    setVisible(any);
}

// Rails are taken in the parent's child order, reversed for Up, and the first one not hidden after
// this one wins: with A, B hidden and C, Down from A gives C. Past the last rail the search goes
// by position in the window, which may also find nothing.
QWidget *HubRail::neighbour(bool below) const
{
    // The next rail's tiles come before its "See all": rows are what the arrows walk, as on a television.
    if (parentWidget()) {
        QList<HubRail *> rails = parentWidget()->findChildren<HubRail *>(Qt::FindDirectChildrenOnly);
        if (!below)
            std::reverse(rails.begin(), rails.end());
        bool passed = false;
        for (HubRail *rail : rails) {
            if (rail == this)
                passed = true;
            else if (passed && !rail->isHidden())
                return rail->view();
        }
    }
    return spatialNeighbour(window(), m_view, below ? Qt::Key_Down : Qt::Key_Up);
}

bool HubRail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (QWidget *next = neighbour(key == Qt::Key_Down)) {
                next->setFocus(Qt::TabFocusReason);
                revealRailInPage(next);
            }
            // Swallowed even when there is nowhere to go, so the view never handles these keys
            // itself.
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::FocusIn)
        revealRailInPage(m_view);
    return QWidget::eventFilter(watched, event);
}

HubRailSkeleton::HubRailSkeleton(const QString &title, int tileWidth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hubRailSkeleton"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space2);
    column->addWidget(hubRailTitle(title, this));
    auto *area = new QWidget(this);
    area->setFixedHeight(hub_look::skeletonHeight);
    // A row wider than the window is cut at its edge like a rail, never widening the page.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(hubTileMargin(), 0, 0, 0);
    row->setSpacing(2 * hubTileMargin());
    // Posters are two wide by three tall, so a width of 120 asks for 180, cut down when the area
    // less space8 is lower.
    const int height = std::min(hub_look::skeletonHeight - space8, tileWidth * 3 / 2);
    for (int i = 0; i < kHubSkeletonTiles; ++i)
        row->addWidget(new Skeleton(tileWidth, height, radiusCard, area), 0, Qt::AlignTop);
    row->addStretch();
    column->addWidget(area);
}

}  // namespace velmora
