/*
 * Builds the exception that a failed record API call ends in, from a refused reply, a transport
 * failure or a plain "not found". Each factory goes through the constructor, which hands status,
 * raw body and headers to the HttpException base and keeps only the parsed error document itself.
 */
#include "data/account/records/record_api_exception.h"

#include <QJsonDocument>

namespace velmora {

RecordApiException::RecordApiException(HttpFailure failure, const QString &message, int status, QJsonObject response,
                                       QByteArray body, QList<QPair<QByteArray, QByteArray>> headers)
    : HttpException(failure, message, status, std::move(body), std::move(headers))
    , m_response(std::move(response))
{
}

RecordApiException RecordApiException::fromStatus(int status, const QByteArray &body, const QString &what,
                                                  QList<QPair<QByteArray, QByteArray>> headers)
{
    // A body that is not a JSON object gives an empty document here, so a 502 with an HTML page
    // gets the worded message with its status instead of the server's.
    const QJsonObject document = QJsonDocument::fromJson(body).object();
    const QString message = document.value(QLatin1String("message")).toString();
    return RecordApiException(HttpFailure::Status,
                              message.isEmpty() ? QStringLiteral("Account server answered %1 to %2").arg(status).arg(what)
                                                : message,
                              status, document, body, std::move(headers));
}

RecordApiException RecordApiException::fromTransport(const HttpException &failure)
{
    // Only the kind of failure and its words are carried over; body and headers stay empty.
    return RecordApiException(failure.failure(), failure.message(), 0, {});
}

RecordApiException RecordApiException::notFound()
{
    // The document repeats status and message, so a reader of response() needs no special case.
    const QString message = QStringLiteral("The requested resource wasn't found.");
    return RecordApiException(HttpFailure::Status, message, 404,
                              QJsonObject{{QStringLiteral("status"), 404},
                                          {QStringLiteral("message"), message},
                                          {QStringLiteral("data"), QJsonObject{}}});
}

}  // namespace velmora
