/*
 * Draws the hub's three kinds of tile directly with the view's painter. Each sizeHint asks for the
 * picture plus hubTileMargin on both sides, and the matching paint insets by the same margin, so
 * the focus ring painted last has room around the picture. The shortcut tiles find their look by
 * row number in a list set apart from the model, while the other two read a Tile from the index.
 * Pictures come through imageFor, and a null one leaves a plain fill, gradient or glyph in view.
 */
#include "ui/screens/home/hub_delegates.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_tokens.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace hub_look;
using namespace tokens;

namespace {

// The size hints add this up for the text under a picture, measured in the font the view hands in,
// so a tile grows with that font.
int hubLineHeight(const QFont &base, int pixels)
{
    return QFontMetrics(pixelFont(base, pixels)).height();
}

void drawHubGlyph(QPainter &painter, LineGlyph glyph, const QRectF &box, const QColor &color)
{
    // The glyph is drawn in grid units, so the origin moves to the box's corner and the scale maps
    // one grid square onto the box. The restore puts tile coordinates back for whatever is drawn
    // next.
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / kLineGlyphGrid, box.height() / kLineGlyphGrid);
    drawLineGlyph(painter, glyph, color, LineWeight::regular);
    painter.restore();
}

// One line of text elided into rect.
void drawHubLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, int(rect.width())));
}

void paintHubBar(QPainter &painter, const QRectF &track, double progress, const QColor &fill)
{
    painter.fillRect(track, QColor::fromRgba(heroBarTrack));
    // Clamping keeps the fill inside the track for a progress outside 0 to 1. A progress of 0.25
    // on a track 320 wide fills 80.
    painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * std::clamp(progress, 0.0, 1.0), track.height())), fill);
}

}  // namespace

int hubTileMargin()
{
    // This is the room on one side: size hints add it twice per dimension, paint insets by it
    // once. A ring that grows beyond this sum would leave the tile's own rectangle.
    return focusGlow + focusRingWidth;
}

QSize MediaTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The label lies inside the picture, so neither the font nor the row changes the size.
    return QSize(mediaTileWidth + 2 * hubTileMargin(), mediaTileHeight + 2 * hubTileMargin());
}

// Splits the box into two half-width columns, each sharing its full height among its own posters.
// With three posters the left column shows two at half height and the right one at full height. A
// single poster fills the left half and leaves the right half to the gradient.
void MediaTileDelegate::paintCollage(QPainter &painter, const QRectF &box, const QStringList &posters,
                                     const QWidget *view) const
{
    const qreal half = box.width() / 2;
    // Left column: the 1st and 3rd; right column: the 2nd and 4th.
    for (int column = 0; column < 2; ++column) {
        QStringList shown;
        for (int i = column; i < std::min<qsizetype>(posters.size(), 4); i += 2)
            shown << posters[i];
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const qreal height = box.height() / qreal(shown.size());
            const QRectF cell(box.left() + column * half, box.top() + i * height, half, height);
            const QImage image = imageFor(images(), QUrl(shown[i]), cell.size().toSize(), view);
            // A poster without an image is skipped but keeps its cell, so the others do not move
            // and the gradient shows there.
            if (!image.isNull())
                paintImage(painter, cell, 0, image);
        }
    }
}

// Paints from back to front: gradient, collage, shade, accent bar, glyph, dot and label, then the
// ring. The order matters, since each layer covers the ones before it.
void MediaTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The looks are set separately from the model's rows, so a row beyond the list draws nothing
    // instead of reading past its end.
    if (index.row() >= m_looks.size())
        return;
    const MediaTileLook &look = m_looks[index.row()];
    const AppTheme &theme = windowThemeOf(option.widget);
    const int margin = hubTileMargin();
    const QRectF box = QRectF(option.rect).adjusted(margin, margin, -margin, -margin);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(box, radiusCard, radiusCard);
    // The clip rounds the corners of everything up to the label, including the plain rectangles
    // and the part of the glyph that hangs outside the box.
    painter->setClipPath(shape);
    QLinearGradient back(box.topLeft(), box.bottomRight());
    back.setColorAt(0, QColor::fromRgba(look.colours.from));
    back.setColorAt(1, QColor::fromRgba(look.colours.to));
    painter->fillRect(box, back);
    if (!look.posters.isEmpty()) {
        painter->setOpacity(collageOpacity);
        paintCollage(*painter, box, look.posters, option.widget);
        // Opacity belongs to the painter, so without this reset the shade, bar, glyph and label
        // would be faded too.
        painter->setOpacity(1.0);
    }
    QLinearGradient shade(box.topRight(), box.bottomLeft());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, QColor::fromRgba(mediaShade));
    painter->fillRect(box, shade);
    const QColor accent = QColor::fromRgba(look.colours.accent);
    painter->fillRect(QRectF(box.left(), box.bottom() - mediaBar, box.width(), mediaBar), accent);
    // The big glyph hangs over the top right corner.
    drawHubGlyph(*painter, look.glyph, QRectF(box.right() - mediaIcon * 0.75, box.top() - mediaIcon * 0.25, mediaIcon, mediaIcon),
              QColor::fromRgba(mediaIconColor));
    const QFont label = pixelFont(option.font, mediaLabel, QFont::Black);
    const int labelHeight = QFontMetrics(label).height();
    // The text starts after the padding, the dot and the gap, and ends one padding short of the
    // right edge. Its bottom sits one padding above the accent bar.
    const QRectF labelRect(box.left() + space3 + mediaDot + space2, box.bottom() - space3 - mediaBar - labelHeight,
                           box.width() - 2 * space3 - mediaDot - space2, labelHeight);
    painter->setBrush(accent);
    painter->setPen(Qt::NoPen);
    painter->drawEllipse(QRectF(box.left() + space3, labelRect.center().y() - mediaDot / 2.0, mediaDot, mediaDot));
    drawHubLine(*painter, labelRect, index.data(Qt::DisplayRole).toString(), label, Qt::white);
    // The ring lies around the box, so the rounded clip would cut it off.
    painter->setClipping(false);
    paintFocusRing(*painter, theme, box, radiusCard, focusEmphasisOf(option));
    painter->restore();
}

QSize ContinueTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int frame = continueTileWidth * 9 / 16;
    // Both text lines are always counted, even for a tile without a subtitle, so the tiles of a
    // row keep one height.
    return QSize(continueTileWidth + 2 * hubTileMargin(),
                 frame + space2 + hubLineHeight(option.font, textLabel) + hubLineHeight(option.font, textCaption) + 2 * hubTileMargin());
}

void ContinueTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Tile *tile = tileOf(index);
    if (!tile)
        return;
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const int margin = hubTileMargin();
    const QRectF frame(option.rect.left() + margin, option.rect.top() + margin, continueTileWidth, continueTileWidth * 9 / 16.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(frame, radiusCard, radiusCard);
    // This inner save holds only the clip; the outer one covers the whole tile.
    painter->save();
    painter->setClipPath(shape);
    const QImage image = imageFor(images(), tile->image, frame.size().toSize(), option.widget);
    if (image.isNull())
        painter->fillRect(frame, colors.subtleSurface);
    else
        paintImage(*painter, frame, 0, image);
    QLinearGradient shade(frame.topLeft(), frame.bottomLeft());
    shade.setColorAt(0, Qt::transparent);
    shade.setColorAt(1, QColor::fromRgba(continueShade));
    painter->fillRect(frame, shade);
    // Drawn while the clip is on, so the bar's ends follow the frame's rounded bottom corners.
    paintHubBar(*painter, QRectF(frame.left(), frame.bottom() - thinBar, frame.width(), thinBar), tile->progress, theme.accent);
    drawHubGlyph(*painter, LineGlyph::playCircle,
              QRectF(frame.right() - space2 - playIcon, frame.top() + space2, playIcon, playIcon), Qt::white);
    // Drops the clip before the title, subtitle and ring, which fall outside the frame.
    painter->restore();
    const QFont title = pixelFont(option.font, textLabel, QFont::DemiBold);
    const QRectF titleRect(frame.left(), frame.bottom() + space2, frame.width(), QFontMetrics(title).height());
    drawHubLine(*painter, titleRect, tile->title, title, colors.primaryText);
    if (!tile->subtitle.isEmpty()) {
        const QFont subtitle = pixelFont(option.font, textCaption);
        drawHubLine(*painter, QRectF(frame.left(), titleRect.bottom(), frame.width(), QFontMetrics(subtitle).height()),
                 tile->subtitle, subtitle, colors.tertiaryText);
    }
    paintFocusRing(*painter, theme, frame, radiusCard, focusEmphasisOf(option));
    painter->restore();
}

QSize RecentChannelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(channelTileWidth + 2 * hubTileMargin(),
                 channelLogoHeight + space2 + hubLineHeight(option.font, textLabel) + 2 * hubTileMargin());
}

void RecentChannelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Tile *tile = tileOf(index);
    if (!tile)
        return;
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const int margin = hubTileMargin();
    // Only the card is framed by the ring; the name goes below it, in the line that sizeHint adds.
    const QRectF card(option.rect.left() + margin, option.rect.top() + margin, channelTileWidth, channelLogoHeight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, radiusCard, radiusCard);
    painter->fillPath(shape, colors.subtleSurface);
    const QImage logo = tile->image.isEmpty() ? QImage()
                                              : imageFor(images(), tile->image, (card.size() * 0.7).toSize(), option.widget);
    // Covers both a channel without a logo address and a logo for which no image was returned.
    if (logo.isNull()) {
        const QRectF glyph(card.center().x() - channelGlyph / 2.0, card.center().y() - channelGlyph / 2.0, channelGlyph,
                           channelGlyph);
        drawHubGlyph(*painter, LineGlyph::television, glyph, colors.secondaryText);
    } else {
        // Fits the logo into 70 percent of the card with its proportions kept. On a card of 200 by
        // 100 the room is 140 by 70, so a square logo becomes 70 by 70, centred.
        const QSizeF fitted = QSizeF(logo.size()).scaled(card.size() * 0.7, Qt::KeepAspectRatio);
        painter->drawImage(QRectF(card.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), logo);
    }
    const QFont name = pixelFont(option.font, textLabel);
    const QRectF nameRect(card.left(), card.bottom() + space2, card.width(), QFontMetrics(name).height());
    painter->setFont(name);
    painter->setPen(colors.primaryText);
    painter->drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                      QFontMetrics(name).elidedText(tile->title, Qt::ElideRight, int(nameRect.width())));
    paintFocusRing(*painter, theme, card, radiusCard, focusEmphasisOf(option));
    painter->restore();
}

}  // namespace velmora
