#pragma once

// A profile's face: its avatar picture as a circle, else its emoji, painted on a disc of its colour.
// Avatar files are small local pictures, read once and kept scaled.

#include <QImage>
#include <QString>

class QFont;
class QPainter;
class QPointF;

namespace velmora {

// The picture at path cropped to a square and scaled to diameter; null when it cannot be read.
[[nodiscard]] QImage avatarImage(const QString &path, int diameter);
// The avatar as a circle of the given radius around centre; false when there is none to paint.
bool paintAvatarCircle(QPainter &painter, const QString &path, const QPointF &centre, int radius);

}  // namespace velmora
