/*
 * Draws the profile glyphs as outlines with the caller's pen. drawProfileGlyph returns true once a
 * glyph is drawn; the default case leaves the painter untouched and returns false.
 */
#include "ui/widgets/line_icons_profiles.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

void drawPencil(QPainter &p)
{
    QPainterPath body;
    body.moveTo(4, 20);
    body.lineTo(5, 15.5);
    body.lineTo(15.5, 5);
    body.lineTo(19, 8.5);
    body.lineTo(8.5, 19);
    body.closeSubpath();
    p.drawPath(body);
    // Both ends lie on the body's long edges (x + y is 20.5 on one, 27.5 on the other), so moving
    // the body means moving this line.
    p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
}

void drawSparkle(QPainter &p)
{
    QPainterPath star;
    star.moveTo(10, 3);
    // Each control point lies one unit off the centre (10, 11) both ways, which pulls the sides
    // inwards between the four tips.
    star.quadTo(11, 10, 17, 11);
    star.quadTo(11, 12, 10, 19);
    star.quadTo(9, 12, 3, 11);
    star.quadTo(9, 10, 10, 3);
    p.drawPath(star);
    p.drawLine(QPointF(18.5, 3), QPointF(18.5, 7));
    p.drawLine(QPointF(16.5, 5), QPointF(20.5, 5));
}

}  // namespace

bool drawProfileGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::personAdd:
        p.drawEllipse(QRectF(5, 3.5, 8, 8));
        // Only the upper half of the ellipse: shoulders from (17, 21) over (9, 14) to (1, 21),
        // centred under the head.
        p.drawArc(QRectF(1, 14, 16, 14), 0, 180 * 16);
        p.drawLine(QPointF(19, 6), QPointF(19, 13));
        p.drawLine(QPointF(15.5, 9.5), QPointF(22.5, 9.5));
        return true;
    case LineGlyph::pencil:
        drawPencil(p);
        return true;
    case LineGlyph::sparkle:
        drawSparkle(p);
        return true;
    case LineGlyph::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
        // The arc ends at y = 9.5, so these short lines carry the shackle down to the body's top
        // at 10.5.
        p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
        p.drawLine(QPointF(12, 14), QPointF(12, 17));
        return true;
    default:
        return false;
    }
}

}  // namespace velmora
