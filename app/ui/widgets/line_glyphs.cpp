/*
 * Draws icons as strokes and fills in a fixed space centred on (12, 12); nothing here scales, so
 * the painter's transform decides their size on screen. drawLineGlyph sets the pen and an empty
 * brush, then asks one set of glyphs after another until one returns true. What none of them
 * claims goes to drawSheetGlyph, which passes the rest to drawBadgeGlyph, and a glyph unknown
 * there too draws nothing. The pen, the brush and in some cases the font stay changed on the
 * painter, so a caller that needs its own must save and restore them.
 */
#include "ui/widgets/line_glyphs.h"

#include "ui/widgets/line_icons_library.h"
#include "ui/widgets/line_icons_offline.h"
#include "ui/widgets/line_icons_quad.h"
#include "ui/widgets/line_icons_profiles.h"
#include "ui/widgets/line_icons_tv.h"
#include "ui/widgets/line_icons_detail.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

// Draws the two barbs of an arrow. (dx, dy) points from the tip back along the shaft, and adding
// the same vector turned by 90 degrees either way puts each barb at 45 degrees to it. For a tip at
// (19, 9) and (-4, 0) the barbs end at (15, 5) and (15, 13).
void arrowHead(QPainter &p, QPointF tip, double dx, double dy)
{
    p.drawLine(tip, tip + QPointF(dx - dy, dy + dx));
    p.drawLine(tip, tip + QPointF(dx + dy, dy - dx));
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    // Closed, so that the same path can be filled, as for play, or stroked with three joined
    // corners, as for the warning sign.
    path.closeSubpath();
    return path;
}

// A disc of radius 8 around (12, 12) with a smaller one of radius 7 cut out of its upper right.
// The cut is centred on (16, biteTop + 7), so a larger biteTop moves it down and changes how the
// horns are turned.
QPainterPath crescent(double biteTop)
{
    QPainterPath disc;
    disc.addEllipse(QRectF(4, 4, 16, 16));
    QPainterPath bite;
    bite.addEllipse(QRectF(9, biteTop, 14, 14));
    return disc.subtracted(bite);
}

void drawGear(QPainter &p)
{
    const QPointF c(12, 12);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        // Eight teeth, 45 degrees apart; the first runs from (19, 12) to (21.5, 12). They start at
        // radius 7, within the stroke of the ring at 6.5, so no gap shows between tooth and ring.
        p.drawLine(c + QPointF(std::cos(a) * 7, std::sin(a) * 7), c + QPointF(std::cos(a) * 9.5, std::sin(a) * 9.5));
    }
    p.drawEllipse(c, 6.5, 6.5);
    p.drawEllipse(c, 2.5, 2.5);
}

void drawVerified(QPainter &p)
{
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20, 5.5);
    shield.cubicTo(20, 13, 17, 18.5, 12, 21.5);
    // The left side mirrors the right one about x = 12, so each x here is 24 minus its partner: 17
    // and 7, 20 and 4. Closing the path draws the last edge, from (4, 5.5) back up to the point.
    shield.cubicTo(7, 18.5, 4, 13, 4, 5.5);
    shield.closeSubpath();
    p.drawPath(shield);
    p.drawLine(QPointF(8.5, 12), QPointF(11, 14.5));
    p.drawLine(QPointF(11, 14.5), QPointF(15.5, 9.5));
}

void drawTidy(QPainter &p)
{
    // A funnel: the line-up narrowed to what is watched.
    p.drawLine(QPointF(3.5, 5), QPointF(20.5, 5));
    p.drawLine(QPointF(3.5, 5), QPointF(10, 12.5));
    p.drawLine(QPointF(20.5, 5), QPointF(14, 12.5));
    p.drawLine(QPointF(10, 12.5), QPointF(10, 19.5));
    p.drawLine(QPointF(14, 12.5), QPointF(14, 17.5));
    // The left side of the spout runs 2 further down than the right one, which gives it a slanted
    // end.
    p.drawLine(QPointF(10, 19.5), QPointF(14, 17.5));
}

// The glyphs of bars and cards; false when the glyph is not one of them.
bool drawShellGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::television:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(8, 21), QPointF(16, 21));
        p.drawLine(QPointF(9, 2.5), QPointF(12, 5.5));
        p.drawLine(QPointF(15, 2.5), QPointF(12, 5.5));
        return true;
    case LineGlyph::night:
        p.drawPath(crescent(1.5));
        return true;
    case LineGlyph::person:
        p.drawEllipse(QRectF(8, 3.5, 8, 8));
        // QPainter counts arc angles in sixteenths of a degree, from three o'clock and
        // counter-clockwise. This is the upper half of the ellipse: shoulders from (20, 21) over y
        // = 14 to (4, 21).
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        return true;
    case LineGlyph::gear:
        drawGear(p);
        return true;
    case LineGlyph::refresh:
        // Runs from 60 to 340 degrees and leaves a gap of 80 on the right. The arc starts at about
        // (16, 5.1), which is where the arrow's tip is put; changing the start angle means moving
        // the tip as well.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        arrowHead(p, {16, 5.1}, -3.2, 0.4);
        return true;
    case LineGlyph::warning:
        p.drawPath(triangle({12, 3}, {22, 20.5}, {2, 20.5}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
        // The pen's round cap turns a single point into a dot as wide as the stroke.
        p.drawPoint(QPointF(12, 17.5));
        return true;
    case LineGlyph::update:
        p.drawArc(QRectF(3, 3, 18, 18), 0, 360 * 16);
        p.drawLine(QPointF(12, 7), QPointF(12, 16));
        arrowHead(p, {12, 16}, 0, -3.5);
        return true;
    case LineGlyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        return true;
    case LineGlyph::timer:
        p.drawEllipse(QPointF(12, 13.5), 8, 8);
        p.drawLine(QPointF(10, 2.5), QPointF(14, 2.5));
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        return true;
    case LineGlyph::verified:
        drawVerified(p);
        return true;
    case LineGlyph::tidy:
        drawTidy(p);
        return true;
    default:
        return false;
    }
}

void drawSkip(QPainter &p, bool back)
{
    // Both directions start at the top, (12, 4), where the arrow's tip is. A positive sweep runs
    // counter-clockwise and leaves the upper right quarter open; a negative one mirrors it and
    // leaves the upper left.
    p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, back ? 270 * 16 : -270 * 16);
    arrowHead(p, {12, 4}, back ? 3 : -3, 0);
    QFont font = p.font();
    // Counted in the painter's own units, so the figure grows and shrinks with the ring around it.
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(4, 4, 16, 16), Qt::AlignCenter, QStringLiteral("10"));
}

// Moving through what plays: play, pause, skips, channel steps, back.
bool drawTransportGlyph(QPainter &p, LineGlyph glyph, const QColor &color, LineWeight weight)
{
    switch (glyph) {
    case LineGlyph::back:
        // Here the weight changes the shape as well as the stroke: the bar's arrow has barbs
        // reaching 6 back from the tip, the other one 4.5 with a slightly shorter shaft.
        if (weight == LineWeight::bar) {
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            arrowHead(p, {5, 12}, 6, 0);
        } else {
            p.drawLine(QPointF(19, 12), QPointF(5.5, 12));
            arrowHead(p, {5, 12}, 4.5, 0);
        }
        return true;
    case LineGlyph::play:
        // fillPath and fillRect take their colour directly and leave the pen out, so these shapes
        // get no outline and keep sharp corners.
        p.fillPath(triangle({8, 5}, {19, 12}, {8, 19}), color);
        return true;
    case LineGlyph::pause:
        p.fillRect(QRectF(7, 5, 3.5, 14), color);
        p.fillRect(QRectF(13.5, 5, 3.5, 14), color);
        return true;
    case LineGlyph::rewind:
    case LineGlyph::forward:
        drawSkip(p, glyph == LineGlyph::rewind);
        return true;
    case LineGlyph::fastForward:
        // The tip of the first triangle touches the base of the second at x = 12.
        p.fillPath(triangle({3, 6}, {12, 12}, {3, 18}), color);
        p.fillPath(triangle({12, 6}, {21, 12}, {12, 18}), color);
        return true;
    case LineGlyph::skipNext:
        p.fillPath(triangle({6, 6}, {15, 12}, {6, 18}), color);
        p.fillRect(QRectF(16, 6, 2.5, 12), color);
        return true;
    case LineGlyph::swap:
        p.drawLine(QPointF(5, 9), QPointF(19, 9));
        arrowHead(p, {19, 9}, -4, 0);
        p.drawLine(QPointF(5, 15), QPointF(19, 15));
        arrowHead(p, {5, 15}, 4, 0);
        return true;
    case LineGlyph::up:
    case LineGlyph::down: {
        const bool up = glyph == LineGlyph::up;
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        // The shaft is the same both ways; only the tip changes ends. For up the barbs go from
        // (12, 5) to (7, 10) and (17, 10).
        arrowHead(p, {12, up ? 5.0 : 19.0}, 0, up ? 5 : -5);
        return true;
    }
    default:
        return false;
    }
}

QPainterPath heartPath()
{
    QPainterPath heart;
    // Starts at the lower tip, goes up the left side to the notch at (12, 7.5) and comes back down
    // the right. The right half mirrors the left about x = 12, so a change to a control point
    // needs the same change on the other side.
    heart.moveTo(12, 20);
    heart.cubicTo(4, 14.5, 2.5, 10.5, 3.5, 7.5);
    heart.cubicTo(4.8, 3.8, 10, 3.5, 12, 7.5);
    heart.cubicTo(14, 3.5, 19.2, 3.8, 20.5, 7.5);
    heart.cubicTo(21.5, 10.5, 20, 14.5, 12, 20);
    return heart;
}

// The library pages' sources, filters and poster badges (the film, server and outline heart are drawn with
// the search page's glyphs).
void drawBadgeGlyph(QPainter &p, LineGlyph glyph, const QColor &color)
{
    switch (glyph) {
    case LineGlyph::cloud: {
        QPainterPath cloud;
        cloud.moveTo(7, 18);
        // QPainterPath::arcTo takes whole degrees, unlike drawArc, and draws a line from the
        // current point to where the arc begins. The three arcs run clockwise over the left, top
        // and right bulges, ending at (18, 18), and closing the path gives the flat base.
        cloud.arcTo(QRectF(2.5, 10, 8, 8), 270, -180);
        cloud.arcTo(QRectF(6.5, 5, 10, 10), 160, -150);
        cloud.arcTo(QRectF(14, 9.5, 8, 8.5), 90, -180);
        cloud.closeSubpath();
        p.drawPath(cloud);
        break;
    }
    case LineGlyph::subscriptions:
        p.drawRoundedRect(QRectF(3, 9, 18, 12), 2, 2);
        p.drawLine(QPointF(5, 6), QPointF(19, 6));
        p.drawLine(QPointF(7, 3), QPointF(17, 3));
        // Set after the frame is drawn, so the frame stays open and only the triangle is filled.
        // Its outline is stroked too, which rounds its corners.
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(10.5, 12), QPointF(15, 15), QPointF(10.5, 18)}));
        break;
    case LineGlyph::infinity: {
        QPainterPath loop;
        loop.moveTo(12, 12);
        loop.cubicTo(15, 7, 21, 7, 21, 12);
        loop.cubicTo(21, 17, 15, 17, 12, 12);
        // Leaves the crossing in the direction in which the right loop arrived, from (15, 17)
        // through (12, 12) towards (9, 7), so the line has no kink there.
        loop.cubicTo(9, 7, 3, 7, 3, 12);
        loop.cubicTo(3, 17, 9, 17, 12, 12);
        p.drawPath(loop);
        break;
    }
    case LineGlyph::heartFilled:
        p.setBrush(color);
        p.drawPath(heartPath());
        break;
    case LineGlyph::shuffle:
        p.drawLine(QPointF(3, 7), QPointF(7, 7));
        p.drawLine(QPointF(7, 7), QPointF(15, 17));
        p.drawLine(QPointF(15, 17), QPointF(20, 17));
        p.drawLine(QPointF(3, 17), QPointF(7, 17));
        p.drawLine(QPointF(7, 17), QPointF(15, 7));
        p.drawLine(QPointF(15, 7), QPointF(20, 7));
        arrowHead(p, {20.5, 7}, -3, 0);
        arrowHead(p, {20.5, 17}, -3, 0);
        break;
    case LineGlyph::chevron:
        p.drawLine(QPointF(9, 6), QPointF(15, 12));
        p.drawLine(QPointF(15, 12), QPointF(9, 18));
        break;
    case LineGlyph::airplay:
        p.drawPolyline(QPolygonF({QPointF(7, 17), QPointF(3, 17), QPointF(3, 4), QPointF(21, 4), QPointF(21, 17),
                                  QPointF(17, 17)}));
        // As with the stacked cards, the brush comes after the screen's outline so that only the
        // triangle is filled.
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(12, 14), QPointF(17, 21), QPointF(7, 21)}));
        break;
    case LineGlyph::sort:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(4, 12), QPointF(15, 12));
        p.drawLine(QPointF(4, 18), QPointF(10, 18));
        break;
    case LineGlyph::star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners, 36 degrees apart, alternating between radius 10 and 4.2. The angle
            // starts at -90 degrees because y grows downwards: the first corner is the top point,
            // (12, 2.5), and the second an inner one near (14.5, 9.1).
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 == 0 ? 10 : 4.2;
            star << QPointF(12 + std::cos(a) * r, 12.5 + std::sin(a) * r);
        }
        p.setBrush(color);
        p.drawPolygon(star);
        break;
    }
    default:
        break;
    }
}

// The player's sheets and toggles.
void drawSheetGlyph(QPainter &p, LineGlyph glyph, const QColor &color)
{
    switch (glyph) {
    case LineGlyph::list:
        for (const double y : {7.0, 12.0, 17.0}) {
            p.drawPoint(QPointF(5, y));
            p.drawLine(QPointF(9, y), QPointF(19, y));
        }
        break;
    case LineGlyph::chapters:
        // The middle line stops at 15 while the others reach 19.
        for (const double y : {7.0, 12.0, 17.0})
            p.drawLine(QPointF(5, y), QPointF(y == 12.0 ? 15 : 19, y));
        break;
    case LineGlyph::subtitles:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(7, 14), QPointF(12, 14));
        p.drawLine(QPointF(14, 14), QPointF(17, 14));
        break;
    case LineGlyph::pip:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.fillRect(QRectF(12, 12, 7, 5), color);
        break;
    case LineGlyph::mini:
        // The player shrunk into a small window of its own in the corner.
        p.drawRoundedRect(QRectF(9, 10, 12, 9), 2, 2);
        p.fillPath(triangle({13.5, 12.5}, {17.5, 14.5}, {13.5, 16.5}), color);
        p.drawLine(QPointF(3, 3), QPointF(8, 8));
        // With a diagonal direction the barbs come out level and upright: from (8, 8) they go to
        // (8, 3) and (3, 8).
        arrowHead(p, {8, 8}, -2.5, -2.5);
        break;
    case LineGlyph::moon:
        p.drawPath(crescent(1));
        break;
    case LineGlyph::moonFilled:
        // The same crescent as the outlined moon, so switching between the two does not shift the
        // shape.
        p.fillPath(crescent(1), color);
        break;
    case LineGlyph::search:
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
        break;
    case LineGlyph::diagnostics:
        p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(8, 13), QPointF(10, 7), QPointF(14, 18), QPointF(16, 13),
                                  QPointF(21, 13)}));
        break;
    case LineGlyph::download:
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        // The direction points up from the tip, so the arrow points down, with barbs at (17, 10)
        // and (7, 10).
        arrowHead(p, {12, 15}, 0, -5);
        p.drawLine(QPointF(5, 19), QPointF(19, 19));
        break;
    case LineGlyph::chapterMark:
        p.fillPath(triangle({8, 6}, {18, 12}, {8, 18}), color);
        break;
    case LineGlyph::bookmark:
        p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(17, 4), QPointF(17, 20), QPointF(12, 16), QPointF(7, 20)}));
        break;
    default:
        drawBadgeGlyph(p, glyph, color);
        break;
    }
}

// Devices and the steps of signing one in or out.
bool drawDeviceGlyph(QPainter &p, LineGlyph glyph)
{
    switch (glyph) {
    case LineGlyph::phone:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(11, 18.5), QPointF(13, 18.5));
        return true;
    case LineGlyph::laptop:
        p.drawRoundedRect(QRectF(5, 5, 14, 10), 1.5, 1.5);
        p.drawLine(QPointF(2.5, 18.5), QPointF(21.5, 18.5));
        return true;
    case LineGlyph::globe:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // A narrow ellipse of the same height as the circle serves as the meridians.
        p.drawEllipse(QPointF(12, 12), 4, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        return true;
    case LineGlyph::devices:
        p.drawRoundedRect(QRectF(2.5, 5, 13, 10), 1.5, 1.5);
        p.drawLine(QPointF(5, 19), QPointF(13, 19));
        p.drawRoundedRect(QRectF(16, 9, 5.5, 10.5), 1.5, 1.5);
        return true;
    case LineGlyph::block:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // The ends lie 6 across and 6 down from the centre, about 8.49 away, so the bar just meets
        // the circle of radius 8.5.
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        return true;
    case LineGlyph::signOut:
        p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(5, 4), QPointF(5, 20), QPointF(11, 20)}));
        p.drawLine(QPointF(10, 12), QPointF(20.5, 12));
        arrowHead(p, {21, 12}, -4, 0);
        return true;
    case LineGlyph::check:
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)}));
        return true;
    case LineGlyph::checkCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
        return true;
    case LineGlyph::errorCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
        return true;
    default:
        return false;
    }
}

// What a secret field and a lock show: an eye, the eye struck out, an open padlock.
bool drawPrivacyGlyph(QPainter &p, LineGlyph glyph)
{
    if (glyph == LineGlyph::unlocked) {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 3.5, 8, 10), 0, 180 * 16);
        // The shackle's arc ends at y = 8.5 on both sides. The right leg stops at 9.5, short of
        // the body's top at 11, while the left one reaches it; that gap is what makes the lock
        // look open.
        p.drawLine(QPointF(16, 8.5), QPointF(16, 9.5));
        p.drawLine(QPointF(8, 8.5), QPointF(8, 11));
        p.drawPoint(QPointF(12, 16));
        return true;
    }
    if (glyph != LineGlyph::eye && glyph != LineGlyph::eyeHidden)
        return false;
    QPainterPath lid;
    lid.moveTo(2.5, 12);
    // A quadratic curve goes only halfway to its control point, so the lids reach y = 7.25 and
    // 16.75 rather than 2.5 and 21.5.
    lid.quadTo(12, 2.5, 21.5, 12);
    lid.quadTo(12, 21.5, 2.5, 12);
    p.drawPath(lid);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    // The struck out eye is the plain one with a line on top, so the two stay alike.
    if (glyph == LineGlyph::eyeHidden)
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
    return true;
}

}  // namespace

void drawLineGlyph(QPainter &p, LineGlyph glyph, const QColor &color, LineWeight weight)
{
    // The width is in the painter's units and scales with the glyph. The round caps and joins are
    // relied on by the glyphs that use drawPoint for a dot or build a corner from separate lines.
    p.setPen(QPen(color, weight == LineWeight::bar ? 2.0 : 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The order matters only if two sets know the same glyph: the earlier one then draws it and
    // the later one is not asked. drawSheetGlyph reports nothing back, so it has to come last.
    if (!drawShellGlyph(p, glyph) && !drawTransportGlyph(p, glyph, color, weight) && !drawDeviceGlyph(p, glyph)
        && !drawLibraryGlyph(p, glyph) && !drawPrivacyGlyph(p, glyph) && !drawQuadGlyph(p, glyph)
        && !drawProfileGlyph(p, glyph) && !drawTvGlyph(p, glyph) && !drawOfflineGlyph(p, glyph)
        && !drawDetailGlyph(p, glyph))
        drawSheetGlyph(p, glyph, color);
}

}  // namespace velmora
