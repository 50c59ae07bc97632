#include "ui/widgets/line_icons.h"

#include "ui/theme/theme_tokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace velmora {

namespace {

constexpr int kGrid = 24;   // glyphs are drawn on a 24-unit grid and scaled

bool changesTheme(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
}

void arrowHead(QPainter &p, QPointF tip, double dx, double dy)
{
    p.drawLine(tip, tip + QPointF(dx - dy, dy + dx));
    p.drawLine(tip, tip + QPointF(dx + dy, dy - dx));
}

QPainterPath heartPath()
{
    QPainterPath heart;
    heart.moveTo(12, 20);
    heart.cubicTo(4, 14.5, 2.5, 10.5, 3.5, 7.5);
    heart.cubicTo(4.8, 3.8, 10, 3.5, 12, 7.5);
    heart.cubicTo(14, 3.5, 19.2, 3.8, 20.5, 7.5);
    heart.cubicTo(21.5, 10.5, 20, 14.5, 12, 20);
    return heart;
}

void drawLibraryGlyph(QPainter &p, LineGlyph glyph, const QColor &color)
{
    switch (glyph) {
    case LineGlyph::film:
        p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        p.drawLine(QPointF(16, 3), QPointF(16, 21));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case LineGlyph::cloud: {
        QPainterPath cloud;
        cloud.moveTo(7, 18);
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
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(10.5, 12), QPointF(15, 15), QPointF(10.5, 18)}));
        break;
    case LineGlyph::list:
        for (const double y : {6.0, 12.0, 18.0}) {
            p.drawPoint(QPointF(4, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
        break;
    case LineGlyph::server:
        p.drawRoundedRect(QRectF(4, 4, 16, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(4, 13, 16, 7), 1.5, 1.5);
        p.drawPoint(QPointF(7.5, 7.5));
        p.drawPoint(QPointF(7.5, 16.5));
        break;
    case LineGlyph::infinity: {
        QPainterPath loop;
        loop.moveTo(12, 12);
        loop.cubicTo(15, 7, 21, 7, 21, 12);
        loop.cubicTo(21, 17, 15, 17, 12, 12);
        loop.cubicTo(9, 7, 3, 7, 3, 12);
        loop.cubicTo(3, 17, 9, 17, 12, 12);
        p.drawPath(loop);
        break;
    }
    case LineGlyph::heartFilled:
        p.setBrush(color);
        [[fallthrough]];
    case LineGlyph::heart:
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
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(12, 14), QPointF(17, 21), QPointF(7, 21)}));
        break;
    case LineGlyph::sort:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(4, 12), QPointF(15, 12));
        p.drawLine(QPointF(4, 18), QPointF(10, 18));
        break;
    case LineGlyph::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case LineGlyph::star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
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

void draw(QPainter &p, LineGlyph glyph, const QColor &color)
{
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case LineGlyph::television:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(8, 21), QPointF(16, 21));
        p.drawLine(QPointF(9, 2.5), QPointF(12, 5.5));
        p.drawLine(QPointF(15, 2.5), QPointF(12, 5.5));
        break;
    case LineGlyph::night: {
        QPainterPath moon;
        moon.addEllipse(QRectF(4, 4, 16, 16));
        QPainterPath bite;
        bite.addEllipse(QRectF(9, 1.5, 14, 14));
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case LineGlyph::person:
        p.drawEllipse(QRectF(8, 3.5, 8, 8));
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case LineGlyph::gear: {
        const QPointF c(12, 12);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(c + QPointF(std::cos(a) * 7, std::sin(a) * 7), c + QPointF(std::cos(a) * 9.5, std::sin(a) * 9.5));
        }
        p.drawEllipse(c, 6.5, 6.5);
        p.drawEllipse(c, 2.5, 2.5);
        break;
    }
    case LineGlyph::refresh:
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        arrowHead(p, {16, 5.1}, -3.2, 0.4);
        break;
    case LineGlyph::warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
        p.drawPoint(QPointF(12, 17.5));
        break;
    }
    case LineGlyph::update:
        p.drawArc(QRectF(3, 3, 18, 18), 0, 360 * 16);
        p.drawLine(QPointF(12, 7), QPointF(12, 16));
        arrowHead(p, {12, 16}, 0, -3.5);
        break;
    case LineGlyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case LineGlyph::timer:
        p.drawEllipse(QPointF(12, 13.5), 8, 8);
        p.drawLine(QPointF(10, 2.5), QPointF(14, 2.5));
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        break;
    case LineGlyph::verified: {
        QPainterPath shield;
        shield.moveTo(12, 2.5);
        shield.lineTo(20, 5.5);
        shield.cubicTo(20, 13, 17, 18.5, 12, 21.5);
        shield.cubicTo(7, 18.5, 4, 13, 4, 5.5);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawLine(QPointF(8.5, 12), QPointF(11, 14.5));
        p.drawLine(QPointF(11, 14.5), QPointF(15.5, 9.5));
        break;
    }
    case LineGlyph::back:
        p.drawLine(QPointF(19, 12), QPointF(5.5, 12));
        arrowHead(p, {5, 12}, 4.5, 0);
        break;
    case LineGlyph::tidy:
        // A funnel: the line-up narrowed to what is watched.
        p.drawLine(QPointF(3.5, 5), QPointF(20.5, 5));
        p.drawLine(QPointF(3.5, 5), QPointF(10, 12.5));
        p.drawLine(QPointF(20.5, 5), QPointF(14, 12.5));
        p.drawLine(QPointF(10, 12.5), QPointF(10, 19.5));
        p.drawLine(QPointF(14, 12.5), QPointF(14, 17.5));
        p.drawLine(QPointF(10, 19.5), QPointF(14, 17.5));
        break;
    default:
        drawLibraryGlyph(p, glyph, color);
        break;
    }
}

}  // namespace

QIcon lineIcon(LineGlyph glyph, const QColor &color)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kGrid * scale, kGrid * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter, glyph, color);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

IconButton::IconButton(LineGlyph glyph, const QString &tooltip, QWidget *parent)
    : QToolButton(parent)
    , m_glyph(glyph)
{
    setObjectName(QStringLiteral("iconButton"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(tokens::iconSize, tokens::iconSize));
    redraw();
}

void IconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (changesTheme(event))
        redraw();
}

void IconButton::redraw()
{
    setIcon(lineIcon(m_glyph, palette().color(QPalette::ButtonText)));
}

LineIconLabel::LineIconLabel(LineGlyph glyph, int size, Colour colour, QWidget *parent)
    : QLabel(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_colour(std::move(colour))
{
    setFixedSize(size, size);
    redraw();
}

void LineIconLabel::setGlyph(LineGlyph glyph, Colour colour)
{
    m_glyph = glyph;
    m_colour = std::move(colour);
    redraw();
}

void LineIconLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (changesTheme(event))
        redraw();
}

void LineIconLabel::redraw()
{
    setPixmap(lineIcon(m_glyph, m_colour(this)).pixmap(m_size, m_size));
}

}  // namespace velmora
