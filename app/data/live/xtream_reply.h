#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace velmora::xtream {

// Decoding of player API reply bodies into the shapes the API hands back. Malformed JSON text throws
// Exception (a server fault that may pass); a well-formed reply of the wrong shape throws ProgrammingError,
// except the account reply, whose wrong shape is the server refusing to speak the protocol.

// A reply that is no JSON at all: the address answered, but not as a player API does (a web page, a
// login form). Its message says where in the text decoding stopped. JSON nested deeper than the reader
// takes is no such reply: it fails as a plain Exception.
class MalformedReply : public Exception
{
public:
    using Exception::Exception;
};

[[nodiscard]] QJsonDocument decodeReply(const QByteArray &body, const QString &action);
// Throws Exception "Unexpected account response" unless the reply is a JSON object.
[[nodiscard]] QJsonObject accountInfoFromReply(const QByteArray &body);
// The reply of a list action (get_vod_streams, get_series, ...).
[[nodiscard]] QJsonArray listFromReply(const QByteArray &body, const QString &action);
// The reply of get_series_info.
[[nodiscard]] QJsonObject seriesInfoFromReply(const QByteArray &body);

}  // namespace velmora::xtream
