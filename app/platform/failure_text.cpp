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

QString statusWords(const HttpException &e, const Target &target, const QString &host)
{
    const int status = e.status();
    const QString message = serverMessage(e);
    if (status == 401)
        return withServerMessage(QStringLiteral("Wrong user name or password."), message);
    if (status == 403)
        return withServerMessage(QStringLiteral("%1 refused access.").arg(host), message);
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

QString transferWords(const HttpException &e)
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
        return capital(statusWords(e, target, host));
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
    case HttpFailure::Other:
        break;
    }
    return e.message();
}

}  // namespace

QString failureWords(const std::exception_ptr &error)
{
    if (!error)
        return {};
    const QString raw = failureText(error);
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &e) {
        const QString words = transferWords(e);
        if (words != raw)
            qInfo().noquote() << "failure:" << raw;
        return words;
    } catch (...) {
        return raw;
    }
}

}  // namespace velmora
