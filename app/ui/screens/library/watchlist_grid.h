#pragma once

// The Plex watchlist page's grid: as many columns as tiles of at most 160 px fit, each a 2:3 poster with
// the title and year under it, "In library" on the titles a library holds, and a round remove button on
// the titles the watchlist can drop (those with a rating key). Delete on a focused tile is its remove.

#include "data/catalogue/catalogue_records.h"
#include "ui/models/tile_grid_view.h"
#include "ui/screens/library/poster_tile.h"

#include <QList>

namespace velmora {

class PosterSource;
class TileListModel;

struct WatchlistGridGeometry
{
    int columns = 1;
    QSize tile;  // poster, title and year

    friend bool operator==(const WatchlistGridGeometry &, const WatchlistGridGeometry &) = default;
};

// For a grid this wide, padding included.
[[nodiscard]] WatchlistGridGeometry watchlistGridGeometry(int width);

struct WatchlistMarks
{
    bool inLibrary = false;
    bool removable = false;
};

class WatchlistTile : public PosterTile
{
    Q_OBJECT
public:
    WatchlistTile(PosterSource *posters, QObject *parent = nullptr);

    void setTileSize(QSize tile);
    void setMarks(QList<WatchlistMarks> marks) { m_marks = std::move(marks); }
    [[nodiscard]] const QList<WatchlistMarks> &marks() const { return m_marks; }
    // The row whose remove button is under the pointer, or -1.
    void setHoveredRemove(int row) { m_hoveredRemove = row; }
    [[nodiscard]] int hoveredRemove() const { return m_hoveredRemove; }
    // Where a cell's remove button is, whether or not its tile has one.
    [[nodiscard]] QRect removeButton(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    [[nodiscard]] QRect tileIn(const QRect &cell) const;
    [[nodiscard]] WatchlistMarks marksOf(int row) const;

    QSize m_tile;
    QList<WatchlistMarks> m_marks;
    int m_hoveredRemove = -1;
};

class WatchlistGrid : public TileGridView
{
    Q_OBJECT
public:
    explicit WatchlistGrid(PosterSource *posters, QWidget *parent = nullptr);

    void setEntries(const QList<WatchlistEntry> &entries);
    [[nodiscard]] const QList<WatchlistEntry> &entries() const { return m_entries; }
    [[nodiscard]] TileListModel *tileModel() const { return m_model; }
    [[nodiscard]] WatchlistTile *tileDelegate() const { return m_delegate; }
    [[nodiscard]] WatchlistGridGeometry gridGeometry() const { return m_geometry; }

Q_SIGNALS:
    void removeRequested(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void relayout();
    void hoverRemove(int row);
    // The row whose remove button is at pos, or -1.
    [[nodiscard]] int removeButtonAt(const QPoint &pos) const;

    TileListModel *m_model;
    WatchlistTile *m_delegate;
    QList<WatchlistEntry> m_entries;
    WatchlistGridGeometry m_geometry;
    int m_pressedRemove = -1;
};

}  // namespace velmora
