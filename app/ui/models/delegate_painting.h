#pragma once

// Painting shared by the list and tile delegates: images from an ImageSource, their placeholder, and the
// focus ring. Colours come from the theme at paint time, so a theme switch repaints correctly.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QUrl>

class QPainter;
class QWidget;

namespace velmora {

class ImageSource;
struct AppTheme;

// The image for url at the size of target, or a null image (then paint a placeholder). A miss asks source
// to get it and repaints the view that painted (option.widget) when it arrives.
[[nodiscard]] QImage imageFor(ImageSource *source, const QUrl &url, QSize size, const QWidget *paintedIn);

// The base font at a pixel size and weight, for text a delegate paints.
[[nodiscard]] QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);

// A rounded block in the subtle surface colour with the first letter of text in its middle.
void paintPlaceholder(QPainter &painter, const AppTheme &theme, const QRectF &rect, qreal radius, const QString &text);

// A rounded box with a small television drawn in it: the picture of a channel without a logo.
void paintChannelGlyph(QPainter &painter, const QWidget *paintedIn, const QRectF &rect);

// A channel's logo faded in as it arrives; the glyph while it loads, when it failed or there is none.
void paintLogo(QPainter &painter, ImageSource *images, const QUrl &url, const QRectF &rect, const QWidget *paintedIn);

// An image scaled to cover rect, clipped to its rounded corners.
void paintImage(QPainter &painter, const QRectF &rect, qreal radius, const QImage &image);

// A list row's rounded card, filled when the row is selected or under the pointer; returns the card.
[[nodiscard]] QRectF paintRowCard(QPainter &painter, const AppTheme &theme, const QRect &row, bool selected, bool hovered);

// The accent ring with a soft glow; emphasis 0 draws nothing, 1 the full ring grown by 4 %.
void paintFocusRing(QPainter &painter, const AppTheme &theme, const QRectF &tile, qreal radius, qreal emphasis);

}  // namespace velmora
