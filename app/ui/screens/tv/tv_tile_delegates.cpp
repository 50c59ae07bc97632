/*
 * Paints the hub's tiles: pictures with progress and texts for films, series and continue items,
 * and logos on a plain surface for channels. Both delegates take a focus value from 0 to 1 and
 * derive scale, lift, halo and ring from it, so a tile changes smoothly as that value moves.
 * raisedTile() comes first, because it transforms the painter and all that follows is drawn in the
 * tile's unscaled coordinates. The caller saves and restores the painter around it.
 */
#include "ui/screens/tv/tv_tile_delegates.h"

#include "ui/models/delegate_painting.h"
#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/tv/tv_paint.h"
#include "ui/theme/tv_look.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace tv_look;

namespace {

// Any widget other than a TileGridView gives no hover at all.
qreal hoverOf(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *view = qobject_cast<const TileGridView *>(option.widget);
    return view ? view->hoverEmphasis(index) : 0.0;
}

// Grows the painter's frame about box's centre and lifts it, by focus.
void growAndLift(QPainter &p, const QRectF &box, qreal focus, int lift)
{
    // At focus 0 the scale is 1, at 0.5 it is halfway to focusScale. The lift is applied ahead of
    // the scaling, so it is not enlarged with the tile.
    const qreal scale = 1.0 + (focusScale - 1.0) * focus;
    p.translate(0, -lift * focus);
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
}

// The drop shadow under a focused tile and the accent's glow around it.
void paintHalo(QPainter &p, const QPainterPath &shape, qreal focus)
{
    if (focus <= 0)
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    // A soft edge made of strokes over each other: the widths go 3, 6, 9, 12 while the opacity
    // falls to a half, a third and a quarter of the first. The strokes also reach inside the
    // shape, where the tile painted afterwards covers them.
    for (int i = 1; i <= 4; ++i) {
        p.setPen(QPen(tvColour(dropShadow, focus * 0.25 / i), i * 3.0));
        p.drawPath(shape.translated(0, ringGlow / 2.0));
    }
    for (int i = 1; i <= 4; ++i) {
        p.setPen(QPen(tvColour(glow, focus * 0.5 / i), ringWidth + i * ringGlow / 4.0));
        p.drawPath(shape);
    }
    p.restore();
}

void paintRing(QPainter &p, const QRectF &box, qreal focus)
{
    if (focus <= 0)
        return;
    // A stroke is centred on its path, so the path lies half a ring outside the box and the ring's
    // inner edge meets the tile. The radius grows by the same half to keep the corners concentric.
    const qreal half = ringWidth / 2.0;
    QPainterPath ring;
    ring.addRoundedRect(box.adjusted(-half, -half, half, half), tileRadius + half, tileRadius + half);
    p.setPen(QPen(tvColour(accent, focus), ringWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ring);
}

// Readies p for a tile's box as focus has grown and lifted it, its halo painted; returns its rounded shape.
QPainterPath raisedTile(QPainter &p, const QRectF &box, qreal focus, int lift)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    growAndLift(p, box, focus, lift);
    QPainterPath shape;
    shape.addRoundedRect(box, tileRadius, tileRadius);
    paintHalo(p, shape, focus);
    return shape;
}

void paintTitle(QPainter &p, const QRectF &box, const QString &title, const QFont &font, int maxLines)
{
    const QRectF room = box.adjusted(channelLogoInset / 2.0, 0, -channelLogoInset / 2.0, 0);
    paintCentredLines(p, room, wrappedLines(title, font, room.width(), maxLines), font, tvColour(onPage));
}

void paintContained(QPainter &p, const QRectF &rect, const QImage &image)
{
    // The whole image is shown, never cropped: 200 by 100 in a square of 100 becomes 100 by 50,
    // with 25 free above and below.
    const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(rect.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), image);
}

void paintHover(QPainter &p, const QPainterPath &shape, qreal hover)
{
    if (hover > 0)
        p.fillPath(shape, tvColour(onPage, 0.08 * hover));
}

}  // namespace

TvTileDelegate::TvTileDelegate(QSize tileSize, int listHeight, ImageSource *images, QObject *parent)
    : ImageTileDelegate(images, parent)
    , m_tile(tileSize)
    , m_listHeight(listHeight)
{
}

QSize TvTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height must equal the view height the rail was given, and the extra width is the gap
    // between neighbours.
    return {m_tile.width() + tileGap, m_listHeight + tileTextBand};
}

QRectF TvTileDelegate::boxIn(const QRect &item) const
{
    // Centred in the list height and not in the whole cell, so the text band stays free below the
    // tile.
    return QRectF(item.left() + (item.width() - m_tile.width()) / 2.0,
                  item.top() + (m_listHeight - m_tile.height()) / 2.0 + ringWidth, m_tile.width(), m_tile.height());
}

void TvTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Tile *tile = tileOf(index);
    if (!tile)
        return;
    const qreal focus = focusEmphasisOf(option);
    const QRectF box = boxIn(option.rect);
    QPainter &p = *painter;
    p.save();
    const QPainterPath shape = raisedTile(p, box, focus, tileLift);

    const QImage image = imageFor(images(), tile->image, m_tile, option.widget);
    // Without a picture the tile shows its title on a plain surface, in up to three lines.
    if (!image.isNull()) {
        paintImage(p, box, tileRadius, image);
    } else {
        p.fillPath(shape, tvColour(surface));
        paintTitle(p, box, tile->title, pixelFont(option.font, textTileTitle, QFont::DemiBold), 3);
    }
    // No progress means no track either. The clip keeps the bar inside the rounded corners, and
    // the cap keeps it inside the tile: 0.4 fills 120 of 300, while 1.2 fills 300.
    if (tile->progress > 0) {
        p.save();
        p.setClipPath(shape);
        const QRectF track(box.left(), box.bottom() - tileProgress, box.width(), tileProgress);
        p.fillRect(track, tvColour(progressTrack));
        p.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * std::min(tile->progress, 1.0), tileProgress)),
                   tvColour(accent));
        p.restore();
    }
    paintHover(p, shape, hoverOf(option, index));
    paintRing(p, box, focus);
    // The texts are painted after restore(), without the scaling, so the grown tile's lower edge
    // is worked out here. With a height of 100 and a scale of 1.1 it lies 55 below the centre
    // instead of 50.
    const qreal grownBottom = box.center().y() + box.height() * (1.0 + (focusScale - 1.0) * focus) / 2;
    p.restore();

    if (focus <= 0)
        return;
    // The texts under the focused tile, fading in with the ring.
    p.save();
    const QFont titleFont = pixelFont(option.font, textTileTitle, QFont::DemiBold);
    const QFont subtitleFont = pixelFont(option.font, textTileSubtitle);
    const QFontMetricsF titleMetrics(titleFont);
    // Subtracting the lift makes the texts follow the tile upwards; ringWidth leaves room for the
    // ring.
    const QRectF titleRect(box.left(), grownBottom - tileLift * focus + ringWidth + 2, box.width(), titleMetrics.height());
    p.setFont(titleFont);
    p.setPen(tvColour(onPage, focus));
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop,
               titleMetrics.elidedText(tile->title, Qt::ElideRight, titleRect.width()));
    if (!tile->subtitle.isEmpty()) {
        const QFontMetricsF subtitleMetrics(subtitleFont);
        const QRectF subtitleRect(box.left(), titleRect.bottom(), box.width(), subtitleMetrics.height());
        p.setFont(subtitleFont);
        p.setPen(tvColour(dimText, focus));
        p.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignTop,
                   subtitleMetrics.elidedText(tile->subtitle, Qt::ElideRight, subtitleRect.width()));
    }
    p.restore();
}

QSize ChannelTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {channelTile.width() + tileGap, channelRailList};
}

void ChannelTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Tile *tile = tileOf(index);
    if (!tile)
        return;
    const qreal focus = focusEmphasisOf(option);
    const QRectF box(option.rect.left() + (option.rect.width() - channelTile.width()) / 2.0,
                     option.rect.top() + (option.rect.height() - channelTile.height()) / 2.0, channelTile.width(),
                     channelTile.height());
    QPainter &p = *painter;
    p.save();
    const QPainterPath shape = raisedTile(p, box, focus, channelLift);
    p.fillPath(shape, tvColour(surface));
    // The image is requested at the size left inside the insets, the same area it is then drawn
    // in.
    const QSize logoSize = box.adjusted(channelLogoInset, channelLogoInset, -channelLogoInset, -channelLogoInset).size().toSize();
    const QImage logo = imageFor(images(), tile->image, logoSize, option.widget);
    if (!logo.isNull())
        paintContained(p, box.adjusted(channelLogoInset, channelLogoInset, -channelLogoInset, -channelLogoInset), logo);
    else
        paintTitle(p, box, tile->title, pixelFont(option.font, textTileTitle, QFont::DemiBold), 2);
    paintHover(p, shape, hoverOf(option, index));
    // The thin border fades out as the ring fades in: at focus 0.25 it keeps three quarters of its
    // opacity, and at 1 it is skipped.
    if (focus < 1) {
        p.setPen(QPen(tvColour(thinBorder, 1 - focus), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    paintRing(p, box, focus);
    p.restore();
}

}  // namespace velmora
