#include "ui/screens/guide/epg_toolbar.h"

#include "ui/screens/guide/guide_layout.h"
#include "ui/screens/guide/guide_texts.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include "ui/theme/app_theme.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>

namespace velmora {

namespace {

using namespace tokens;
using guide::EpgFilterKind;

// A magnifier: a ring and its handle.
QIcon searchIcon(const QColor &color)
{
    QPixmap pixmap(iconInField * 2, iconInField * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(2, 2, 9, 9));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
}

}  // namespace

EpgToolbar::EpgToolbar(QWidget *parent)
    : QWidget(parent)
    , m_search(new QLineEdit(this))
    , m_chipStrip(new QWidget(this))
    , m_groups(new QComboBox(this))
    , m_count(plainLabel(QString(), this))
{
    setObjectName(QStringLiteral("guideToolbar"));
    setAttribute(Qt::WA_StyledBackground);
    m_search->setObjectName(QStringLiteral("guideSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search channels or programmes"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(searchIcon(AppColors::of(this).tertiaryText), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &EpgToolbar::queryChanged);

    auto *strip = new QHBoxLayout(m_chipStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(space2);
    const QString labels[3] = {QStringLiteral("All"), QStringLiteral("Favorites"), QStringLiteral("Recent")};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QPushButton(labels[i], m_chipStrip);
        chip->setObjectName(QStringLiteral("guideChip"));
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            m_chips[i]->setChecked(true);
            Q_EMIT filterChosen(EpgFilterKind(i));
        });
        strip->addWidget(chip);
        m_chips[i] = chip;
    }

    m_groups->setObjectName(QStringLiteral("guideGroupPicker"));
    m_groups->setPlaceholderText(QStringLiteral("Group"));
    connect(m_groups, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            Q_EMIT groupChosen(m_groups->itemText(index));
    });
    m_count->setObjectName(QStringLiteral("guideCount"));
    setTextRole(m_count, TextRole::Secondary);
    arrange(true);
}

QPushButton *EpgToolbar::chip(EpgFilterKind filter) const
{
    return filter == EpgFilterKind::group ? nullptr : m_chips[int(filter)];
}

QString EpgToolbar::countText() const
{
    return m_count->text();
}

void EpgToolbar::setState(EpgFilterKind filter, const std::optional<QString> &group, const QStringList &groups,
                          qsizetype visible, qsizetype total)
{
    for (int i = 0; i < 3; ++i)
        m_chips[i]->setChecked(int(filter) == i);
    {
        const QSignalBlocker block(m_groups);
        QStringList current;
        for (int i = 0; i < m_groups->count(); ++i)
            current.append(m_groups->itemText(i));
        if (current != groups) {
            m_groups->clear();
            m_groups->addItems(groups);
        }
        m_groups->setCurrentIndex(filter == EpgFilterKind::group && group ? int(groups.indexOf(*group)) : -1);
    }
    m_groups->setEnabled(!groups.isEmpty());
    m_count->setText(guide::countText(visible, total));
}

void EpgToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool oneRow = event->size().width() >= guide::kToolbarOneRowWidth;
    if (oneRow != m_oneRow || !m_arranged)
        arrange(oneRow);
}

void EpgToolbar::arrange(bool oneRow)
{
    m_oneRow = oneRow;
    m_arranged = true;
    delete layout();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(space3, space3, space3, space3);
    if (oneRow) {
        m_groups->setFixedWidth(pickerWidth);
        grid->setHorizontalSpacing(0);
        grid->addWidget(m_search, 0, 0);
        grid->setColumnMinimumWidth(1, space3);
        grid->addWidget(m_chipStrip, 0, 2);
        grid->setColumnMinimumWidth(3, space2);
        grid->addWidget(m_groups, 0, 4);
        grid->setColumnMinimumWidth(5, space3);
        grid->addWidget(m_count, 0, 6);
        grid->setColumnStretch(0, 1);
    } else {
        m_groups->setMinimumWidth(0);
        m_groups->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->setVerticalSpacing(space2);
        grid->addWidget(m_search, 0, 0);
        auto *row = new QHBoxLayout;
        row->setSpacing(space2);
        row->addWidget(m_chipStrip);
        row->addWidget(m_count);
        row->addStretch();
        grid->addLayout(row, 1, 0);
        grid->addWidget(m_groups, 2, 0);
    }
}

}  // namespace velmora
