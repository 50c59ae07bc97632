/*
 * Reads, crops and scales avatar files behind a small cache, then paints them through a circular
 * clip; paintAvatarCircle gets its pixels from avatarImage and returns false on failure, so that
 * its caller can paint something else.
 */
#include "ui/screens/profiles/avatar_image.h"

#include <QCache>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

QImage avatarImage(const QString &path, int diameter)
{
    if (path.isEmpty() || diameter <= 0)
        return {};
    // Keyed by modification time too: a new picture generated under the same name shows at once.
    const QFileInfo info(path);
    const QString key = path + u'|' + QString::number(diameter) + u'|'
                        + QString::number(info.lastModified().toMSecsSinceEpoch());
    // Each entry costs 1, so up to 64 pictures stay; one picture at two diameters takes two
    // places.
    static QCache<QString, QImage> cache(64);
    if (const QImage *hit = cache.object(key))
        return *hit;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // An unreadable file is not cached, so the next call tries it again.
    if (image.isNull())
        return {};
    // A 300x200 picture gives side 200 from x 50, so the middle is kept and nothing is stretched.
    const int side = std::min(image.width(), image.height());
    image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side)
                .scaled(diameter, diameter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cache.insert(key, new QImage(image));
    return image;
}

bool paintAvatarCircle(QPainter &painter, const QString &path, const QPointF &centre, int radius)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The diameter is in device pixels: radius 24 at ratio 1.5 asks for 72.
    QImage image = avatarImage(path, int(2 * radius * ratio));
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(ratio);
    const QRectF target(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath circle;
    circle.addEllipse(target);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(circle);
    painter.drawImage(target, image);
    painter.restore();
    return true;
}

}  // namespace velmora
