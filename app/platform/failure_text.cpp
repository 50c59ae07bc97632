#include "platform/failure_text.h"

#include "platform/errors.h"
#include "platform/net/http_exception.h"
#include "platform/net/redact.h"
#include "platform/net/retry_after.h"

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
    return {url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host()};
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

// How long a wait reads, rounded up: seconds under two minutes, minutes under two hours, else hours.
QString waitWords(std::chrono::milliseconds wait)
{
    const auto amount = [](qint64 n, QLatin1String one, QLatin1String many) {
        return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
    };
    const qint64 seconds = (wait.count() + 999) / 1000;
    if (seconds < 120)
        return amount(seconds, QLatin1String("second"), QLatin1String("seconds"));
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 120)
        return amount(minutes, QLatin1String("minute"), QLatin1String("minutes"));
    return amount((minutes + 59) / 60, QLatin1String("hour"), QLatin1String("hours"));
}

// A server that turns requests away for a while says for how long in its Retry-After, when it does; its
// body mostly repeats the status.
QString tooManyRequestsWords(const HttpException &e, const QString &host, const QString &message)
{
    const std::optional<std::chrono::milliseconds> wait = retryAfterOf(e);
    const QString sentence =
        wait && wait->count() > 0
            ? QStringLiteral("%1 is getting too many requests and asks to wait %2 before trying again.")
                  .arg(host, waitWords(*wait))
            : QStringLiteral("%1 is getting too many requests and asks to wait a while before trying again.").arg(host);
    return withServerMessage(sentence,
                             message.compare(QLatin1String("Too Many Requests"), Qt::CaseInsensitive) == 0 ? QString()
                                                                                                            : message);
}

QString statusWords(const HttpException &e, const QString &host, const QString &item)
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
    // A missing item is told by what it was: the address it was looked for at tells a user nothing.
    if ((status == 404 || status == 410) && !item.isEmpty())
        return QStringLiteral("The server no longer has %1.").arg(item);
    if (status == 404 || status == 410)
        return QStringLiteral("%1 has nothing at that address. Check the address and try again.").arg(host);
    if (status == 429)
        return tooManyRequestsWords(e, host, message);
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

// The cap the reply passed, which tells a wrong address (a page, an endless stream) from a real one.
QString tooLargeWords(const QString &message, const QString &host)
{
    static const QRegularExpression cap(QStringLiteral(R"re(is larger than (\d+ (?:bytes|KB|MB|GB)))re"));
    const QRegularExpressionMatch m = cap.match(message);
    if (!m.hasMatch())
        return QStringLiteral("%1 sent more than can be read.").arg(host);
    return QStringLiteral("%1 sent a reply larger than %2, more than can be read. Is this the right address?")
        .arg(host, m.captured(1));
}

// What the client could not put a name to: said by what was asked of whom, the raw text kept for the log.
QString unknownWords(const HttpException &e, const QString &server, const FailureSubject &subject)
{
    // A reply of the wrong kind is told in words already.
    if (e.message().startsWith(QLatin1String("The address answered with ")))
        return e.message().endsWith(QLatin1Char('.')) ? e.message() : e.message() + QLatin1Char('.');
    if (subject.item.isEmpty())
        return QStringLiteral("Couldn't get an answer from %1. Try again later.").arg(server);
    return QStringLiteral("Couldn't get %1 from %2. Try again later.").arg(subject.item, server);
}

QString transferWords(const HttpException &e, const FailureSubject &subject)
{
    const QString &item = subject.item;
    const Target target = targetOf(e.message());
    const QString host = target.host.isEmpty() ? QStringLiteral("the server") : target.host;
    const QString server = !subject.server.trimmed().isEmpty() ? subject.server.trimmed() : host;
    const auto capital = [](QString text) {
        if (!text.isEmpty())
            text[0] = text[0].toUpper();
        return text;
    };
    switch (e.failure()) {
    case HttpFailure::Status:
        return capital(statusWords(e, host, item));
    case HttpFailure::Timeout:
        return capital(QStringLiteral("%1 took too long to respond.").arg(host));
    case HttpFailure::Connection:
        if (e.message().startsWith(QLatin1String("Failed host lookup")))
            return QStringLiteral("Can't reach %1: no server has that name.").arg(host);
        return QStringLiteral("Can't reach %1.").arg(host);
    case HttpFailure::Cut:
        return QStringLiteral("The connection to %1 was cut before the reply was complete. Try again.").arg(host);
    case HttpFailure::Tls:
        return QStringLiteral("Can't connect securely to %1 (certificate problem).").arg(host);
    case HttpFailure::Cancelled:
        return QStringLiteral("Cancelled.");
    case HttpFailure::TooLarge:
        return capital(tooLargeWords(e.message(), host));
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
    return unknownWords(e, server, subject);
}

// The failure a kept text tells of, from the words the client's messages start with; none for a text
// that is not a transfer's or is already a sentence of ours (apart from an older missing item's, which
// named the address).
std::optional<HttpException> storedFailure(const QString &text)
{
    static const QRegularExpression status(QStringLiteral(R"re(^HTTP (\d{3})\b)re"));
    static const QRegularExpression notFound(QStringLiteral(R"re(^Not found: (\S+) has no )re"));
    static const QRegularExpression timeout(QStringLiteral(R"re(^(Connection|Send|Receive|Socket) timeout: )re"));
    if (const QRegularExpressionMatch m = status.match(text); m.hasMatch())
        return HttpException(HttpFailure::Status, text, m.captured(1).toInt());
    if (const QRegularExpressionMatch m = notFound.match(text); m.hasMatch()) {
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
    if (text.startsWith(QLatin1String("Reply cut short: ")))
        return HttpException(HttpFailure::Cut, text);
    if (text.startsWith(QLatin1String("TLS handshake failed")))
        return HttpException(HttpFailure::Tls, text);
    if (text.startsWith(QLatin1String("Reply too large: ")))
        return HttpException(HttpFailure::TooLarge, text);
    if (text.startsWith(QLatin1String("The reply from ")) && text.contains(QLatin1String("could not be decompressed")))
        return HttpException(HttpFailure::Decompression, text);
    if (text.startsWith(QLatin1String("Cannot write ")))
        return HttpException(HttpFailure::Local, text);
    if (text.startsWith(QLatin1String("Request failed")))
        return HttpException(HttpFailure::Other, text);
    return std::nullopt;
}

// Whether a failure's own text tells of a reply that was not what its request asks for (not JSON, cut short,
// of another shape): words of the wire, for the log only.
bool isUnreadableReply(const QString &text)
{
    static const QRegularExpression unreadable(
        QStringLiteral(R"re(^(Malformed JSON|Expected a JSON \w+ from |The JSON text is not )|)re"
                       R"re(^(The (Plex )?server's reply has no |The reply to \S+ is not a JSON )|)re"
                       R"re(^(Entry|Episode|Season) \S+ (of season \S+ )?(of|in) the reply to |^"\w+" is (not a number|a number too large to read): )re"
                       R"re(|^A number in the server's reply is too large to read)re"));
    return unreadable.match(text).hasMatch();
}

// Whether a failure's own text tells of an entry of the preference store that could not be read: a local
// fault, never the server's.
bool isUnreadableStore(const QString &text)
{
    return text.startsWith(QLatin1String("Malformed JSON in the stored \""))
           || text.startsWith(QLatin1String("The stored \""));
}

// Where in its input a reader stopped ("(line 1, column 3094)", with the XML reader's own words after it)
// is for the log: on screen the failure ends before it.
QString withoutPlace(const QString &text)
{
    static const QRegularExpression place(QStringLiteral(R"re(\s*\(line \d+, column \d+\)(:.*)?$)re"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = place.match(text);
    if (!m.hasMatch())
        return text;
    QString shown = text.left(m.capturedStart());
    if (!shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('.');
    return shown;
}

}  // namespace

QString storedFailureWords(const QString &text, const FailureSubject &subject)
{
    const QString kept = text.simplified();
    if (const std::optional<HttpException> failure = storedFailure(kept))
        return transferWords(*failure, subject);
    return redact(kept);
}

QString failureWords(const std::exception_ptr &error)
{
    return failureWords(error, FailureSubject{});
}

QString failureWords(const std::exception_ptr &error, const QString &item)
{
    return failureWords(error, FailureSubject{.item = item, .server = {}});
}

QString failureWords(const std::exception_ptr &error, const FailureSubject &subject)
{
    if (!error)
        return {};
    const QString raw = failureText(error);
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &e) {
        const QString words = transferWords(e, subject);
        if (words != raw)
            qInfo().noquote() << "failure:" << raw;
        return words;
    } catch (...) {
        const QString words = isUnreadableStore(raw) ? QStringLiteral("The settings saved on this computer could not be read.")
                              : isUnreadableReply(raw) ? QStringLiteral("The server sent a reply that could not be read.")
                                                       : withoutPlace(raw);
        if (words != raw)
            qInfo().noquote() << "failure:" << raw;
        return words;
    }
}

QString newAddressFailureWords(const std::exception_ptr &error, const QString &noun)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &e) {
        if (e.failure() == HttpFailure::Status && (e.status() == 404 || e.status() == 410)) {
            const Target target = targetOf(e.message());
            const QString host = target.host.isEmpty() ? QStringLiteral("The server") : target.host;
            qInfo().noquote() << "failure:" << failureText(error);
            return QStringLiteral("%1 has no %2 at that address. Check the address and try again.").arg(host, noun);
        }
    } catch (...) {
    }
    return failureWords(error, FailureSubject{.item = QStringLiteral("this ") + noun, .server = {}});
}

}  // namespace velmora
