/*
 * Colour arithmetic and text layout for the hub's painted views. wrappedLines() measures a text
 * and breaks it into lines, and paintCentredLines() draws such a list; both need the same font, or
 * the lines no longer fit the width they were cut for.
 */
#include "ui/screens/tv/tv_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace velmora {

QColor tvColour(QRgb value, qreal opacity)
{
    // fromRgba() keeps the alpha held in value, and opacity multiplies it: a half transparent
    // colour at 0.5 ends at a quarter.
    QColor c = QColor::fromRgba(value);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

QColor mixColours(const QColor &a, const QColor &b, qreal t)
{
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    // A word wider than the tile breaks inside the tile rather than running over both edges.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the text that is left and is elided if too wide. With
        // maxLines 3 that happens once two lines are stored. maxLines must be at least 1.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void paintCentredLines(QPainter &p, const QRectF &box, const QStringList &lines, const QFont &font, const QColor &colour)
{
    const QFontMetricsF metrics(font);
    // Two lines of height 20 around a centre at 50 start at 30.
    qreal y = box.center().y() - lines.size() * metrics.height() / 2;
    p.save();
    p.setFont(font);
    p.setPen(colour);
    for (const QString &line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignCenter, line);
        y += metrics.height();
    }
    p.restore();
}

}  // namespace velmora
