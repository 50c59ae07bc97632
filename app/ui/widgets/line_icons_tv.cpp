/*
 * Draws the television hub's glyphs with the caller's pen, whose width also sets the size of the
 * dots made with drawPoint. drawTvGlyph returns false, with nothing drawn, for other glyphs.
 */
#include "ui/widgets/line_icons_tv.h"

#include <QPainter>

namespace velmora {

namespace {

// One finder square of a QR code: a frame with a dot inside.
void drawFinder(QPainter &p, qreal x, qreal y)
{
    p.drawRect(QRectF(x, y, 6, 6));
    p.drawPoint(QPointF(x + 3, y + 3));
}

}  // namespace

bool drawTvGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::info:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.5));
        return true;
    case LineGlyph::qrCode:
        // Finders fill three corners, as in a real QR code; the fourth gets loose dots and lines
        // from 15 to 20.5, matching the span of the finders beside it.
        drawFinder(p, 3.5, 3.5);
        drawFinder(p, 14.5, 3.5);
        drawFinder(p, 3.5, 14.5);
        p.drawPoint(QPointF(15, 15));
        p.drawPoint(QPointF(20, 15));
        p.drawLine(QPointF(17.5, 17.5), QPointF(17.5, 20.5));
        p.drawLine(QPointF(15, 20.5), QPointF(20.5, 20.5));
        return true;
    case LineGlyph::downloadDone:
        p.drawLine(QPointF(6, 11), QPointF(10.5, 15.5));
        // Starts where the first stroke ends, at (10.5, 15.5), to form the tick.
        p.drawLine(QPointF(10.5, 15.5), QPointF(18.5, 6.5));
        p.drawLine(QPointF(5, 20), QPointF(19, 20));
        return true;
    default:
        return false;
    }
}

}  // namespace velmora
