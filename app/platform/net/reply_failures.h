#pragma once

// What a finished QNetworkReply's failure means, in the words the screens look for. Every message names the
// request; HttpException redacts it.

#include "platform/net/http_exception.h"
#include "platform/net/http_options.h"

#include <QNetworkReply>
#include <QString>

#include <optional>

namespace velmora {

[[nodiscard]] int statusOf(const QNetworkReply *reply);
[[nodiscard]] HttpHeaders headersOf(const QNetworkReply *reply);

// An error Qt derives from an HTTP status, as opposed to a failure of the transfer itself.
[[nodiscard]] bool isStatusError(const QNetworkReply *reply);
// Qt reports a body it cannot decompress with a content error code (299), whatever the status was.
[[nodiscard]] bool isDecompressionFailure(const QNetworkReply *reply);

// The body length the reply announced, when its bytes are the ones read (no Content-Encoding); nothing
// without a Content-Length.
[[nodiscard]] std::optional<qint64> announcedLength(const QNetworkReply *reply);

[[nodiscard]] HttpException transferFailure(const QNetworkReply *reply, const QString &description);
// A reply whose connection closed before its end: received bytes of the body came, of announced when known.
[[nodiscard]] HttpException cutReply(const QString &description, qint64 received, std::optional<qint64> announced);
[[nodiscard]] HttpException decompressionFailure(const QNetworkReply *reply);
[[nodiscard]] HttpException statusFailure(int status, const QString &description, QByteArray body,
                                          HttpHeaders headers);
[[nodiscard]] HttpException fileFailure(const QString &path, const QString &reason);

}  // namespace velmora
