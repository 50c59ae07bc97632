#include "platform/images/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace velmora {

QImage qrCodeImage(const QString &text, int side, int margin)
{
    const QByteArray data = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || code->width <= 0 || side <= 2 * margin)
        return {};
    // Readers want four modules of quiet zone around the symbol.
    const int modules = code->width + 8;
    // Whole pixels per module keep the edges sharp; what is left over widens the white around it.
    const int module = (side - 2 * margin) / modules;
    if (module < 1)
        return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const int origin = (side - code->width * module) / 2;
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                painter.drawRect(origin + x * module, origin + y * module, module, module);
        }
    }
    return image;
}

}  // namespace velmora
