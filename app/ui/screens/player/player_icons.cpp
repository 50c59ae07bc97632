#include "ui/screens/player/player_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {

namespace {

constexpr int kIconSize = 24;

void arrowHead(QPainter &p, QPointF tip, double dx, double dy)
{
    p.drawLine(tip, tip + QPointF(dx - dy, dy + dx));
    p.drawLine(tip, tip + QPointF(dx + dy, dy - dx));
}

// The multi-view's glyphs: the sound of a tile, an empty slot, the grid.
void drawQuadGlyph(QPainter &p, PlayerGlyph glyph)
{
    switch (glyph) {
    case PlayerGlyph::speaker:
    case PlayerGlyph::muted:
        p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(8, 9), QPointF(13, 5), QPointF(13, 19), QPointF(8, 15),
                                 QPointF(4, 15)}));
        if (glyph == PlayerGlyph::speaker) {
            p.drawArc(QRectF(11, 8, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(11, 5, 10, 14), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(16, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(16, 15));
        }
        break;
    case PlayerGlyph::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case PlayerGlyph::grid:
        for (const QPointF corner : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13), QPointF(13, 13)})
            p.drawRect(QRectF(corner, QSizeF(7, 7)));
        break;
    default:
        break;
    }
}

void draw(QPainter &p, PlayerGlyph glyph, const QColor &color)
{
    const QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case PlayerGlyph::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        arrowHead(p, {5, 12}, 6, 0);
        break;
    case PlayerGlyph::play: {
        QPainterPath path;
        path.moveTo(8, 5);
        path.lineTo(19, 12);
        path.lineTo(8, 19);
        path.closeSubpath();
        p.fillPath(path, color);
        break;
    }
    case PlayerGlyph::pause:
        p.fillRect(QRectF(7, 5, 3.5, 14), color);
        p.fillRect(QRectF(13.5, 5, 3.5, 14), color);
        break;
    case PlayerGlyph::rewind:
    case PlayerGlyph::forward: {
        const bool back = glyph == PlayerGlyph::rewind;
        p.drawArc(QRectF(4, 4, 16, 16), back ? 90 * 16 : 90 * 16, back ? 270 * 16 : -270 * 16);
        arrowHead(p, {12, 4}, back ? 3 : -3, 0);
        QFont font = p.font();
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(4, 4, 16, 16), Qt::AlignCenter, QStringLiteral("10"));
        break;
    }
    case PlayerGlyph::list:
        for (const double y : {7.0, 12.0, 17.0}) {
            p.drawPoint(QPointF(5, y));
            p.drawLine(QPointF(9, y), QPointF(19, y));
        }
        break;
    case PlayerGlyph::chapters:
        for (const double y : {7.0, 12.0, 17.0})
            p.drawLine(QPointF(5, y), QPointF(y == 12.0 ? 15 : 19, y));
        break;
    case PlayerGlyph::subtitles:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(7, 14), QPointF(12, 14));
        p.drawLine(QPointF(14, 14), QPointF(17, 14));
        break;
    case PlayerGlyph::pip:
    case PlayerGlyph::mini:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.fillRect(QRectF(12, 12, 7, 5), color);
        break;
    case PlayerGlyph::moon:
    case PlayerGlyph::moonFilled: {
        QPainterPath outer;
        outer.addEllipse(QRectF(4, 4, 16, 16));
        QPainterPath cut;
        cut.addEllipse(QRectF(9, 1, 14, 14));
        const QPainterPath moon = outer.subtracted(cut);
        if (glyph == PlayerGlyph::moonFilled)
            p.fillPath(moon, color);
        else
            p.drawPath(moon);
        break;
    }
    case PlayerGlyph::search:
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
        break;
    case PlayerGlyph::diagnostics:
        p.drawPolyline(QPolygonF({QPointF(3, 13), QPointF(8, 13), QPointF(10, 7), QPointF(14, 18), QPointF(16, 13),
                                  QPointF(21, 13)}));
        break;
    case PlayerGlyph::swap:
        p.drawLine(QPointF(5, 9), QPointF(19, 9));
        arrowHead(p, {19, 9}, -4, 0);
        p.drawLine(QPointF(5, 15), QPointF(19, 15));
        arrowHead(p, {5, 15}, 4, 0);
        break;
    case PlayerGlyph::up:
    case PlayerGlyph::down: {
        const bool up = glyph == PlayerGlyph::up;
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        arrowHead(p, {12, up ? 5.0 : 19.0}, 0, up ? 5 : -5);
        break;
    }
    case PlayerGlyph::download:
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        arrowHead(p, {12, 15}, 0, -5);
        p.drawLine(QPointF(5, 19), QPointF(19, 19));
        break;
    case PlayerGlyph::chapterMark:
        p.fillPath([] {
            QPainterPath path;
            path.moveTo(8, 6);
            path.lineTo(18, 12);
            path.lineTo(8, 18);
            path.closeSubpath();
            return path;
        }(), color);
        break;
    case PlayerGlyph::bookmark:
        p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(17, 4), QPointF(17, 20), QPointF(12, 16), QPointF(7, 20)}));
        break;
    case PlayerGlyph::speaker:
    case PlayerGlyph::muted:
    case PlayerGlyph::plus:
    case PlayerGlyph::grid:
        drawQuadGlyph(p, glyph);
        break;
    }
}

}  // namespace

QIcon playerIcon(PlayerGlyph glyph, const QColor &color)
{
    QPixmap pixmap(kIconSize * 2, kIconSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, glyph, color);
    p.end();
    return QIcon(pixmap);
}

}  // namespace velmora
