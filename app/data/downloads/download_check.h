#pragma once

// Whether a finished transfer saved media. Servers answer a media URL with a playlist, a sign-in page or a
// JSON error as readily as with the file, and a connection can end early without an error; a download
// that ends so is failed, never completed.

#include "platform/net/http_response.h"

#include <QString>

#include <optional>

namespace velmora {

// Why the saved file is no media file, in words for the downloads list; none when it may be one.
[[nodiscard]] std::optional<QString> notMediaReason(const HttpResponse &reply, const QString &filePath);

}  // namespace velmora
