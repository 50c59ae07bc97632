#include "ui/widgets/line_icons.h"

#include "ui/theme/theme_tokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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
    case LineGlyph::personAdd:
        p.drawEllipse(QRectF(5, 3.5, 8, 8));
        p.drawArc(QRectF(1, 14, 16, 14), 0, 180 * 16);
        p.drawLine(QPointF(19, 6), QPointF(19, 13));
        p.drawLine(QPointF(15.5, 9.5), QPointF(22.5, 9.5));
        break;
    case LineGlyph::pencil: {
        QPainterPath body;
        body.moveTo(4, 20);
        body.lineTo(5, 15.5);
        body.lineTo(15.5, 5);
        body.lineTo(19, 8.5);
        body.lineTo(8.5, 19);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
        break;
    }
    case LineGlyph::plus:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case LineGlyph::sparkle: {
        QPainterPath star;
        star.moveTo(10, 3);
        star.quadTo(11, 10, 17, 11);
        star.quadTo(11, 12, 10, 19);
        star.quadTo(9, 12, 3, 11);
        star.quadTo(9, 10, 10, 3);
        p.drawPath(star);
        p.drawLine(QPointF(18.5, 3), QPointF(18.5, 7));
        p.drawLine(QPointF(16.5, 5), QPointF(20.5, 5));
        break;
    }
    case LineGlyph::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        p.drawArc(QRectF(8, 4, 8, 11), 0, 180 * 16);
        p.drawLine(QPointF(8, 9.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9.5), QPointF(16, 10.5));
        p.drawLine(QPointF(12, 14), QPointF(12, 17));
        break;
    case LineGlyph::heart: {
        QPainterPath heart;
        heart.moveTo(12, 20);
        heart.cubicTo(4, 14.5, 2.5, 10.5, 3.5, 7.5);
        heart.cubicTo(4.8, 3.8, 9.8, 3.2, 12, 7.2);
        heart.cubicTo(14.2, 3.2, 19.2, 3.8, 20.5, 7.5);
        heart.cubicTo(21.5, 10.5, 20, 14.5, 12, 20);
        p.drawPath(heart);
        break;
    }
    case LineGlyph::playCircle: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath play;
        play.moveTo(10, 8.5);
        play.lineTo(15.5, 12);
        play.lineTo(10, 15.5);
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    case LineGlyph::history:
        p.drawArc(QRectF(3.5, 3.5, 17, 17), -90 * 16, -300 * 16);
        arrowHead(p, {4.2, 8.5}, 0.6, 3.4);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15, 14));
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
