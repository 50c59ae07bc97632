#pragma once

#include <QByteArrayView>

namespace velmora {

// Trims UTF-8 text as QString::trimmed() would after decoding, but also removes the byte-order mark: the
// Unicode white-space characters (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000) and U+FEFF, at both ends. Returns a view into the input.
[[nodiscard]] QByteArrayView trimUtf8(QByteArrayView text);

}  // namespace velmora
