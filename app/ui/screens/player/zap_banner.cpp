/*
 * Lays out a click-through layer with a panel at its top centre that holds the logo, two text
 * lines and the live mark. The channel is fixed at construction and kept as a copy; after that
 * only the detail line changes, through setNowTitle, which the constructor also calls once so that
 * the line has a text from the start. The two text getters read the labels themselves.
 */
#include "ui/screens/player/zap_banner.h"

#include "ui/screens/player/player_channel_logo.h"
#include "ui/theme/text_role.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

ZapBanner::ZapBanner(const Channel &channel, std::shared_ptr<ImageLoader> images, QWidget *parent)
    : QWidget(parent)
    , m_channel(channel)
    , m_panel(new QWidget(this))
    , m_name(plainLabel(channel.name))
    , m_detail(plainLabel())
    , m_logo(new PlayerChannelLogo(channel, std::move(images), tokens::channelLogo, m_panel))
{
    setObjectName(QStringLiteral("zapBannerLayer"));
    // Applies to the child widgets too, so clicks on the panel or the logo reach what lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(tokens::space6, tokens::zapBannerTop, tokens::space6, 0);
    outer->addWidget(m_panel, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch();

    m_panel->setObjectName(QStringLiteral("zapBanner"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setMaximumWidth(tokens::zapBannerMaxWidth);
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(tokens::space3, tokens::space3, tokens::space4, tokens::space3);
    row->setSpacing(tokens::space3);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    m_name->setObjectName(QStringLiteral("zapBannerName"));
    setTextRole(m_name, TextRole::Strong);
    m_detail->setObjectName(QStringLiteral("zapBannerDetail"));
    setTextRole(m_detail, TextRole::Secondary);
    text->addWidget(m_name);
    text->addWidget(m_detail);
    row->addLayout(text, 1);
    auto *mark = plainLabel(QStringLiteral("LIVE"));
    mark->setObjectName(QStringLiteral("zapBannerLive"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    setNowTitle(QString());
}

// Without a title, a channel in group "News" shows "News"; a group that is absent or empty falls
// through to "Live TV". Passing an empty title later brings the fallback back.
void ZapBanner::setNowTitle(const QString &title)
{
    QString detail = title;
    if (detail.isEmpty())
        detail = m_channel.group.value_or(QString());
    if (detail.isEmpty())
        detail = QStringLiteral("Live TV");
    m_detail->setText(detail);
}

QString ZapBanner::nameText() const
{
    return m_name->text();
}

QString ZapBanner::detailText() const
{
    return m_detail->text();
}

}  // namespace velmora
