/*
 * Offers the choice of source and category in two shapes: a sidebar with a combo box and a list,
 * and a narrow header with two strips of chips. Both take the same HomePickerState through
 * setState and report a choice through HomePickerActions. Neither decides on its own what is
 * selected; the owner answers a choice with a new state. Since setState can come often, each
 * compares a text key of what it shows and rebuilds its categories only when that key has changed.
 */
#include "ui/screens/live/home_sidebar.h"

#include "ui/screens/live/category_tile_delegate.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("homeSectionLabel"));
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("liveDivider"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Returns the scroll area, which goes into the caller's layout, and gives back through row the
// layout that the chips are added to. The area has a fixed height and no vertical bar, so chips
// that don't fit are reached by scrolling sideways.
QScrollArea *chipStrip(QWidget *parent, QHBoxLayout **row)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("homeChipStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("homeChipRow"));
    *row = new QHBoxLayout(inner);
    (*row)->setContentsMargins(space4, space1, space4, space1);
    (*row)->setSpacing(space2);
    scroll->setWidget(inner);
    scroll->setFixedHeight(space8 + space4);
    return scroll;
}

QPushButton *chip(const QString &label, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setObjectName(QStringLiteral("homeChip"));
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The stretch at the end of a row has no widget; the cast then gives null and the item is skipped,
// so only real chips are returned.
QList<QPushButton *> chipsIn(const QHBoxLayout *row)
{
    QList<QPushButton *> chips;
    for (int i = 0; i < row->count(); ++i) {
        if (auto *b = qobject_cast<QPushButton *>(row->itemAt(i)->widget()))
            chips << b;
    }
    return chips;
}

// takeAt only takes the item out of the layout, so the button and the item are deleted one by one.
// The stretch has no widget, and deleting null does nothing. An empty row ends the loop at once.
void clearRow(QHBoxLayout *row)
{
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

HomeSidebar::HomeSidebar(HomePickerActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("homeSidebar"));
    setFixedWidth(sidebarWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(space3, space3, space3, 0);
    layout->setSpacing(space2);

    // The source controls share one parent widget, so setState can show or hide the heading, the
    // picker, the button and the divider in one step.
    m_sourceSection = new QWidget(this);
    auto *sourceLayout = new QVBoxLayout(m_sourceSection);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(space2);
    sourceLayout->addWidget(sectionLabel(QStringLiteral("LIVE TV"), m_sourceSection));
    m_sources = new QComboBox(m_sourceSection);
    m_sources->setObjectName(QStringLiteral("homeSourcePicker"));
    sourceLayout->addWidget(m_sources);
    m_remove = new QPushButton(QStringLiteral("Remove"), m_sourceSection);
    m_remove->setObjectName(QStringLiteral("homeRemoveSource"));
    m_remove->setFlat(true);
    sourceLayout->addWidget(m_remove, 0, Qt::AlignLeft);
    sourceLayout->addWidget(divider(m_sourceSection));
    layout->addWidget(m_sourceSection);

    layout->addWidget(sectionLabel(QStringLiteral("CATEGORIES"), this));
    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("homeCategories"));
    m_categories->setFrameShape(QFrame::NoFrame);
    // Names elide in the rows, so the list never scrolls sideways.
    m_categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categories->setItemDelegate(new CategoryTileDelegate(m_categories));
    layout->addWidget(m_categories, 1);

    // Qt sends activated only when the user picks an entry, not when setState changes the index.
    // The m_updating check keeps to the same rule for anything that arrives during a refill.
    connect(m_sources, &QComboBox::activated, this, [this](int index) {
        const auto provider = m_sources->itemData(index).value<IptvProviderPtr>();
        if (!m_updating && provider && m_actions.chooseProvider)
            m_actions.chooseProvider(provider);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_actions.removeProvider)
            m_actions.removeProvider();
    });
    // The row number is the key into m_rows, so the list and m_rows must keep the same length and
    // order. The separator isn't selectable and is left out.
    connect(m_categories, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_categories->row(item);
        if (row >= 0 && row < m_rows.size() && item->flags().testFlag(Qt::ItemIsSelectable) && m_actions.chooseCategory)
            m_actions.chooseCategory(m_rows[row]);
    });
    // Sends activation, such as the Enter key, through the click handler, so keyboard and mouse
    // share one path.
    connect(m_categories, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        Q_EMIT m_categories->itemClicked(item);
    });
}

// Asks for the section's own hidden flag. isVisible would also be false while the window or a
// parent isn't shown yet.
bool HomeSidebar::showsSourceSection() const
{
    return !m_sourceSection->isHidden();
}

// Refills the source picker on each call, but the category list only if its texts have changed.
// The selected category is marked in either case.
void HomeSidebar::setState(const HomePickerState &state)
{
    m_updating = true;
    // With a single source there is nothing to pick, so the section shows from two sources on.
    m_sourceSection->setVisible(state.options.size() > 1);
    m_sources->clear();
    for (const LiveProviderOption &option : state.options) {
        const QString icon = option.provider->kind == ProviderKind::m3u ? QStringLiteral("☰  ") : QStringLiteral("▣  ");
        m_sources->addItem(icon + option.label, QVariant::fromValue(option.provider));
        // Sources are compared by id, so the entry is found even if the state carries another
        // object for the same source.
        if (state.selected && option.provider->id == state.selected->id)
            m_sources->setCurrentIndex(m_sources->count() - 1);
    }
    m_remove->setVisible(state.selected && !state.selected->shared);

    QList<std::tuple<QString, QString, std::optional<CategorySelection>>> rows;
    // A count of zero becomes an empty text, so Favorites stands alone when there are none and
    // reads "Favorites  ·  12" with twelve. Groups don't use this and show their number in any
    // case.
    const auto count = [](qsizetype n) { return n == 0 ? QString() : QString::number(n); };
    rows.append({QStringLiteral("All channels"), QString(), CategorySelection::all()});
    rows.append({QStringLiteral("Favorites"), count(state.favouriteCount), CategorySelection::favorites()});
    rows.append({QStringLiteral("Recent"), count(state.recentCount), CategorySelection::recent()});
    // A row without a category is the separator between the fixed entries and the groups.
    rows.append({QString(), QString(), std::nullopt});
    for (const GroupSummary &g : state.groups)
        rows.append({g.name, QString::number(g.count), CategorySelection::ofGroup(g.name)});
    // The key has one text per row, for example "News|42". A changed name, count or order
    // therefore leads to a rebuild, while a mere change of selection doesn't.
    QStringList after;
    for (const auto &[label, n, category] : rows)
        after << label + u'|' + n;
    if (after != m_shownRows) {
        m_shownRows = after;
        m_categories->clear();
        m_rows.clear();
        for (const auto &[label, n, category] : rows) {
            auto *item = new QListWidgetItem(m_categories);
            if (!category) {
                item->setFlags(Qt::NoItemFlags);
                item->setSizeHint(QSize(0, space2));
                item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("separator"));
                // A placeholder that keeps the positions equal: the fixed entries are rows 0 to 2,
                // the separator is row 3 and the first group is row 4 in both the list and m_rows.
                m_rows.append(CategorySelection::all());
                continue;
            }
            item->setText(n.isEmpty() ? label : label + QStringLiteral("  ·  ") + n);
            item->setData(CategoryTileDelegate::NameRole, label);
            item->setData(CategoryTileDelegate::CountRole, n);
            item->setToolTip(label);
            m_rows.append(*category);
        }
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        QListWidgetItem *item = m_categories->item(i);
        // The flag check passes over the separator, whose placeholder must not count as a match.
        // Marking the item from code sends no itemClicked, so the choice isn't reported back.
        if (item->flags().testFlag(Qt::ItemIsSelectable) && m_rows[i] == state.category) {
            m_categories->setCurrentItem(item);
            break;
        }
    }
    m_updating = false;
}

HomeNarrowHeader::HomeNarrowHeader(HomePickerActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("homeNarrowHeader"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, space1, 0, space1);
    layout->setSpacing(0);
    // The source strip is kept in a member because setState hides it when there is only one
    // source. The category strip is always shown, so only its row is kept.
    m_sourceStrip = chipStrip(this, &m_sourceRow);
    layout->addWidget(m_sourceStrip);
    layout->addWidget(chipStrip(this, &m_categoryRow));
}

// Builds a key from all that the chips show and returns early if it hasn't changed, so a render
// that alters nothing here leaves the chips in place. The key includes the selection, because a
// chip gets its checked state only when it is made. Favourite and recent counts aren't shown on
// the chips and so aren't part of it.
void HomeNarrowHeader::setState(const HomePickerState &state)
{
    QString key = state.selected ? state.selected->id : QString();
    for (const LiveProviderOption &o : state.options)
        key += u'|' + o.provider->id + o.label;
    // The kind is added as a number so that two categories of different kinds with the same label
    // still give different keys.
    key += u'#' + categoryLabel(state.category) + QString::number(int(state.category.kind));
    for (const GroupSummary &g : state.groups)
        key += u'|' + g.name + QString::number(g.count);
    if (key == m_shownKey)
        return;
    m_shownKey = key;

    clearRow(m_sourceRow);
    m_sourceStrip->setVisible(state.options.size() > 1);
    for (const LiveProviderOption &option : state.options) {
        const bool selected = state.selected && option.provider->id == state.selected->id;
        QPushButton *button = chip(option.label, selected, this);
        // The provider is captured by value, since the option belongs to a state that may be gone
        // when the chip is clicked.
        connect(button, &QPushButton::clicked, this, [this, provider = option.provider] {
            if (m_actions.chooseProvider)
                m_actions.chooseProvider(provider);
        });
        m_sourceRow->addWidget(button);
    }
    m_sourceRow->addStretch();

    clearRow(m_categoryRow);
    // The outer lambda may refer to the state because it runs only within this call. The click
    // handler inside lives as long as its chip and so copies the category.
    const auto addCategory = [this, &state](const QString &label, const CategorySelection &category) {
        QPushButton *button = chip(label, category == state.category, this);
        connect(button, &QPushButton::clicked, this, [this, category] {
            if (m_actions.chooseCategory)
                m_actions.chooseCategory(category);
        });
        m_categoryRow->addWidget(button);
    };
    addCategory(QStringLiteral("All"), CategorySelection::all());
    addCategory(QStringLiteral("★"), CategorySelection::favorites());
    addCategory(QStringLiteral("Recent"), CategorySelection::recent());
    // The chip shows name and count, as in "News (42)", while the category it reports is made from
    // the name alone.
    for (const GroupSummary &g : state.groups)
        addCategory(g.name + QStringLiteral(" (") + QString::number(g.count) + u')', CategorySelection::ofGroup(g.name));
    // The stretch takes up the spare width, so a few chips stay at the start of the strip.
    m_categoryRow->addStretch();
}

QList<QPushButton *> HomeNarrowHeader::sourceChips() const
{
    return chipsIn(m_sourceRow);
}

// Read from the layout on each call. The pointers hold only until setState rebuilds the row, which
// deletes the old chips.
QList<QPushButton *> HomeNarrowHeader::categoryChips() const
{
    return chipsIn(m_categoryRow);
}

}  // namespace velmora
