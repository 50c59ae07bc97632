#include "platform/failure_text.h"

#include "platform/errors.h"
#include "platform/net/http_exception.h"
#include "platform/net/redact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include <optional>

namespace velmora {

QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return redact(e.message());
    } catch (const ProgrammingError &e) {
        return redact(e.message());
    } catch (const std::exception &e) {
        return redact(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

namespace {

// A server's own words are shown only while they read as a sentence, not as a page or a dump.
constexpr qsizetype kServerMessageMax = 200;

struct Target
{
    QString host;  // "host" or "host:port", empty when the text names no address
    QString path;
};

// The first address in an already redacted message.
Target targetOf(const QString &message)
{
    static const QRegularExpression address(QStringLiteral(R"re([a-z][a-z0-9+.-]*://[^\s()"']+)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = address.match(message);
    if (!match.hasMatch())
        return {};
    const QUrl url(match.captured(0));
    if (url.host().isEmpty())
        return {};
    Target target;
    target.host = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    target.path = url.path();
    return target;
}

QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed() : QString();
}

// The message a refusing server put in its body: a JSON "message" or "error" text (also inside an
// "errors" list), or a short plain-text body.
QString serverMessage(const HttpException &e)
{
    const QByteArray body = e.body().trimmed();
    if (body.isEmpty())
        return {};
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    QString message;
    if (parse.error == QJsonParseError::NoError) {
        QJsonObject object = document.object();
        const QJsonArray errors = object.value(QLatin1String("errors")).toArray();
        if (!errors.isEmpty())
            object = errors.first().toObject();
        message = textOf(object.value(QLatin1String("message")));
        if (message.isEmpty())
            message = textOf(object.value(QLatin1String("error")));
    } else if (!body.startsWith('<') && !body.startsWith('{') && !body.startsWith('[')) {
        message = QString::fromUtf8(body).simplified();
    }
    if (message.size() > kServerMessageMax || message.contains(QLatin1Char('<')))
        return {};
    return redact(message);
}

QString withServerMessage(const QString &sentence, const QString &message)
{
    if (message.isEmpty())
        return sentence;
    const bool closed = message.endsWith(QLatin1Char('.')) || message.endsWith(QLatin1Char('!'))
                        || message.endsWith(QLatin1Char('?'));
    return sentence + QStringLiteral(" The server said: ") + message + (closed ? QString() : QStringLiteral("."));
}

QString statusWords(const HttpException &e, const Target &target, const QString &host, const QString &item)
{
    const int status = e.status();
    const QString message = serverMessage(e);
    if (status == 401 && e.savedSignIn())
        return withServerMessage(QStringLiteral("%1 no longer accepts the saved sign-in — sign in to it again.").arg(host),
                                 message);
    if (status == 401)
        return withServerMessage(QStringLiteral("Wrong user name or password."), message);
    if (status == 403)
        return withServerMessage(QStringLiteral("%1 refused access.").arg(host), message);
    if ((status == 404 || status == 410) && !item.isEmpty())
        return QStringLiteral("The server no longer has %1.").arg(item);
    if (status == 404 || status == 410) {
        const QString what = target.path.isEmpty() || target.path == QLatin1String("/")
                                 ? QStringLiteral("the requested item")
                                 : QStringLiteral("“%1”").arg(target.path);
        return QStringLiteral("Not found: %1 has no %2.").arg(host, what);
    }
    if (status >= 500)
        return withServerMessage(QStringLiteral("%1 had a problem of its own (error %2). Try again later.")
                                     .arg(host, QString::number(status)),
                                 message);
    return withServerMessage(QStringLiteral("%1 refused the request (error %2).").arg(host, QString::number(status)),
                             message);
}

// What the disk said when a file could not be written: the text after the path.
QString localWords(const QString &message)
{
    static const QRegularExpression full(QStringLiteral("no space|disk full|quota"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (full.match(message).hasMatch())
        return QStringLiteral("The disk is full. Free some space and try again.");
    return QStringLiteral("The file could not be saved on this computer.");
}

QString transferWords(const HttpException &e, const QString &item)
{
    const Target target = targetOf(e.message());
    const QString host = target.host.isEmpty() ? QStringLiteral("the server") : target.host;
    const auto capital = [](QString text) {
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return text;
    };
    switch (e.failure()) {
    case HttpFailure::Status:
        return capital(statusWords(e, target, host, item));
    case HttpFailure::Timeout:
        return capital(QStringLiteral("%1 took too long to respond.").arg(host));
    case HttpFailure::Connection:
        if (e.message().startsWith(QLatin1String("Failed host lookup")))
            return QStringLiteral("Can't reach %1: no server has that name.").arg(host);
        return QStringLiteral("Can't reach %1.").arg(host);
    case HttpFailure::Tls:
        return QStringLiteral("Can't connect securely to %1 (certificate problem).").arg(host);
    case HttpFailure::Cancelled:
        return QStringLiteral("Cancelled.");
    case HttpFailure::TooLarge:
        return capital(QStringLiteral("%1 sent more than can be read.").arg(host));
    case HttpFailure::Decompression:
        return capital(QStringLiteral("%1 sent a reply that could not be read.").arg(host));
    case HttpFailure::Local:
        return localWords(e.message());
    case HttpFailure::Other:
        if (e.message().startsWith(QLatin1String("Too many redirects")))
            return capital(QStringLiteral("%1 sent the request round in circles.").arg(host));
        if (e.message().startsWith(QLatin1String("Insecure redirect")))
            return capital(QStringLiteral("%1 sent the request on to an address that is not safe.").arg(host));
        break;
    }
    return e.message();
}

// The failure a kept text tells of, from the words the client's messages start with; none for a text
// that is not a transfer's or is already a sentence of ours (apart from a missing item's, which names
// the address).
std::optional<HttpException> storedFailure(const QString &text, const QString &item)
{
    static const QRegularExpression status(QStringLiteral(R"re(^HTTP (\d{3})\b)re"));
    static const QRegularExpression notFound(QStringLiteral(R"re(^Not found: (\S+) has no )re"));
    static const QRegularExpression timeout(QStringLiteral(R"re(^(Connection|Send|Receive|Socket) timeout: )re"));
    if (const QRegularExpressionMatch m = status.match(text); m.hasMatch())
        return HttpException(HttpFailure::Status, text, m.captured(1).toInt());
    if (const QRegularExpressionMatch m = notFound.match(text); m.hasMatch()) {
        if (item.isEmpty())
            return std::nullopt;  // the sentence already names what was missing
        const QString host = m.captured(1) == QLatin1String("the") ? QString() : m.captured(1);
        const QString address = host.isEmpty() ? QString() : QStringLiteral(" http://") + host + QLatin1Char('/');
        return HttpException(HttpFailure::Status, QStringLiteral("HTTP 404 from") + address, 404);
    }
    if (timeout.match(text).hasMatch())
        return HttpException(HttpFailure::Timeout, text);
    for (const char *start : {"Connection refused", "Failed host lookup", "Connection closed by the server",
                              "Network is unreachable", "Proxy failure"}) {
        if (text.startsWith(QLatin1String(start)))
            return HttpException(HttpFailure::Connection, text);
    }
    if (text.startsWith(QLatin1String("TLS handshake failed")))
        return HttpException(HttpFailure::Tls, text);
    if (text.startsWith(QLatin1String("Reply too large: ")))
        return HttpException(HttpFailure::TooLarge, text);
    if (text.startsWith(QLatin1String("The reply from ")) && text.contains(QLatin1String("could not be decompressed")))
        return HttpException(HttpFailure::Decompression, text);
    if (text.startsWith(QLatin1String("Cannot write ")))
        return HttpException(HttpFailure::Local, text);
    return std::nullopt;
}

// Whether a failure's own text tells of a reply that was not what its request asks for (not JSON, cut short,
// of another shape): words of the wire, for the log only.
bool isUnreadableReply(const QString &text)
{
    static const QRegularExpression unreadable(
        QStringLiteral(R"re(^(Malformed JSON|Expected a JSON \w+ from |The JSON text is not )|)re"
                       R"re(^(The (Plex )?server's reply has no |The reply to \S+ is not a JSON )|)re"
                       R"re(^(Entry|Episode|Season) \S+ (of season \S+ )?(of|in) the reply to |^"\w+" is not a number: )re"));
    return unreadable.match(text).hasMatch();
}

}  // namespace

QString storedFailureWords(const QString &text, const QString &item)
{
    const QString kept = text.simplified();
    if (const std::optional<HttpException> failure = storedFailure(kept, item))
        return transferWords(*failure, item);
    return redact(kept);
}

QString failureWords(const std::exception_ptr &error)
{
    return failureWords(error, {});
}

QString failureWords(const std::exception_ptr &error, const QString &item)
{
    if (!error)
        return {};
    const QString raw = failureText(error);
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &e) {
        const QString words = transferWords(e, item);
        if (words != raw)
            qInfo().noquote() << "failure:" << raw;
        return words;
    } catch (...) {
        if (!isUnreadableReply(raw))
            return raw;
        qInfo().noquote() << "failure:" << raw;
        return QStringLiteral("The server sent a reply that could not be read.");
    }
}

}  // namespace velmora
