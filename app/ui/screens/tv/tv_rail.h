#pragma once

// One rail of the television hub (`_RailHeader` over a row of tiles): a title over a single row of painted
// tiles that scrolls sideways. A focused tile grows its ring over 160 ms and is brought to the middle of its
// rail and of the page in 240 ms.

#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"

#include <QWidget>

class QLabel;
class QStyledItemDelegate;

namespace velmora {

class TvRail : public QWidget
{
    Q_OBJECT
public:
    // The rail owns delegate; viewHeight is its row of tiles, texts under the focused one included.
    TvRail(const QString &title, QStyledItemDelegate *delegate, int viewHeight, QWidget *parent = nullptr);

    // No tiles: the rail hides and takes no space.
    void setTiles(QList<Tile> tiles);

    [[nodiscard]] QString title() const;
    [[nodiscard]] TileGridView *view() const { return m_view; }
    [[nodiscard]] TileListModel *model() const { return m_model; }

Q_SIGNALS:
    void tileChosen(int row);

private:
    QLabel *m_title;
    TileGridView *m_view;
    TileListModel *m_model;
};

}  // namespace velmora
