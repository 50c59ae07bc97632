#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Lower-case hex digests of the bytes given (a text is taken as UTF-8).
[[nodiscard]] QString sha1Hex(const QByteArray &data);
[[nodiscard]] QString sha256Hex(const QByteArray &data);
[[nodiscard]] inline QString sha1Hex(const QString &text) { return sha1Hex(text.toUtf8()); }
[[nodiscard]] inline QString sha256Hex(const QString &text) { return sha256Hex(text.toUtf8()); }

}  // namespace velmora
