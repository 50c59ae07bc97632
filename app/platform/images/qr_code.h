#pragma once

// A QR code of a text at error-correction level M, the symbol version chosen by the data's length, drawn
// as black square modules on white.

#include <QImage>
#include <QString>

namespace velmora {

// side x side pixels, the modules centred inside a white margin of margin pixels on every side (the
// symbol's own quiet zone comes on top). A null image when the text cannot be encoded.
[[nodiscard]] QImage qrCodeImage(const QString &text, int side, int margin);

}  // namespace velmora
