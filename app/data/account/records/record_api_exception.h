#pragma once

// A failed call of the account server's record API: the status above 399 with the server's JSON error
// document ({"status", "message", "data"}), or status 0 when no reply came (the transport failure's
// words stay in the message).

#include "platform/net/http_exception.h"

#include <QJsonObject>

namespace velmora {

class RecordApiException : public HttpException
{
public:
    // body: the refusing reply as it came, where the server's own words are read from.
    RecordApiException(HttpFailure failure, const QString &message, int status, QJsonObject response,
                       QByteArray body = {}, QList<QPair<QByteArray, QByteArray>> headers = {});

    // From a refused reply: the message is the server's "message" when it gives one. The headers keep a
    // Retry-After for whoever tries again.
    [[nodiscard]] static RecordApiException fromStatus(int status, const QByteArray &body, const QString &what,
                                                       QList<QPair<QByteArray, QByteArray>> headers = {});
    [[nodiscard]] static RecordApiException fromTransport(const HttpException &failure);
    [[nodiscard]] static RecordApiException notFound();

    // The error document, an empty object when the body was not a JSON object.
    [[nodiscard]] const QJsonObject &response() const noexcept { return m_response; }

private:
    QJsonObject m_response;
};

}  // namespace velmora
