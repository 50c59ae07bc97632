#pragma once

#include "platform/net/http_exception.h"

#include <QString>

namespace velmora {

// A size as download sizes are shown, in decimal units: "300 MB", "1 GB", "64 KB", "1500 bytes".
[[nodiscard]] QString describeSize(qint64 bytes);

// The failure of a reply larger than limit; status is the reply's, or 0 before it is known.
[[nodiscard]] HttpException replyTooLarge(const QString &description, qint64 limit, int status);

}  // namespace velmora
