/*
 * Provides the building blocks of pages that list titles: sections of poster tiles, a scrolling
 * column to stack them in, a body that swaps that column for a text, and title labels. A page
 * fills a section with setTiles and setHiddenCount, and hears of choices through the callbacks
 * given to the constructor. A section hides itself while it has no tiles. When sections first show
 * tiles, they settle among themselves which grid takes the keyboard, without pulling it from a
 * control already in use.
 */
#include "ui/screens/library/title_grid_section.h"

#include "data/catalogue/catalogue_keys.h"
#include "ui/models/tile_list_model.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/page_column.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/theme/poster_look.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

void openTitle(QWidget *from, const MovieEntry &entry)
{
    if (Router *router = Router::of(from))
        router->push(routes::movieDetail, MovieDetailKey{entry.provider, entry.item});
}

void openTitle(QWidget *from, const SeriesEntry &entry)
{
    if (Router *router = Router::of(from))
        router->push(routes::seriesDetail, SeriesDetailKey{entry.provider, entry.item});
}

TitleGridSection::TitleGridSection(PosterSource *posters, std::function<void(int)> onChosen,
                                   std::function<void()> onMore, QWidget *parent)
    : QWidget(parent)
    , m_heading(plainLabel({}, this))
    , m_grid(new PosterGrid(posters, this))
    , m_more(new QPushButton(this))
{
    setObjectName(QStringLiteral("titleGridSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space2);
    m_heading->setObjectName(QStringLiteral("titleGridHeading"));
    setTextRole(m_heading, TextRole::Heading);
    column->addWidget(m_heading);
    m_grid->setGaps(poster_look::titleGridGap, poster_look::titleGridGap);
    column->addWidget(m_grid);
    // The callback gets a row and not a title, so the page must keep its list in the tiles' order.
    connect(m_grid, &TileGridView::tileActivated, this, [onChosen = std::move(onChosen)](const QModelIndex &index) {
        if (onChosen)
            onChosen(index.row());
    });
    m_more->setObjectName(QStringLiteral("titleGridMore"));
    m_more->setFlat(true);
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->hide();
    connect(m_more, &QPushButton::clicked, this, [onMore = std::move(onMore)] {
        if (onMore)
            onMore();
    });
    column->addWidget(m_more, 0, Qt::AlignHCenter);
    hide();
}

void TitleGridSection::setTiles(const QString &heading, QList<Tile> tiles)
{
    m_heading->setText(heading);
    m_heading->setVisible(!heading.isEmpty());
    // Read before the move below, which may leave tiles empty.
    const bool any = !tiles.isEmpty();
    m_grid->setTiles(std::move(tiles));
    setVisible(any);
    takeFocusWhenIdle();
}

void TitleGridSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takeFocusWhenIdle();
}

void TitleGridSection::takeFocusWhenIdle()
{
    // Returning here leaves m_tookFocus as it was, so a section that is still hidden or empty
    // tries again on a later setTiles or showEvent.
    if (m_tookFocus || !isVisible() || m_grid->model()->rowCount() == 0)
        return;
    // Marks the attempt and not its success: calls made before the timer fires queue nothing more,
    // and a later refresh doesn't move the focus.
    m_tookFocus = true;
    // On the next turn: the router settles the focus of a page it shows, and the sections above this one
    // are shown by then.
    QTimer::singleShot(0, this, [this] {
        const Router *router = Router::of(this);
        QWidget *page = router ? router->currentPage() : window();
        // If the router shows another page by now, this section leaves the keyboard alone.
        if (!page || !(page == this || page->isAncestorOf(this)))
            return;
        // Where the user already is on the page (the bar, another section) stays; the page or a frame of it
        // holding the keyboard is no place a user goes.
        const QWidget *focus = QApplication::focusWidget();
        if (focus && page->isAncestorOf(focus) && focus->focusPolicy() != Qt::NoFocus)
            return;
        PosterGrid *grid = m_grid;
        // Whichever section's timer runs first looks for the topmost visible section with tiles,
        // not just its own grid. With an empty films section above a filled series section, the
        // series grid is taken. Spacer items have no widget, and qobject_cast passes that null on.
        if (QLayout *column = parentWidget() ? parentWidget()->layout() : nullptr) {
            for (int i = 0; i < column->count(); ++i) {
                auto *section = qobject_cast<TitleGridSection *>(column->itemAt(i)->widget());
                if (section && section->isVisible() && section->m_grid->model()->rowCount() > 0) {
                    grid = section->m_grid;
                    break;
                }
            }
        }
        // Set before the focus, so the arrows start from the first tile.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->setFocus(Qt::OtherFocusReason);
    });
}

void TitleGridSection::setHiddenCount(qsizetype hidden)
{
    m_more->setText(QStringLiteral("Show more (%1)").arg(hidden));
    m_more->setVisible(hidden > 0);
}

QScrollArea *titleColumn(QWidget *parent, QVBoxLayout **sections)
{
    QScrollArea *scroll = pageScrollArea(QStringLiteral("titleScroll"), parent);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("titleSections"));
    *sections = new QVBoxLayout(column);
    (*sections)->setContentsMargins(space4, space2, space4, space6);
    (*sections)->setSpacing(space4);
    // QScrollArea wants the layout in place before setWidget, which also takes ownership of the
    // column.
    scroll->setWidget(column);
    return scroll;
}

// The initialiser of m_list writes m_sections through the pointer. Were m_sections declared after
// m_list, its own nullptr default would then wipe out the value.
TitlePageBody::TitlePageBody(const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_states(new QStackedLayout(this))
    , m_empty(plainLabel(emptyText, this))
    , m_list(titleColumn(this, &m_sections))
{
    m_empty->setObjectName(QStringLiteral("titlePageEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_sections->addStretch();
    m_states->addWidget(m_empty);
    m_states->addWidget(m_list);
}

void TitlePageBody::addSection(QWidget *section)
{
    // The last item is the stretch from the constructor, so the new section goes just above it:
    // index 0 for the first, 1 for the second.
    m_sections->insertWidget(m_sections->count() - 1, section);
}

void TitlePageBody::showList(bool list)
{
    // The cast gives both branches one type, as QScrollArea and QLabel pointers don't convert to
    // each other.
    m_states->setCurrentWidget(list ? static_cast<QWidget *>(m_list) : m_empty);
}

QLabel *pageTitleLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("pageTitle"));
    setTextRole(label, TextRole::Title);
    return label;
}

TitleWithLine::TitleWithLine(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(pageTitleLabel(title, this))
    , m_line(plainLabel({}, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_line->setObjectName(QStringLiteral("pageTitleLine"));
    setTextRole(m_line, TextRole::Secondary);
    column->addWidget(m_title);
    column->addWidget(m_line);
}

void TitleWithLine::setLine(const QString &line)
{
    m_line->setText(line);
}

}  // namespace velmora
