/*
 * Lays out four filter buttons and a smart toggle in one row, and reports clicks by signal without
 * searching itself. One index ties each label, button and SearchFilter value together. A click on
 * a filter marks it here before the signal goes out, while a click on the smart button is only
 * reported, and its icon and spinner wait for setSmart.
 */
#include "ui/screens/search/search_chips.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/line_icons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmora {

using namespace tokens;

namespace {

// In the order of SearchFilter's values, since the loops below cast the index straight to a
// filter.
const std::array<const char *, 4> kLabels{"All", "Channels", "Movies", "Series"};

}  // namespace

SearchChips::SearchChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchChips"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space4, 0, space4, space2);
    row->setSpacing(space2);
    for (size_t i = 0; i < m_chips.size(); ++i) {
        auto *chip = new QPushButton(QString::fromLatin1(kLabels[i]), this);
        chip->setObjectName(QStringLiteral("searchChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(chipHeight);
        // Qt has already flipped a checkable button when clicked arrives, so a click on the chosen
        // chip would leave none marked; setFilter checks it again.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            setFilter(SearchFilter(i));
            Q_EMIT filterChosen(SearchFilter(i));
        });
        m_chips[i] = chip;
        row->addWidget(chip);
    }
    m_smart = new QPushButton(QStringLiteral("Smart"), this);
    m_smart->setObjectName(QStringLiteral("searchSmartChip"));
    m_smart->setCheckable(true);
    m_smart->setCursor(Qt::PointingHandCursor);
    m_smart->setFixedHeight(chipHeight);
    m_smart->setIconSize(QSize(iconInField, iconInField));
    connect(m_smart, &QPushButton::clicked, this, [this] { Q_EMIT smartToggled(); });
    m_spinner = new Spinner(iconInField, this);
    m_spinner->hide();
    row->addWidget(m_smart);
    row->addWidget(m_spinner);
    row->addStretch();
    setFilter(SearchFilter::all);
    setSmart(false, false);
}

void SearchChips::setCounts(const SearchHits &hits)
{
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setText(QString::fromLatin1(kLabels[i]) + QStringLiteral(" · ")
                            + QString::number(hits.count(SearchFilter(i))));
}

void SearchChips::setFilter(SearchFilter filter)
{
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(SearchFilter(i) == filter);
}

void SearchChips::setSmart(bool on, bool busy)
{
    m_smart->setChecked(on);
    // The spinner stands where the icon was.
    m_smart->setIcon(busy ? QIcon() : lineIcon(LineGlyph::search, on ? activeTheme().accent : AppColors::of(this).secondaryText));
    m_spinner->setVisible(busy);
}

bool SearchChips::smartBusyShown() const
{
    // isHidden tells whether the spinner itself was hidden; isVisible would also be false while a
    // parent is not on screen.
    return !m_spinner->isHidden();
}

}  // namespace velmora
