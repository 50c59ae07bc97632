#pragma once

// One hub section: a header (the title and, when it has somewhere to go, "See all"), an optional AI blurb
// under it, and one row of tiles on the shared tile model and view that scrolls sideways. Tiles are painted
// only as they scroll into view. A rail without tiles hides and takes no space. Up and Down leave the row
// for the nearest focusable control above or below.

#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStyledItemDelegate;
class QVBoxLayout;

namespace velmora {

class HubRail : public QWidget
{
    Q_OBJECT
public:
    // The rail takes the delegate over; the row is height tall.
    HubRail(const QString &title, QStyledItemDelegate *delegate, int height, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    [[nodiscard]] QString title() const;
    // Without an action there is no "See all".
    void setSeeAll(std::function<void()> action);
    [[nodiscard]] QPushButton *seeAllButton() const { return m_seeAll; }
    // Put under the header; the rail keeps it.
    void setBlurb(QWidget *blurb);
    void setTiles(QList<Tile> tiles);

    [[nodiscard]] TileGridView *view() const { return m_view; }
    [[nodiscard]] TileListModel *model() const { return m_model; }

Q_SIGNALS:
    void tileChosen(int row);
    void tileHeld(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QWidget *neighbour(bool below) const;

    QVBoxLayout *m_column;
    QLabel *m_title;
    QPushButton *m_seeAll;
    TileGridView *m_view;
    TileListModel *m_model;
    std::function<void()> m_seeAllAction;
};

// The stand-in of a rail whose list has no value yet: its title over a row of shimmering tiles.
class HubRailSkeleton : public QWidget
{
    Q_OBJECT
public:
    HubRailSkeleton(const QString &title, int tileWidth, QWidget *parent = nullptr);
};

}  // namespace velmora
