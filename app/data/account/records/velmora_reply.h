#pragma once

// Reading the answers of the account server's own routes ("/api/velmora/"), whose bodies are JSON
// objects that may carry an "error" text.

#include "platform/net/http_response.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

// The body as an object; an empty object when it is not one (or not JSON at all).
[[nodiscard]] QJsonObject replyObject(const HttpResponse &reply);
// The body's "error" as text, when the body is an object holding one.
[[nodiscard]] std::optional<QString> replyError(const HttpResponse &reply);

}  // namespace velmora
