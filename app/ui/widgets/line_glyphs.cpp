#include "ui/widgets/line_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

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
    path.closeSubpath();
    return path;
}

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
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        return true;
    case LineGlyph::gear:
        drawGear(p);
        return true;
    case LineGlyph::refresh:
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        arrowHead(p, {16, 5.1}, -3.2, 0.4);
        return true;
    case LineGlyph::warning:
        p.drawPath(triangle({12, 3}, {22, 20.5}, {2, 20.5}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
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
    p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, back ? 270 * 16 : -270 * 16);
    arrowHead(p, {12, 4}, back ? 3 : -3, 0);
    QFont font = p.font();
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
        if (weight == LineWeight::bar) {
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            arrowHead(p, {5, 12}, 6, 0);
        } else {
            p.drawLine(QPointF(19, 12), QPointF(5.5, 12));
            arrowHead(p, {5, 12}, 4.5, 0);
        }
        return true;
    case LineGlyph::play:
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
        arrowHead(p, {12, up ? 5.0 : 19.0}, 0, up ? 5 : -5);
        return true;
    }
    default:
        return false;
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
        for (const double y : {7.0, 12.0, 17.0})
            p.drawLine(QPointF(5, y), QPointF(y == 12.0 ? 15 : 19, y));
        break;
    case LineGlyph::subtitles:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(7, 14), QPointF(12, 14));
        p.drawLine(QPointF(14, 14), QPointF(17, 14));
        break;
    case LineGlyph::pip:
    case LineGlyph::mini:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.fillRect(QRectF(12, 12, 7, 5), color);
        break;
    case LineGlyph::moon:
        p.drawPath(crescent(1));
        break;
    case LineGlyph::moonFilled:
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
        break;
    }
}

}  // namespace

void drawLineGlyph(QPainter &p, LineGlyph glyph, const QColor &color, LineWeight weight)
{
    p.setPen(QPen(color, weight == LineWeight::bar ? 2.0 : 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (!drawShellGlyph(p, glyph) && !drawTransportGlyph(p, glyph, color, weight))
        drawSheetGlyph(p, glyph, color);
}

}  // namespace velmora
