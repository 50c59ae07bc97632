/*
 * Draws one grid cell per model row and supplies the geometry the screen needs to hit-test it.
 * paint() finds the tile's box with boxRect, picks the add tile or a profile's tile by the row's
 * id, and lays the focus ring over the result. The pencil is painted at the same editButtonRect
 * that clicks are tested against, so the two can't drift apart. Storing a new current id repaints
 * nothing by itself; whoever sets it must update the view.
 */
#include "ui/screens/profiles/profile_tile_delegate.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/profiles/avatar_image.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QPainter>

namespace velmora {

using namespace tokens;

namespace {

// Room around the box for the focus ring's glow and growth.
constexpr int kTileMargin = focusGlow + focusRingWidth + space1;

QFont nameFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(textBody);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Called after the tile's fill and before its face and text, so the veil tints the background
// only.
void paintHover(QPainter &painter, const QStyleOptionViewItem &option, const QRectF &box, const AppColors &colors)
{
    if (!(option.state & QStyle::State_MouseOver))
        return;
    QColor hover = colors.primaryText;
    hover.setAlphaF(0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    painter.drawRoundedRect(box, radiusCard, radiusCard);
}

}  // namespace

ProfileTileDelegate::ProfileTileDelegate(bool manage, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_manage(manage)
{
}

// Neither argument is read, so the screen can call this with empty ones to work out its column
// width.
QSize ProfileTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(profileTileWidth + 2 * kTileMargin, profileTileHeight + 2 * kTileMargin);
}

QRectF ProfileTileDelegate::boxRect(const QRect &itemRect)
{
    // Spare width is split between both sides, while spare height falls below the box: in an item
    // 20 wider than the tile, the box starts 10 from the left.
    return QRectF(itemRect.left() + (itemRect.width() - profileTileWidth) / 2.0, itemRect.top() + kTileMargin,
                  profileTileWidth, profileTileHeight);
}

QRect ProfileTileDelegate::editButtonRect(const QRect &itemRect)
{
    const QRectF box = boxRect(itemRect);
    // QRectF::right() is left plus width, the true edge, where QRect::right() would be one less.
    return QRect(int(box.right()) - space2 - iconSmall, int(box.top()) + space2, iconSmall, iconSmall);
}

void ProfileTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view hands the same painter to its other items, so the pen, brush, font and hints set
    // here must not leak out.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect(option.rect);
    if (index.data(TileListModel::IdRole).toString() == kAddTileId)
        paintAddTile(*painter, option, index, box);
    else
        paintProfileTile(*painter, option, index, box);
    if (option.state & QStyle::State_HasFocus) {
        // Only a TileGridView supplies an emphasis for the ring; in another widget it is drawn at
        // full strength.
        const auto *grid = qobject_cast<const TileGridView *>(option.widget);
        paintFocusRing(*painter, themeAt(option.widget), box, radiusCard, grid ? grid->focusEmphasis() : 1.0);
    }
    painter->restore();
}

void ProfileTileDelegate::paintProfileTile(QPainter &painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index, const QRectF &box) const
{
    const AppColors colors = AppColors::fromScheme(windowThemeOf(option.widget).scheme);
    const QColor color = index.data(TileListModel::TintRole).value<QColor>();
    const bool current = index.data(TileListModel::IdRole).toString() == m_currentId;
    QColor fill = color;
    fill.setAlphaF(profileTintOpacity);
    const qreal border = current ? selectedRing : 1;
    // Insets by half the border so that the stroke stays inside the box whether it is thin or the
    // thicker ring of the current profile.
    const QRectF shape = box.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(current ? color : colors.subtleBorder, border));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radiusCard, radiusCard);
    paintHover(painter, option, shape, colors);

    const QFont font = nameFont(option.font);
    const QFontMetrics metrics(font);
    const qreal faceHeight = 2 * profileAvatarRadius;
    // Centres the face, the gap and one line of name as a single block. With a box 200 high, a
    // face of 100, a gap of 8 and a line of 20, the block is 128 and starts 36 below the box's
    // top.
    const qreal top = box.top() + (box.height() - faceHeight - space2 - metrics.height()) / 2;
    const QPointF centre(box.center().x(), top + profileAvatarRadius);
    // toLocalFile() gives an empty string for a URL that isn't a local file, so a remote address
    // never reaches the painter.
    const QString avatar = index.data(TileListModel::ImageRole).toUrl().toLocalFile();
    if (!paintAvatarCircle(painter, avatar, centre, profileAvatarRadius)) {
        QFont emoji = option.font;
        emoji.setPixelSize(profileEmoji);
        painter.setFont(emoji);
        painter.setPen(colors.primaryText);
        const QRectF face(box.left(), top, box.width(), faceHeight);
        painter.drawText(face, Qt::AlignCenter, index.data(TileListModel::GlyphRole).toString());
    }
    // Set again because the emoji branch may have left its own, larger or smaller, font on the
    // painter; the name must be drawn with the font that metrics measured.
    painter.setFont(font);
    painter.setPen(colors.primaryText);
    const QRect nameRect(int(box.left()) + space2, int(top + faceHeight) + space2, int(box.width()) - 2 * space2,
                         metrics.height());
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
    // Takes the item's rectangle, not the box, because editButtonRect works out the box itself.
    if (m_manage)
        lineIcon(LineGlyph::pencil, colors.secondaryText).paint(&painter, editButtonRect(option.rect));
}

void ProfileTileDelegate::paintAddTile(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                       const QRectF &box) const
{
    const AppColors colors = AppColors::fromScheme(windowThemeOf(option.widget).scheme);
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors.subtleBorder, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, radiusCard, radiusCard);
    paintHover(painter, option, shape, colors);
    const QFontMetrics metrics(option.font);
    // The same block centring as on a profile's tile, with the plus icon standing where the face
    // would be.
    const int top = int(box.top() + (box.height() - textHeroIcon - space2 - metrics.height()) / 2);
    const QRect plus(int(box.center().x()) - textHeroIcon / 2, top, textHeroIcon, textHeroIcon);
    lineIcon(LineGlyph::plus, colors.tertiaryText).paint(&painter, plus);
    painter.setFont(option.font);
    painter.setPen(colors.secondaryText);
    painter.drawText(QRect(int(box.left()), plus.bottom() + space2, int(box.width()), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
}

}  // namespace velmora
