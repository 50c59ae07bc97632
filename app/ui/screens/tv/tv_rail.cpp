/*
 * Puts a title over a single row of tiles and turns the view's activated index into a row number
 * for the page. setTiles() both replaces the model's items and decides whether the rail is
 * visible.
 */
#include "ui/screens/tv/tv_rail.h"

#include "ui/theme/theme_tokens.h"
#include "ui/theme/tv_look.h"
#include "ui/widgets/plain_label.h"

#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

using namespace tv_look;

TvRail::TvRail(const QString &title, QStyledItemDelegate *delegate, int viewHeight, QWidget *parent)
    : QWidget(parent)
    , m_title(plainLabel(title, this))
    , m_view(new TileGridView(this))
    , m_model(new TileListModel(this))
{
    setObjectName(QStringLiteral("tvRail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tokens::space2);
    m_title->setObjectName(QStringLiteral("tvRailTitle"));
    column->addWidget(m_title);
    m_view->setObjectName(QStringLiteral("tvRailList"));
    m_view->setSingleRow(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFixedHeight(viewHeight);
    m_view->setModel(m_model);
    // A view does not take ownership of its item delegate, so the parent is set here.
    delegate->setParent(m_view);
    m_view->setItemDelegate(delegate);
    m_view->setAccessibleName(title);
    m_view->setFocusTiming(focusMs, centringMs);
    m_view->setCentresInPage(true);
    auto *row = new QHBoxLayout;
    // Each cell is tileGap wider than its tile, half on either side; taking that half off lines
    // the first tile up with the page margin.
    row->setContentsMargins(pageMarginX - tileGap / 2, 0, pageMarginX - tileGap / 2, 0);
    row->addWidget(m_view);
    column->addLayout(row);
    connect(m_view, &TileGridView::tileActivated, this, [this](const QModelIndex &index) { Q_EMIT tileChosen(index.row()); });
    hide();
}

void TvRail::setTiles(QList<Tile> tiles)
{
    // Read before the list is moved from.
    const bool any = !tiles.isEmpty();
    m_model->setItems(std::move(tiles));
    setVisible(any);
}

QString TvRail::title() const
{
    return m_title->text();
}

}  // namespace velmora
