/*
 * Builds the scrolling body of a library page and the small widgets used with it: rail headings, a
 * centred message and the sort menu. Typed text leaves through the search callback, while the
 * count and the sections are pushed in from outside. Sections sit in one column layout whose last
 * item is a stretch; the insert methods count on it staying last, and a section's index is its
 * place in that layout. User actions go out through std::function callbacks, and an empty one is
 * skipped.
 */
#include "ui/screens/library/library_layout.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {
// Height in pixels meant for a whole menu row. A style sheet's min-height counts the content
// without padding, so the menu takes twice space2 off it.
constexpr int kSortItemHeight = 48;
}

QString librarySortLabel(LibrarySort sort)
{
    // There is no default case, so the compiler can warn about an order without a label; a value
    // outside the enum ends at the empty string.
    switch (sort) {
    case LibrarySort::name: return QStringLiteral("Name");
    case LibrarySort::year: return QStringLiteral("Year");
    case LibrarySort::dateAdded: return QStringLiteral("Recently Added");
    case LibrarySort::rating: return QStringLiteral("Rating");
    }
    return {};
}

LibraryBody::LibraryBody(std::function<void(const QString &)> onSearch, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryBody"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(space4, space2, space4, space2);
    top->setSpacing(space3);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search…"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(lineIcon(LineGlyph::search, palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    // textChanged also fires for the clear button and for setText from code, so the callback hears
    // those changes as well as typing.
    connect(m_search, &QLineEdit::textChanged, this, [onSearch = std::move(onSearch)](const QString &text) {
        if (onSearch)
            onSearch(text);
    });
    top->addWidget(m_search, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("libraryCount"));
    top->addWidget(m_count);
    layout->addLayout(top);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("libraryScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: setWidget below hands the column to the scroll area, which then owns
    // it.
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("librarySections"));
    m_sections = new QVBoxLayout(m_column);
    m_sections->setContentsMargins(space4, space2, space4, space6);
    m_sections->setSpacing(space3);
    // Takes up the spare height so that a few sections stay at the top instead of spreading out.
    // It must remain the last item.
    m_sections->addStretch();
    m_scroll->setWidget(m_column);
    layout->addWidget(m_scroll, 1);
}

void LibraryBody::setCount(const QString &count)
{
    m_count->setText(count);
}

void LibraryBody::addSection(QWidget *section)
{
    // Before the closing stretch.
    m_sections->insertWidget(m_sections->count() - 1, section);
}

void LibraryBody::insertSection(int index, QWidget *section)
{
    // With three sections and the stretch, count() is 4, so index 9 becomes 3, just before the
    // stretch. A negative index becomes 0; unclamped, Qt would append the section after the
    // stretch.
    m_sections->insertWidget(std::clamp(index, 0, m_sections->count() - 1), section);
}

void LibraryBody::removeSection(QWidget *section)
{
    // Taking a widget out of a layout leaves its parent unchanged, so without hide() it would go
    // on being painted at its old place.
    m_sections->removeWidget(section);
    section->hide();
}

int LibraryBody::sectionIndex(QWidget *section) const
{
    // Gives -1 for a widget that is not in the column, such as a removed section.
    return m_sections->indexOf(section);
}

RailHeader::RailHeader(const QString &title, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("railHeader"));
    setProperty("tappable", bool(m_onTap));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, space1, 0, space1);
    row->setSpacing(space1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("railHeaderTitle"));
    row->addWidget(m_title);
    // Without a callback the header stays a plain heading: no chevron, no hand cursor and no
    // keyboard focus.
    if (m_onTap) {
        auto *chevron = new QLabel(this);
        chevron->setObjectName(QStringLiteral("railHeaderChevron"));
        chevron->setPixmap(lineIcon(LineGlyph::chevron, QColor::fromRgba(kAccentColor)).pixmap(iconSmall, iconSmall));
        row->addWidget(chevron);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(title);
    }
    row->addStretch();
}

QString RailHeader::title() const
{
    return m_title->text();
}

void RailHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the header, so dragging off it before letting go cancels the
    // tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void RailHeader::keyPressEvent(QKeyEvent *event)
{
    // Key_Enter is the keypad's key. A key handled here does not reach the base class, which would
    // pass it on to the parent.
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
        m_onTap();
    else
        QWidget::keyPressEvent(event);
}

LibraryEmptyState::LibraryEmptyState(const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("libraryEmptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space6, space6, space6, space6);
    m_label = new QLabel(message, this);
    m_label->setObjectName(QStringLiteral("libraryEmpty"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
}

QString LibraryEmptyState::message() const
{
    return m_label->text();
}

LibrarySortButton::LibrarySortButton(std::function<void(LibrarySort)> onSort, QWidget *parent)
    : QToolButton(parent)
    , m_onSort(std::move(onSort))
{
    setObjectName(QStringLiteral("librarySort"));
    setToolTip(QStringLiteral("Sort"));
    setAutoRaise(true);
    setIconSize(QSize(tokens::iconSize, tokens::iconSize));
    setIcon(lineIcon(LineGlyph::sort, palette().color(QPalette::ButtonText)));
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("librarySortMenu"));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; }").arg(kSortItemHeight - 2 * space2));
    // An action group is exclusive by default, so checking one order unchecks the previous one.
    auto *group = new QActionGroup(menu);
    for (const LibrarySort sort : kLibrarySorts) {
        QAction *action = menu->addAction(librarySortLabel(sort));
        action->setCheckable(true);
        action->setChecked(sort == m_current);
        action->setData(int(sort));
        group->addAction(action);
        // triggered comes from a user's choice and not from setChecked, so setCurrent can move the
        // check mark without calling onSort.
        connect(action, &QAction::triggered, this, [this, sort] {
            m_current = sort;
            if (m_onSort)
                m_onSort(sort);
        });
    }
    setMenu(menu);
}

void LibrarySortButton::setCurrent(LibrarySort sort)
{
    m_current = sort;
    // Finds the entry by the number stored in its data, so the match does not depend on the label
    // or the menu order.
    for (QAction *action : menu()->actions())
        action->setChecked(action->data().toInt() == int(sort));
}

}  // namespace velmora
