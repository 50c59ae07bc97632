#include "ui/models/tile_delegate.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

using namespace tokens;

// Room around the picture for the focus ring's glow and growth.
constexpr int kMargin = focusGlow + focusRingWidth + space1;

int titleHeight(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(textBody);
    return QFontMetrics(font).height() + space2;
}

}  // namespace

TileDelegate::TileDelegate(QSize imageSize, ImageSource *images, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_imageSize(imageSize)
    , m_images(images)
{
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(m_imageSize.width() + 2 * kMargin, m_imageSize.height() + titleHeight(option.font) + 2 * kMargin);
}

void TileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = themeAt(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF picture(option.rect.left() + (option.rect.width() - m_imageSize.width()) / 2.0,
                         option.rect.top() + kMargin, m_imageSize.width(), m_imageSize.height());
    const QString title = index.data(Qt::DisplayRole).toString();
    QPainterPath shape;
    shape.addRoundedRect(picture, radiusCard, radiusCard);
    const QImage image = imageFor(m_images, index.data(TileListModel::ImageRole).toUrl(), m_imageSize, option.widget);
    const QString glyph = index.data(TileListModel::GlyphRole).toString();
    if (!image.isNull()) {
        paintImage(*painter, picture, radiusCard, image);
    } else if (!glyph.isEmpty()) {
        const QVariant tint = index.data(TileListModel::TintRole);
        painter->fillPath(shape, tint.isValid() ? tint.value<QColor>() : colors.subtleSurface);
        QFont font = option.font;
        font.setPixelSize(int(picture.height() * 0.42));
        painter->setFont(font);
        painter->setPen(colors.primaryText);
        painter->drawText(picture, Qt::AlignCenter, glyph);
    } else {
        paintPlaceholder(*painter, theme, picture, radiusCard, title);
    }
    if (index.data(TileListModel::LoadingRole).toBool()) {
        QColor shade = theme.scheme.surface;
        shade.setAlphaF(0.55);
        painter->fillPath(shape, shade);
    }
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = colors.primaryText;
        hover.setAlphaF(0.06);
        painter->fillPath(shape, hover);
    }

    QFont titleFont = option.font;
    titleFont.setPixelSize(textBody);
    painter->setFont(titleFont);
    painter->setPen((option.state & QStyle::State_HasFocus) ? colors.primaryText : colors.secondaryText);
    const QRect titleRect(option.rect.left() + kMargin, int(picture.bottom()) + space2,
                          option.rect.width() - 2 * kMargin, QFontMetrics(titleFont).height());
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop,
                      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleRect.width()));

    if (option.state & QStyle::State_HasFocus) {
        const auto *grid = qobject_cast<const TileGridView *>(option.widget);
        paintFocusRing(*painter, theme, picture, radiusCard, grid ? grid->focusEmphasis() : 1.0);
    }
    painter->restore();
}

}  // namespace velmora
