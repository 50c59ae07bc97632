/*
 * Paints vector glyphs into transparent pixmaps and hands them to Qt as icons, buttons and labels.
 * Both widgets keep a glyph and a colour source as state, and construction, setGlyph and theme
 * events all end in redraw, which builds a new pixmap because pixels already painted cannot follow
 * a new palette.
 */
#include "ui/widgets/line_icons.h"

#include "ui/theme/theme_tokens.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace velmora {

namespace {

bool changesTheme(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
}

}  // namespace

// Offers a 24 and a 48 pixel pixmap, so that QIcon has a sharp one for plain and doubled displays.
QIcon lineIcon(LineGlyph glyph, const QColor &color, LineWeight weight)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kLineGlyphGrid * scale, kLineGlyphGrid * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        drawLineGlyph(painter, glyph, color, weight);
        painter.end();
        // Set after painting: a ratio of 2 set earlier would scale the painter again on top of
        // scale().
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

// Leaving the colour out drops an earlier fixed one, and redraw falls back to the palette's
// ButtonText.
void IconButton::setGlyph(LineGlyph glyph, const QColor &colour)
{
    m_glyph = glyph;
    m_colour = colour;
    redraw();
}

void IconButton::redraw()
{
    setIcon(lineIcon(m_glyph, m_colour.isValid() ? m_colour : palette().color(QPalette::ButtonText)));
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

// Calls m_colour each time, so it must hold a callable.
void LineIconLabel::redraw()
{
    // Drawn at its own size: the icon's pixmaps stop at twice the grid, which a large glyph would show at
    // half its size.
    const qreal ratio = devicePixelRatioF();
    // A size of 36 at a ratio of 1.5 gives a pixmap 54 pixels wide and a scale of 54 / 24 = 2.25.
    QPixmap pixmap(QSize(m_size, m_size) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_size * ratio / kLineGlyphGrid, m_size * ratio / kLineGlyphGrid);
    drawLineGlyph(painter, m_glyph, m_colour(this), LineWeight::regular);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}

}  // namespace velmora
