#include "ui/screens/settings/settings_tile.h"

#include "ui/router/router.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmora {

using namespace tokens;

SettingsTile::SettingsTile(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(plainLabel(title, this))
    , m_subtitle(plainLabel(subtitle, this))
    , m_chevron(plainLabel(QStringLiteral("›"), this))
{
    setObjectName(QStringLiteral("settingsTile"));
    setAttribute(Qt::WA_StyledBackground);
    m_row->setContentsMargins(space4, space3, space4, space3);
    m_row->setSpacing(space4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("settingsTileTitle"));
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("settingsTileSubtitle"));
    m_subtitle->setWordWrap(true);
    setTextRole(m_subtitle, TextRole::Secondary);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts, 1);
    m_chevron->setObjectName(QStringLiteral("settingsChevron"));
    m_chevron->hide();
    m_row->addWidget(m_chevron);
    setPressable(false);
}

void SettingsTile::setTitle(const QString &title)
{
    m_title->setText(title);
}

void SettingsTile::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SettingsTile::setLeading(QWidget *leading)
{
    delete m_leading;
    m_leading = leading;
    if (leading)
        m_row->insertWidget(0, leading, 0, Qt::AlignVCenter);
}

void SettingsTile::setTrailing(QWidget *trailing)
{
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        m_row->insertWidget(m_row->indexOf(m_chevron), trailing, 0, Qt::AlignVCenter);
}

void SettingsTile::setChevron(bool shown)
{
    m_chevron->setVisible(shown);
}

void SettingsTile::setPressable(bool pressable)
{
    m_pressable = pressable;
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setStyleProperty(this, "pressable", pressable);
}

void SettingsTile::setTone(const QString &tone)
{
    setStyleProperty(m_title, "tone", tone);
}

QString SettingsTile::title() const
{
    return m_title->text();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

void SettingsTile::mousePressEvent(QMouseEvent *event)
{
    m_down = m_pressable && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void SettingsTile::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_down && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_down = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        Q_EMIT pressed();
}

void SettingsTile::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_pressable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT pressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void pushOnPress(SettingsTile *tile, const PlainRoute &route)
{
    tile->setPressable(true);
    tile->setChevron(true);
    QObject::connect(tile, &SettingsTile::pressed, tile, [tile, &route] {
        if (Router *router = Router::of(tile))
            router->push(route);
    });
}

SettingsList::SettingsList(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("settingsList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("settingsListBody"));
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, space2, 0, space6);
    m_column->setSpacing(0);
    m_column->addStretch();
    setWidget(body);
}

SettingsTile *SettingsList::addTile(const QString &title, const QString &subtitle)
{
    auto *tile = new SettingsTile(title, subtitle, widget());
    add(tile);
    return tile;
}

QWidget *SettingsList::add(QWidget *w)
{
    w->setParent(widget());
    m_column->insertWidget(m_column->count() - 1, w);
    return w;
}

QLabel *SettingsList::addHeading(const QString &text)
{
    QLabel *heading = plainLabel(text, widget());
    heading->setObjectName(QStringLiteral("settingsHeading"));
    add(heading);
    return heading;
}

QWidget *SettingsList::addDivider()
{
    return add(makeDivider(QStringLiteral("settingsDivider"), widget()));
}

void SettingsList::clear()
{
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(0);
        delete item->widget();
        delete item;
    }
}

}  // namespace velmora
