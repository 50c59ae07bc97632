/*
 * Draws outline glyphs with the pen the caller set, on the 24-unit grid. drawLibraryGlyph is the
 * way in: it draws simple shapes in place, sends longer ones to the helpers, and returns false
 * with nothing drawn for a glyph it has no case for.
 */
#include "ui/widgets/line_icons_library.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

void triangle(QPainter &p, QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.drawPath(path);
}

// Eight rays at 45 degree steps run from radius 7.5 to 9.5, clear of the disc's 4.5. As y grows
// downwards, i = 2 gives the ray from (12, 19.5) to (12, 21.5).
void drawSun(QPainter &p, bool half)
{
    const QPointF c(12, 12);
    p.drawEllipse(c, 4.5, 4.5);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(c + QPointF(std::cos(a) * 7.5, std::sin(a) * 7.5), c + QPointF(std::cos(a) * 9.5, std::sin(a) * 9.5));
    }
    if (half) {
        QPainterPath shade;
        shade.moveTo(12, 7.5);
        // Follows the disc's own outline from the top, counter-clockwise over the left, to the
        // bottom; closing the path then fills the left half.
        shade.arcTo(QRectF(7.5, 7.5, 9, 9), 90, 180);
        shade.closeSubpath();
        p.setBrush(p.pen().color());
        p.drawPath(shade);
        p.setBrush(Qt::NoBrush);
    }
}

void drawFilm(QPainter &p)
{
    p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
    p.drawLine(QPointF(8, 3), QPointF(8, 21));
    p.drawLine(QPointF(16, 3), QPointF(16, 21));
    // Steps of 4.5 divide the 18-unit height into four equal holes on each side.
    for (const double y : {7.5, 12.0, 16.5}) {
        p.drawLine(QPointF(4, y), QPointF(8, y));
        p.drawLine(QPointF(16, y), QPointF(20, y));
    }
}

void drawServer(QPainter &p)
{
    for (const double top : {3.5, 10.0, 16.5}) {
        p.drawRoundedRect(QRectF(4, top, 16, 4.5), 1.5, 1.5);
        // A point takes its size from the pen's width.
        p.drawPoint(QPointF(7.5, top + 2.25));
    }
}

// The curves mirror each other about x = 12 (control points 4 and 20, 2.5 and 21.5), so a change
// on one side needs its twin on the other.
void drawHeart(QPainter &p)
{
    QPainterPath heart;
    heart.moveTo(12, 20);
    heart.cubicTo(4, 14.5, 2.5, 10, 4.5, 7);
    heart.cubicTo(6.5, 4, 10.5, 4.5, 12, 8);
    heart.cubicTo(13.5, 4.5, 17.5, 4, 19.5, 7);
    heart.cubicTo(21.5, 10, 20, 14.5, 12, 20);
    p.drawPath(heart);
}

}  // namespace

bool drawLibraryGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::film: drawFilm(p); return true;
    case LineGlyph::history:
        // drawArc counts in sixteenths of a degree, unlike QPainterPath. From 200 degrees, 320
        // clockwise ends at 240, and the arrow head sits by the start of the arc.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -320 * 16);
        p.drawLine(QPointF(4.5, 9), QPointF(4.3, 13.2));
        p.drawLine(QPointF(4.3, 13.2), QPointF(8, 11.5));
        p.drawLine(QPointF(12, 8), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15, 14));
        return true;
    case LineGlyph::playCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        triangle(p, {10, 8.5}, {15.5, 12}, {10, 15.5});
        return true;
    case LineGlyph::home:
        p.drawLine(QPointF(3, 11), QPointF(12, 3.5));
        p.drawLine(QPointF(12, 3.5), QPointF(21, 11));
        p.drawRect(QRectF(6, 10, 12, 10));
        p.drawRect(QRectF(10.5, 14, 3, 6));
        return true;
    case LineGlyph::server: drawServer(p); return true;
    case LineGlyph::sun: drawSun(p, false); return true;
    case LineGlyph::autoBrightness: drawSun(p, true); return true;
    case LineGlyph::stop: p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5); return true;
    case LineGlyph::heart: drawHeart(p); return true;
    default: return false;
    }
}

}  // namespace velmora
