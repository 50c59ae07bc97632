/*
 * Loads the build's test clip and makes posters as PNG bytes in memory, so the fake servers need
 * no picture files.
 */
#include "fake_media.h"

#include "test_paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>

namespace velmora::test {

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

FakeMedia FakeMedia::testClip()
{
    FakeMedia media;
    media.file = readAll(QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4"));
    media.transportStream = readAll(QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.ts"));
    return media;
}

QByteArray plainPoster(const QString &, const QString &id)
{
    // The first three bytes of the hash become red, green and blue, so an id has the same colour
    // in each run; the title plays no part.
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5);
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(qRgb(quint8(hash[0]), quint8(hash[1]), quint8(hash[2])));
    return pngOf(image);
}

QByteArray pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace velmora::test
