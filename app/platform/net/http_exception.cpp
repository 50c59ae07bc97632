#include "platform/net/http_exception.h"

#include "platform/net/redact.h"

namespace velmora {

HttpException::HttpException(HttpFailure failure, const QString &message, int status, QByteArray body,
                             QList<QPair<QByteArray, QByteArray>> headers)
    : Exception(redact(message))
    , m_failure(failure)
    , m_status(status)
    , m_body(std::move(body))
    , m_headers(std::move(headers))
{
}

}  // namespace velmora
