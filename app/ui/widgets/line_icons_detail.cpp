/*
 * Draws two glyphs with the caller's pen on the 24-unit grid. drawDetailGlyph picks the helper and
 * answers true, or draws nothing and answers false.
 */
#include "ui/widgets/line_icons_detail.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

// Three linked dots.
void drawShare(QPainter &p)
{
    const QPointF a(17.5, 5.5);
    const QPointF b(6.5, 12);
    const QPointF c(17.5, 18.5);
    // The lines end about 2.9 units from the dots' centres, just outside the 2.6 radius, so they
    // don't cross the hollow dots.
    p.drawLine(QPointF(15, 7), QPointF(9, 10.5));
    p.drawLine(QPointF(9, 13.5), QPointF(15, 17));
    for (const QPointF &dot : {a, b, c})
        p.drawEllipse(dot, 2.6, 2.6);
}

// An open circle turning back on itself, with its arrow head at the top left.
void drawReplay(QPainter &p)
{
    QPainterPath arc;
    arc.arcMoveTo(QRectF(4.5, 5, 15, 15), 120);
    // Path angles are in degrees, counter-clockwise positive: 120 less 300 ends at 180, leaving a
    // 60 degree gap at the upper left.
    arc.arcTo(QRectF(4.5, 5, 15, 15), 120, -300);
    p.drawPath(arc);
    QPainterPath head;
    head.moveTo(5.5, 3.5);
    head.lineTo(8.3, 6.8);
    head.lineTo(4.3, 8.3);
    p.drawPath(head);
    p.setBrush(p.pen().color());
    QPainterPath play;
    play.moveTo(10.5, 9.5);
    play.lineTo(15, 12.5);
    play.lineTo(10.5, 15.5);
    play.closeSubpath();
    p.drawPath(play);
    // Back to an empty brush, or the next closed shape would be filled too.
    p.setBrush(Qt::NoBrush);
}

}  // namespace

bool drawDetailGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::share:
        drawShare(p);
        return true;
    case LineGlyph::replay:
        drawReplay(p);
        return true;
    default:
        return false;
    }
}

}  // namespace velmora
