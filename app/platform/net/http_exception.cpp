#include "platform/net/http_exception.h"

#include "platform/net/redact.h"

namespace velmora {

Recovery recoveryOf(HttpFailure failure, int status)
{
    switch (failure) {
    case HttpFailure::Timeout:
    case HttpFailure::Connection:
        return Recovery::Transient;
    // Reading a big reply again costs as long again; a server that cut one twice will most likely cut it again.
    case HttpFailure::Cut:
        return Recovery::Once;
    case HttpFailure::Status:
        return status >= 500 ? Recovery::Transient : Recovery::Permanent;
    default:
        return Recovery::Permanent;
    }
}

HttpException::HttpException(HttpFailure failure, const QString &message, int status, QByteArray body,
                             QList<QPair<QByteArray, QByteArray>> headers)
    : Exception(redact(message), recoveryOf(failure, status))
    , m_failure(failure)
    , m_status(status)
    , m_body(std::move(body))
    , m_headers(std::move(headers))
{
}

HttpException::HttpException(HttpFailure failure, const QString &message, Recovery recovery)
    : Exception(redact(message), recovery)
    , m_failure(failure)
    , m_status(0)
{
}

}  // namespace velmora
