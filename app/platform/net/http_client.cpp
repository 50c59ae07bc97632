#include "platform/net/http_client.h"

#include "platform/net/body_limit.h"
#include "platform/net/network_manager.h"
#include "platform/net/reply_watch.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace velmora {

HttpBody HttpBody::json(const QJsonObject &object)
{
    return {QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
}

HttpBody HttpBody::json(const QJsonArray &array)
{
    return {QJsonDocument(array).toJson(QJsonDocument::Compact), "application/json"};
}

HttpBody HttpBody::form(const QList<QPair<QString, QString>> &fields)
{
    QByteArray data;
    for (const auto &[key, value] : fields) {
        if (!data.isEmpty())
            data += '&';
        data += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return {data, "application/x-www-form-urlencoded"};
}

HttpBody HttpBody::raw(QByteArray data, QByteArray contentType)
{
    return {std::move(data), std::move(contentType)};
}

namespace {

struct Prepared
{
    QByteArray method;
    QNetworkRequest request;
    QByteArray body;
    StatusFilter accept;
    PhaseTimeouts timeouts;
    qint64 maxBody = 0;
    std::optional<CancelToken> cancel;
    QString description;   // "GET <url>", redacted only when it becomes a message
};

// Where a download goes; opened when the first accepted data arrives.
struct FileSink
{
    QString path;
    DownloadProgress progress;
    QFile file;
    bool opened = false;
    qint64 received = 0;

    // Writes data and reports progress. The total is unknown (-1) without Content-Length, and also
    // for a compressed body, whose length counts other bytes than those written.
    bool write(const QByteArray &data, const QNetworkReply *reply)
    {
        if (data.isEmpty())
            return true;
        if (file.write(data) != data.size())
            return false;
        received += data.size();
        if (progress) {
            const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const bool known = length.isValid() && (encoding.isEmpty() || encoding == "identity");
            progress(received, known ? length.toLongLong() : -1);
        }
        return true;
    }

    bool open()
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        file.setFileName(path);
        opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        return opened;
    }
    void discard()
    {
        if (opened) {
            file.close();
            QFile::remove(path);
            opened = false;
        }
    }
};

// A reply read into memory as it arrives, so Qt's own buffer stays small and the cap bounds what the
// request holds.
struct MemorySink
{
    qint64 limit = 0;   // 0: none
    QByteArray body;

    [[nodiscard]] bool fits(qint64 size) const { return limit <= 0 || size <= limit; }
};

class ReplyHolder
{
public:
    explicit ReplyHolder(QNetworkReply *reply) : m_reply(reply) {}
    ~ReplyHolder()
    {
        if (m_reply)
            m_reply->deleteLater();
    }
    ReplyHolder(const ReplyHolder &) = delete;
    ReplyHolder &operator=(const ReplyHolder &) = delete;
    [[nodiscard]] QNetworkReply *get() const { return m_reply.data(); }

private:
    QPointer<QNetworkReply> m_reply;
};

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

// Errors Qt derives from an HTTP status, as opposed to failures of the transfer itself.
bool isStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    // Qt reports 400 and 416 as ProtocolInvalidOperationError, outside the content and server ranges.
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499)
           || error == QNetworkReply::ProtocolInvalidOperationError;
}

HttpException transferFailure(const QNetworkReply *reply, const QString &description)
{
    HttpFailure failure = HttpFailure::Connection;
    QString phrase;
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        phrase = QStringLiteral("Connection refused");
        break;
    case QNetworkReply::HostNotFoundError:
        phrase = QStringLiteral("Failed host lookup");
        break;
    case QNetworkReply::RemoteHostClosedError:
        phrase = QStringLiteral("Connection closed by the server");
        break;
    case QNetworkReply::TimeoutError:
        failure = HttpFailure::Timeout;
        phrase = QStringLiteral("Socket timeout: the connection timed out");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        failure = HttpFailure::Tls;
        phrase = QStringLiteral("TLS handshake failed (certificate problem)");
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        phrase = QStringLiteral("Network is unreachable");
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        phrase = QStringLiteral("Proxy failure");
        break;
    default:
        if (reply->errorString().contains(QLatin1String("unreachable"), Qt::CaseInsensitive)) {
            phrase = QStringLiteral("Network is unreachable");
        } else if (reply->errorString().contains(QLatin1String("certificate"), Qt::CaseInsensitive)
                   || reply->errorString().contains(QLatin1String("SSL"), Qt::CaseInsensitive)) {
            failure = HttpFailure::Tls;
            phrase = QStringLiteral("TLS handshake failed (certificate problem)");
        } else {
            failure = HttpFailure::Other;
            phrase = QStringLiteral("Request failed");
        }
        break;
    }
    return HttpException(failure, QStringLiteral("%1: %2 (%3)").arg(phrase, description, reply->errorString()));
}

HttpException statusFailure(int status, const QString &description, QByteArray body, HttpHeaders headers)
{
    QString text = QStringLiteral("HTTP %1 from %2").arg(status).arg(description);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonValue message = document.object().value(QLatin1String("message"));
        if (message.isString() && !message.toString().isEmpty())
            text += QStringLiteral(": ") + message.toString();
    }
    return HttpException(HttpFailure::Status, text, status, std::move(body), std::move(headers));
}

// Runs one request to the end. It owns copies of everything it needs: the client that made it may be
// gone by the time any co_await resumes.
QCoro::Task<HttpResponse> perform(Prepared prepared, std::shared_ptr<FileSink> sink)
{
    if (prepared.cancel && prepared.cancel->isCancelled())
        throw HttpException(HttpFailure::Cancelled, QStringLiteral("Request cancelled: %1").arg(prepared.description));

    QNetworkAccessManager *manager = threadNetworkManager();
    ReplyHolder holder(manager->sendCustomRequest(prepared.request, prepared.method, prepared.body));
    QNetworkReply *reply = holder.get();
    auto *watch = new ReplyWatch(reply, prepared.timeouts, !prepared.body.isEmpty(), prepared.description,
                                 prepared.cancel);

    if (sink) {
        // Accepted data goes straight to the file; a refused reply's body stays in the reply for the
        // exception.
        QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, watch, sink, accept = prepared.accept] {
            const int status = statusOf(reply);
            if (status == 0 || !accept(status))
                return;
            if (!sink->opened && !sink->open()) {
                watch->fail(HttpException(HttpFailure::Local, QStringLiteral("Cannot write %1: %2")
                                                                  .arg(sink->path, sink->file.errorString())));
                return;
            }
            if (!sink->write(reply->readAll(), reply))
                watch->fail(HttpException(HttpFailure::Local, QStringLiteral("Cannot write %1: %2")
                                                                  .arg(sink->path, sink->file.errorString())));
        });
    }

    std::shared_ptr<MemorySink> memory;
    if (!sink) {
        memory = std::make_shared<MemorySink>(MemorySink{prepared.maxBody, {}});
        const auto tooLarge = [reply, watch, memory, description = prepared.description] {
            watch->fail(replyTooLarge(description, memory->limit, statusOf(reply)));
        };
        // A length already past the cap fails before any of the body is read. A HEAD reply states the
        // length of a body it does not send.
        const bool head = prepared.method == "HEAD";
        QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [reply, memory, tooLarge, head] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (head || !length.isValid())
                return;
            if (!memory->fits(length.toLongLong()))
                tooLarge();
            else
                memory->body.reserve(length.toLongLong());
        });
        QObject::connect(reply, &QNetworkReply::readyRead, watch, [reply, memory, tooLarge] {
            if (!memory->fits(memory->body.size() + reply->bytesAvailable())) {
                tooLarge();
                return;
            }
            memory->body += reply->readAll();
        });
        QObject::connect(reply, &QNetworkReply::redirected, watch, [memory] { memory->body.clear(); });
    }

    const QPointer<QNetworkReply> guard(reply);
    if (!reply->isFinished())
        co_await reply;
    if (!guard) {
        if (sink)
            sink->discard();
        throw HttpException(HttpFailure::Cancelled,
                            QStringLiteral("Request cancelled: %1 (the network manager went away)").arg(prepared.description));
    }
    watch->stop();

    auto failWith = [&](const HttpException &failure) -> HttpException {
        if (sink)
            sink->discard();
        return failure;
    };

    if (watch->abortReason())
        throw failWith(*watch->abortReason());

    const int status = statusOf(reply);
    if (status == 0 || (reply->error() != QNetworkReply::NoError && !isStatusError(reply->error())))
        throw failWith(transferFailure(reply, prepared.description));

    // What came after the last readyRead, if anything did.
    const auto takeBody = [&]() -> QByteArray {
        if (!memory)
            return reply->readAll();
        memory->body += reply->readAll();
        return std::move(memory->body);
    };

    HttpResponse response;
    response.status = status;
    response.headers = headersOf(reply);
    response.url = reply->url();
    if (memory && !memory->fits(memory->body.size() + reply->bytesAvailable()))
        throw replyTooLarge(prepared.description, memory->limit, status);
    if (!prepared.accept(status))
        throw failWith(statusFailure(status, prepared.description, takeBody(), response.headers));

    if (!sink) {
        response.body = takeBody();
        co_return response;
    }
    if (!sink->opened && !sink->open())
        throw failWith(HttpException(HttpFailure::Local,
                                     QStringLiteral("Cannot write %1: %2").arg(sink->path, sink->file.errorString())));
    if (!sink->write(reply->readAll(), reply) || !sink->file.flush())
        throw failWith(HttpException(HttpFailure::Local,
                                     QStringLiteral("Cannot write %1: %2").arg(sink->path, sink->file.errorString())));
    sink->file.close();
    co_return response;
}

void setHeader(QNetworkRequest &request, const QByteArray &name, const QByteArray &value)
{
    request.setRawHeader(name, value);
}

}  // namespace

HttpClient::HttpClient(HttpOptions options)
    : m_options(std::move(options))
{
    if (!m_options.acceptStatus)
        m_options.acceptStatus = successStatuses();
}

QUrl HttpClient::resolve(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QString text = path;
    const bool absolute = path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                          || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!absolute && !m_options.baseUrl.isEmpty()) {
        QString base = m_options.baseUrl;
        if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
            base.chop(1);
        else if (!base.endsWith(QLatin1Char('/')) && !path.isEmpty() && !path.startsWith(QLatin1Char('/'))
                 && !path.startsWith(QLatin1Char('?')))
            base += QLatin1Char('/');
        text = base + path;
    }
    QUrl url(text, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QString encoded = url.query(QUrl::FullyEncoded);
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += QLatin1Char('&');
            encoded += QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        }
        url.setQuery(encoded, QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpResponse> HttpClient::get(const QString &path, RequestOptions request) const
{
    return send("GET", path, {}, std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(const QString &path, HttpBody body, RequestOptions request) const
{
    return send("POST", path, std::move(body), std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::put(const QString &path, HttpBody body, RequestOptions request) const
{
    return send("PUT", path, std::move(body), std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString &path, HttpBody body, RequestOptions request) const
{
    return send("PATCH", path, std::move(body), std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::del(const QString &path, RequestOptions request) const
{
    return send("DELETE", path, {}, std::move(request));
}

namespace {

Prepared prepare(const HttpOptions &options, const QByteArray &method, const QUrl &url, HttpBody body,
                 RequestOptions request)
{
    Prepared prepared;
    prepared.method = method;
    prepared.request = QNetworkRequest(url);
    for (const auto &[name, value] : options.headers)
        setHeader(prepared.request, name, value);
    if (!body.contentType.isEmpty())
        setHeader(prepared.request, "Content-Type", body.contentType);
    for (const auto &[name, value] : request.headers)
        setHeader(prepared.request, name, value);
    if (options.followRedirects) {
        prepared.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                      QNetworkRequest::NoLessSafeRedirectPolicy);
        prepared.request.setMaximumRedirectsAllowed(options.maxRedirects);
    } else {
        prepared.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    prepared.body = std::move(body.data);
    prepared.accept = options.acceptStatus;
    prepared.timeouts = {request.connectTimeout.value_or(options.connectTimeout),
                         request.sendTimeout.value_or(options.sendTimeout),
                         request.receiveTimeout.value_or(options.receiveTimeout)};
    prepared.maxBody = request.maxBodyBytes.value_or(options.maxBodyBytes);
    prepared.cancel = std::move(request.cancel);
    prepared.description = QString::fromLatin1(method) + QLatin1Char(' ') + url.toString();
    return prepared;
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::send(const QByteArray &method, const QString &path, HttpBody body,
                                           RequestOptions request) const
{
    const QUrl url = resolve(path, request.query);
    return perform(prepare(m_options, method, url, std::move(body), std::move(request)), nullptr);
}

QCoro::Task<HttpResponse> HttpClient::download(const QString &path, const QString &filePath,
                                               DownloadProgress progress, RequestOptions request) const
{
    const QUrl url = resolve(path, request.query);
    auto sink = std::make_shared<FileSink>();
    sink->path = filePath;
    sink->progress = std::move(progress);
    return perform(prepare(m_options, "GET", url, {}, std::move(request)), std::move(sink));
}

}  // namespace velmora
