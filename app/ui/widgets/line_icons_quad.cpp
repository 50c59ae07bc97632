/*
 * Draws the multi-view's glyphs from fixed coordinates and, for repeated shapes, short loops. A
 * true result means the glyph was drawn; false means the painter was not touched.
 */
#include "ui/widgets/line_icons_quad.h"

#include <QPainter>
#include <QPolygonF>

namespace velmora {

bool drawQuadGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::speaker:
    case LineGlyph::muted:
        // Both glyphs share this cone; only the marks to its right differ.
        p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(8, 9), QPointF(13, 5), QPointF(13, 19), QPointF(8, 15),
                                 QPointF(4, 15)}));
        if (glyph == LineGlyph::speaker) {
            // From -60 to 60 degrees, in sixteenths, the arc opens around the three o'clock
            // direction, away from the cone.
            p.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(11, 5, 10, 14), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(16, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(16, 15));
        }
        return true;
    case LineGlyph::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        return true;
    case LineGlyph::grid:
        // Squares of 7 units at 4 and 13 leave a gap of 2 between them and a margin of 4 around.
        for (const QPointF corner : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13), QPointF(13, 13)})
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
        return true;
    // Bars rise from y = 19 and grow by 3.5: the first is 4 units high at x = 5, the last 14.5 at
    // x = 18.5.
    case LineGlyph::connections:
        // Streams side by side, the way the budget counts them.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5 + i * 4.5, 19), QPointF(5 + i * 4.5, 19 - 4 - i * 3.5));
        return true;
    default:
        return false;
    }
}

}  // namespace velmora
