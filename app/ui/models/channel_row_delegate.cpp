#include "ui/models/channel_row_delegate.h"

#include "ui/models/channel_list_model.h"
#include "ui/models/delegate_painting.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

using namespace tokens;

constexpr int kLogo = 40;
constexpr int kRowHeight = kLogo + 2 * space3;
constexpr int kStar = space6;

QString secondLine(const QModelIndex &index)
{
    const QString group = index.data(ChannelListModel::GroupRole).toString();
    const QString nowNext = index.data(ChannelListModel::NowNextRole).toString();
    if (group.isEmpty())
        return nowNext;
    return nowNext.isEmpty() ? group : group + QStringLiteral(" · ") + nowNext;
}

}  // namespace

ChannelRowDelegate::ChannelRowDelegate(ImageSource *images, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
{
}

QRect ChannelRowDelegate::starRect(const QRect &row)
{
    return QRect(row.right() - space4 - kStar, row.center().y() - kStar / 2, kStar, kStar);
}

QSize ChannelRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : columnNarrow, kRowHeight);
}

void ChannelRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = themeAt(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF card = paintRowCard(*painter, theme, row, option.state & QStyle::State_Selected,
                                     option.state & QStyle::State_MouseOver);

    const QString name = index.data(Qt::DisplayRole).toString();
    const QRectF logo(row.left() + space4, row.center().y() - kLogo / 2.0, kLogo, kLogo);
    const QImage image = imageFor(m_images, index.data(ChannelListModel::LogoRole).toUrl(), QSize(kLogo, kLogo),
                                  option.widget);
    if (image.isNull())
        paintPlaceholder(*painter, theme, logo, radiusSmall, name);
    else
        paintImage(*painter, logo, radiusSmall, image);

    const QRect star = starRect(row);
    const int textLeft = int(logo.right()) + space3;
    const QRect text(textLeft, row.top() + space3, star.left() - space3 - textLeft, row.height() - 2 * space3);
    QFont nameFont = option.font;
    nameFont.setPixelSize(textBody);
    nameFont.setWeight(QFont::DemiBold);
    QFont lineFont = option.font;
    lineFont.setPixelSize(textCaption);
    const QFontMetrics nameMetrics(nameFont), lineMetrics(lineFont);
    const QString line = secondLine(index);
    const int nameTop = line.isEmpty() ? text.center().y() - nameMetrics.height() / 2 : text.top();
    painter->setFont(nameFont);
    painter->setPen(option.state & QStyle::State_Selected ? theme.scheme.onPrimaryContainer : colors.primaryText);
    painter->drawText(QRect(text.left(), nameTop, text.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, text.width()));
    if (!line.isEmpty()) {
        painter->setFont(lineFont);
        painter->setPen(colors.secondaryText);
        painter->drawText(QRect(text.left(), text.bottom() - lineMetrics.height(), text.width(), lineMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, lineMetrics.elidedText(line, Qt::ElideRight, text.width()));
    }

    const bool favourite = index.data(ChannelListModel::FavouriteRole).toBool();
    QFont starFont = option.font;
    starFont.setPixelSize(textTitle);
    painter->setFont(starFont);
    painter->setPen(favourite ? theme.accent : colors.tertiaryText);
    painter->drawText(star, Qt::AlignCenter, favourite ? QStringLiteral("★") : QStringLiteral("☆"));

    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, theme, card, radiusMedium, 1.0);
    painter->restore();
}

}  // namespace velmora
