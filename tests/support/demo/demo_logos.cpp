/*
 * Draws a channel's logo as a PNG from the channel's name alone, which decides both the tile's
 * colour and its letters.
 */
#include "demo_logos.h"

#include "fake_media.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace velmora::demo {

namespace {

// Takes the first character of up to three words, upper-cased, and passes over words that start
// with anything but a letter or digit: "news & more" gives "NM".
QString initials(const QString &name)
{
    QString letters;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts)) {
        if (word.front().isLetterOrNumber())
            letters += word.front().toUpper();
        if (letters.size() == 3)
            break;
    }
    return letters;
}

}  // namespace

QByteArray logoPng(const DemoChannel &channel)
{
    constexpr int kSide = 128;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fixed seed 0 keeps a channel's colour the same from run to run.
        const int hue = int(qHash(channel.name, 0) % 360);
        painter.setBrush(QColor::fromHsv(hue, 150, 200));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(4, 4, kSide - 8, kSide - 8), 20, 20);
        QFont font;
        font.setPixelSize(44);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, initials(channel.name));
    }
    return test::pngOf(image);
}

}  // namespace velmora::demo
