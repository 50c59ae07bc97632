#pragma once

// Small painting helpers the television hub's painted views share.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace velmora {

// A colour of the hub's look at a part of its opacity.
[[nodiscard]] QColor tvColour(QRgb value, qreal opacity = 1.0);
// From a to b by t (0..1), alpha included.
[[nodiscard]] QColor mixColours(const QColor &a, const QColor &b, qreal t);
// text broken into at most maxLines lines of width, the last one elided.
[[nodiscard]] QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);
// Those lines centred in box, in colour.
void paintCentredLines(QPainter &p, const QRectF &box, const QStringList &lines, const QFont &font, const QColor &colour);

}  // namespace velmora
