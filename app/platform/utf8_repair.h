#pragma once

#include <QByteArray>

namespace velmora {

// Replaces every ill-formed UTF-8 sequence in text with U+FFFD, one for each maximal ill-formed part (as
// decoders do); gives how many were replaced. Well-formed text, the usual case, is checked and left as it is.
qsizetype repairUtf8(QByteArray &text);

}  // namespace velmora
