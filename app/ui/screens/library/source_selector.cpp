/*
 * Builds two pickers for the library's source, a vertical sidebar and a horizontal strip of chips,
 * both starting with an entry for all sources. The page hands in the sources and the chosen id
 * through setSources, which throws the old buttons away and makes new ones with the right one
 * checked. A click goes back through m_onSelect, with nullopt standing for all sources; neither
 * widget stores the chosen id itself.
 */
#include "ui/screens/library/library_layout.h"

#include "ui/theme/theme_tokens.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/line_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

namespace {

LineGlyph kindGlyph(ProviderKind kind)
{
    switch (kind) {
    case ProviderKind::emby: return LineGlyph::film;
    case ProviderKind::jellyfin: return LineGlyph::cloud;
    case ProviderKind::plex: return LineGlyph::subscriptions;
    default: return LineGlyph::server;
    }
}

QPushButton *selectorButton(const QString &name, const QString &text, bool selected, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(text);
    return button;
}

// Empties the button list and leaves the layout's trailing stretch in place. deleteLater matters
// because a click can lead through m_onSelect back to setSources, and the clicked button must
// outlive its own signal.
void clear(QLayout *layout, QList<QPushButton *> &buttons)
{
    for (QPushButton *button : std::exchange(buttons, {})) {
        layout->removeWidget(button);
        button->deleteLater();
    }
}

}  // namespace

ProviderSidebar::ProviderSidebar(SourceSelect onSelect, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("providerSidebar"));
    setFixedWidth(kWidth);
    m_list = new QVBoxLayout(this);
    m_list->setContentsMargins(space2, space3, space2, space3);
    m_list->setSpacing(2);
    m_list->addStretch();
}

void ProviderSidebar::setSources(const QList<IptvProviderPtr> &sources, const std::optional<QString> &selected)
{
    clear(m_list, m_entries);
    // Has to run before the new divider is made, since that one carries the same name and would be
    // found too.
    for (QWidget *divider : findChildren<QWidget *>(QStringLiteral("libraryDivider"), Qt::FindDirectChildrenOnly))
        divider->deleteLater();
    const QColor iconColour = palette().color(QPalette::WindowText);
    QPushButton *all = selectorButton(QStringLiteral("sourceEntry"), QStringLiteral("All sources"), !selected, this);
    all->setIcon(lineIcon(LineGlyph::infinity, iconColour));
    connect(all, &QPushButton::clicked, this, [this] { m_onSelect(std::nullopt); });
    m_entries.append(all);
    int at = 0;
    m_list->insertWidget(at++, all);
    QWidget *divider = makeDivider(QStringLiteral("libraryDivider"), this);
    m_list->insertWidget(at++, divider);
    for (const IptvProviderPtr &source : sources) {
        const QString name = fontMetrics().elidedText(source->name, Qt::ElideRight, kWidth - 4 * space4);
        // An empty selected equals no id, so only the first button is checked then; an id absent
        // from sources checks none.
        QPushButton *entry = selectorButton(QStringLiteral("sourceEntry"), name, selected == source->id, this);
        // selectorButton used the shortened text as the tooltip, so the full name replaces it.
        entry->setToolTip(source->name);
        entry->setIcon(lineIcon(kindGlyph(source->kind), iconColour));
        connect(entry, &QPushButton::clicked, this, [this, id = source->id] { m_onSelect(id); });
        m_entries.append(entry);
        m_list->insertWidget(at++, entry);
    }
}

ProviderChips::ProviderChips(SourceSelect onSelect, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("providerChips"));
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("providerChipStrip"));
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(space4, space2, space4, space2);
    m_row->setSpacing(space2);
    // The stretch stays last and keeps the chips at the start of the row when they don't fill the
    // strip.
    m_row->addStretch();
    scroll->setWidget(strip);
    layout->addWidget(scroll);
}

void ProviderChips::setSources(const QList<IptvProviderPtr> &sources, const std::optional<QString> &selected)
{
    clear(m_row, m_chips);
    const auto add = [this](QPushButton *chip, std::optional<QString> id) {
        // Choosing the selected chip keeps it selected and still tells the page.
        connect(chip, &QPushButton::clicked, this, [this, chip, id] {
            // The click has already toggled the chip off. setChecked emits toggled and not
            // clicked, so this can't call itself again.
            chip->setChecked(true);
            m_onSelect(id);
        });
        // The chip count before the append is the next free position, just ahead of the stretch: 0
        // for All, 1 for the first source.
        m_row->insertWidget(int(m_chips.size()), chip);
        m_chips.append(chip);
    };
    add(selectorButton(QStringLiteral("libraryChip"), QStringLiteral("All"), !selected, this), std::nullopt);
    for (const IptvProviderPtr &source : sources)
        add(selectorButton(QStringLiteral("libraryChip"), source->name, selected == source->id, this), source->id);
}

}  // namespace velmora
