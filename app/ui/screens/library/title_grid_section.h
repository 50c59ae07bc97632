#pragma once

// The pieces of the bucket, collection and person pages: a heading over a grid of poster tiles with an
// optional "Show more (k)" button under it, and the page's bar title with a secondary line under it.

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

#include "data/catalogue/catalogue_records.h"

namespace velmora {

// Push the title's detail page from a page of the router.
void openTitle(QWidget *from, const MovieEntry &entry);
void openTitle(QWidget *from, const SeriesEntry &entry);

class PosterGrid;
class PosterSource;
struct Tile;

class TitleGridSection : public QWidget
{
    Q_OBJECT
public:
    // onChosen receives the row of the chosen tile; onMore raises the page's limit.
    TitleGridSection(PosterSource *posters, std::function<void(int)> onChosen, std::function<void()> onMore = {},
                     QWidget *parent = nullptr);

    // No tiles hide the whole section; an empty heading hides the heading.
    void setTiles(const QString &heading, QList<Tile> tiles);
    // "Show more (hidden)" while hidden is above 0.
    void setHiddenCount(qsizetype hidden);

    [[nodiscard]] QLabel *heading() const { return m_heading; }
    [[nodiscard]] PosterGrid *grid() const { return m_grid; }
    [[nodiscard]] QPushButton *moreButton() const { return m_more; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Once per page visit: the first shown section's first tile takes the keyboard while the page itself
    // holds it, so the arrows walk the titles and Enter opens one.
    void takeFocusWhenIdle();

    QLabel *m_heading;
    PosterGrid *m_grid;
    QPushButton *m_more;
    bool m_tookFocus = false;
};

// A column of sections that scrolls as one; a hidden section takes no space.
[[nodiscard]] QScrollArea *titleColumn(QWidget *parent, QVBoxLayout **sections);

// The body of the bucket and person pages: their sections in one scrolling column, or a centred text when
// they have nothing to list.
class TitlePageBody : public QWidget
{
    Q_OBJECT
public:
    TitlePageBody(const QString &emptyText, QWidget *parent = nullptr);
    void addSection(QWidget *section);
    // The column, else the empty text.
    void showList(bool list);
    [[nodiscard]] QLabel *emptyLabel() const { return m_empty; }

private:
    QVBoxLayout *m_sections = nullptr;  // before m_list, which fills it in
    QStackedLayout *m_states;
    QLabel *m_empty;
    QScrollArea *m_list;
};

// A page's title as its bar shows a plain one.
[[nodiscard]] QLabel *pageTitleLabel(const QString &text, QWidget *parent = nullptr);

// A bar title with a secondary line under it (the bucket's counts).
class TitleWithLine : public QWidget
{
    Q_OBJECT
public:
    TitleWithLine(const QString &title, QWidget *parent = nullptr);
    void setLine(const QString &line);
    [[nodiscard]] QLabel *title() const { return m_title; }
    [[nodiscard]] QLabel *line() const { return m_line; }

private:
    QLabel *m_title;
    QLabel *m_line;
};

}  // namespace velmora
