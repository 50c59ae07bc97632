#pragma once

// Reading the account server's answers: the record API's and those of its own routes ("/api/velmora/"),
// whose bodies are JSON objects that may carry an "error" text.

#include "platform/net/http_response.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

// The body as JSON. A stray byte that is not UTF-8 reads as U+FFFD, so one bad letter in one record costs
// nothing else; text that is not JSON at all is a permanent Exception in words, the parser's own in the log.
// what names the request for the log.
[[nodiscard]] QJsonDocument readAccountJson(QByteArray body, const QString &what);
// The body as an object; an empty object when it is not one (or not JSON at all).
[[nodiscard]] QJsonObject replyObject(const HttpResponse &reply);
// The body's "error" as text, when the body is an object holding one.
[[nodiscard]] std::optional<QString> replyError(const HttpResponse &reply);

}  // namespace velmora
