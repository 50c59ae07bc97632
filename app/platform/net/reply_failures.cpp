/*
 * Sorts the errors of a QNetworkReply and builds the HttpException that describes each. The
 * predicates tell a refused status from a body that failed to decompress, two cases Qt can report
 * with the same code. The builders return the exception and leave throwing to the caller. The
 * failure kind they pass matters beyond the message, because HttpException derives from it, and
 * for Status from the status too, whether another try is worth it.
 */
#include "platform/net/reply_failures.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmora {

// Without a status the attribute is an invalid QVariant and toInt() gives 0, which is also what
// HttpException::status() gives when no reply came.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

HttpHeaders headersOf(const QNetworkReply *reply)
{
    HttpHeaders headers;
    for (const auto &pair : reply->rawHeaderPairs())
        headers.append(pair);
    return headers;
}

bool isDecompressionFailure(const QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::UnknownContentError)
        return false;
    // A refused status of its own comes with this code too; below 400 it can only be the body.
    return statusOf(reply) < 400 || reply->errorString().contains(QLatin1String("ecompress"), Qt::CaseInsensitive);
}

bool isStatusError(const QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    // UnknownContentError is 299, inside the content range below, so without this test a body that
    // failed to decompress would pass for a refused status.
    if (isDecompressionFailure(reply))
        return false;
    // These are Qt's codes, not HTTP statuses: a 404 arrives as ContentNotFoundError, 203, and a
    // 503 as ServiceUnavailableError, 403.
    const int code = int(error);
    // Qt reports 400 and 416 as ProtocolInvalidOperationError, outside the content and server ranges.
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499)
           || error == QNetworkReply::ProtocolInvalidOperationError;
}

namespace {

struct Phrase
{
    HttpFailure failure;
    QString text;
};

// The code decides where it is specific; other codes are sorted by the words in Qt's error text.
// Screens look for words in these messages, so rewording one can change what they recognise.
Phrase phraseOf(const QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return {HttpFailure::Connection, QStringLiteral("Connection refused")};
    case QNetworkReply::HostNotFoundError:
        return {HttpFailure::Connection, QStringLiteral("Failed host lookup")};
    case QNetworkReply::RemoteHostClosedError:
        return {HttpFailure::Connection, QStringLiteral("Connection closed by the server")};
    case QNetworkReply::TimeoutError:
        return {HttpFailure::Timeout, QStringLiteral("Socket timeout: the connection timed out")};
    case QNetworkReply::SslHandshakeFailedError:
        return {HttpFailure::Tls, QStringLiteral("TLS handshake failed (certificate problem)")};
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return {HttpFailure::Connection, QStringLiteral("Network is unreachable")};
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    // A proxy's time-out counts as Connection, not Timeout; recoveryOf() makes both Transient.
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return {HttpFailure::Connection, QStringLiteral("Proxy failure")};
    default:
        break;
    }
    const QString qtText = reply->errorString();
    if (qtText.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
        return {HttpFailure::Connection, QStringLiteral("Network is unreachable")};
    if (qtText.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
        || qtText.contains(QLatin1String("SSL"), Qt::CaseInsensitive))
        return {HttpFailure::Tls, QStringLiteral("TLS handshake failed (certificate problem)")};
    return {HttpFailure::Other, QStringLiteral("Request failed")};
}

}  // namespace

std::optional<qint64> announcedLength(const QNetworkReply *reply)
{
    // With a content encoding, Content-Length counts the encoded bytes, which can't be compared
    // with the decompressed bytes read. Such a reply therefore has no announced length, like one
    // without the header.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || (!encoding.isEmpty() && encoding != "identity"))
        return std::nullopt;
    return length.toLongLong();
}

HttpException cutReply(const QString &description, qint64 received, std::optional<qint64> announced)
{
    const QString part = announced ? QStringLiteral("%1 of the %2 bytes announced").arg(received).arg(*announced)
                                   : QStringLiteral("%1 bytes").arg(received);
    // One arg() call fills both markers. Chained calls would take the %1 of a percent-encoded %1F
    // in the description for the next marker.
    return HttpException(HttpFailure::Cut,
                         QStringLiteral("Reply cut short: the connection for %1 closed after %2, before the reply "
                                        "was complete")
                             .arg(description, part));
}

HttpException transferFailure(const QNetworkReply *reply, const QString &description)
{
    const Phrase phrase = phraseOf(reply);
    // No status is passed, so status() stays 0 even if the reply's headers had already arrived.
    return HttpException(phrase.failure,
                         QStringLiteral("%1: %2 (%3)").arg(phrase.text, description, reply->errorString()));
}

HttpException decompressionFailure(const QNetworkReply *reply)
{
    return HttpException(HttpFailure::Decompression,
                         QStringLiteral("The reply from %1 could not be decompressed.").arg(reply->url().toString()),
                         statusOf(reply));
}

HttpException statusFailure(int status, const QString &description, QByteArray body, HttpHeaders headers)
{
    QString text = QStringLiteral("HTTP %1 from %2").arg(status).arg(description);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A 401 with the body {"message":"Expired"} ends in ": Expired"; an HTML page or an empty body
    // fails to parse and adds nothing.
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonValue message = document.object().value(QLatin1String("message"));
        if (message.isString() && !message.toString().isEmpty())
            text += QStringLiteral(": ") + message.toString();
    }
    // The body is moved only now, after the parse has read it. The status sets the recovery: 503
    // is Transient, 404 Permanent.
    return HttpException(HttpFailure::Status, text, status, std::move(body), std::move(headers));
}

HttpException fileFailure(const QString &path, const QString &reason)
{
    return HttpException(HttpFailure::Local, QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

}  // namespace velmora
