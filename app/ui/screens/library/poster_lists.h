#pragma once

// The poster lists of the library pages, over the one tile model and view: a rail (a header over one row
// of 130 px cards that scrolls sideways), the continue-watching rail, and the grid of a whole library that
// lays its rows out inside the page's scroll area and paints only the rows on screen.

#include "data/catalogue/catalogue_records.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class PosterSource;
class PosterTile;
class RailHeader;

class PosterRail : public QWidget
{
    Q_OBJECT
public:
    // Without onHeaderTap the header does not react.
    PosterRail(const QString &title, PosterSource *posters, std::function<void()> onHeaderTap = {},
               QWidget *parent = nullptr);

    // No tiles: the rail hides and takes no space.
    void setTiles(QList<Tile> tiles);
    // The first tile takes the keyboard focus when the rail is first shown with tiles.
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    [[nodiscard]] bool takesFocusFirst() const { return m_autofocus; }

    [[nodiscard]] RailHeader *header() const { return m_header; }
    [[nodiscard]] TileGridView *view() const { return m_view; }
    [[nodiscard]] TileListModel *model() const { return m_model; }

Q_SIGNALS:
    void tileChosen(int row);
    void tileHeld(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    RailHeader *m_header;
    TileGridView *m_view;
    TileListModel *m_model;
    bool m_autofocus = false;
    bool m_focused = false;
};

// "Continue watching": each entry's picture, title, subtitle and progress; holding a tile asks whether to
// remove it, and onRemove hears only a confirmed removal.
class ContinueRail : public PosterRail
{
    Q_OBJECT
public:
    ContinueRail(PosterSource *posters, std::function<void(const ContinueItem &)> onOpen,
                 std::function<void(const ContinueItem &)> onRemove, QWidget *parent = nullptr);
    void setEntries(const QList<ContinueItem> &entries);
    [[nodiscard]] const QList<ContinueItem> &entries() const { return m_entries; }

private:
    static QCoro::Task<> confirmRemove(QPointer<ContinueRail> self, ContinueItem item,
                                       std::function<void(const ContinueItem &)> onRemove);

    QList<ContinueItem> m_entries;
};

[[nodiscard]] Tile continueTile(const ContinueItem &item);
// "Remove from Continue Watching?" naming the entry; true when confirmed.
[[nodiscard]] QCoro::Task<bool> askRemoveFromContinue(QWidget *parent, ContinueItem item);

// Columns follow the window's width (one per 160 px, 2 to 8), cells 0.55 as wide as high.
class PosterGrid : public TileGridView
{
    Q_OBJECT
public:
    explicit PosterGrid(PosterSource *posters, QWidget *parent = nullptr);

    void setTiles(QList<Tile> tiles);
    // The library pages' gaps unless told otherwise.
    void setGaps(int rowGap, int columnGap);
    [[nodiscard]] TileListModel *tileModel() const { return m_model; }
    [[nodiscard]] int columns() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Cell
    {
        int card;    // the poster's width
        QSize size;  // the grid's cell, gaps included
    };
    [[nodiscard]] Cell cellFor(int width) const;
    void relayout();

    TileListModel *m_model;
    PosterTile *m_delegate;
    int m_windowWidth = 0;
    int m_rowGap;
    int m_columnGap;
};

}  // namespace velmora
