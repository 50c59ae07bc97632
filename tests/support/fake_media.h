#pragma once

// What the fake media servers play and show: a file served with Range, the same media as MPEG-TS for HLS,
// and the poster drawn for an item.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QImage;

namespace velmora::test {

struct FakeMedia
{
    QByteArray file;
    QByteArray fileType = "video/mp4";
    QString container = QStringLiteral("mp4");
    QByteArray transportStream;   // for HLS; the file when empty
    double seconds = 5;

    // The build's test clip (clip.mp4, clip.ts); empty data when the build did not make it.
    [[nodiscard]] static FakeMedia testClip();
};

// A PNG for an item (title, id); the default paints a colour of the id, without fonts.
using PosterPainter = std::function<QByteArray(const QString &title, const QString &id)>;
[[nodiscard]] QByteArray plainPoster(const QString &title, const QString &id);
[[nodiscard]] QByteArray pngOf(const QImage &image);

}  // namespace velmora::test
