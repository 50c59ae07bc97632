/*
 * Draws three glyphs straight from fixed coordinates on the 24-unit grid.
 */
#include "ui/widgets/line_icons_offline.h"

#include <QPainter>

namespace velmora {

bool drawOfflineGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // One polyline, so that the two hands share a proper pen join at the centre.
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
        return true;
    case LineGlyph::bin:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        // Handle and body are open polylines that begin and end on the lid's line at y = 6.5,
        // which closes them to the eye. The body narrows from 12 units to 10 at the bottom.
        p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)}));
        p.drawPolyline(QPolygonF({QPointF(6, 6.5), QPointF(7, 20), QPointF(17, 20), QPointF(18, 6.5)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
        return true;
    case LineGlyph::cancelCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        return true;
    default:
        return false;
    }
}

}  // namespace velmora
