/*
 * Sends HTTP requests as coroutines and turns each reply into a response or a thrown
 * HttpException. The client's methods resolve the address and merge the client's and the request's
 * options into a Prepared, which perform carries through its loop of attempts. performOnce sends
 * one attempt, feeds the body to a memory, start or file sink under a ReplyWatch, and has conclude
 * judge the finished reply. Back in the loop, a redirect rewrites the Prepared and a 429 with a
 * Retry-After is waited out, with one clock running over all attempts.
 */
#include "platform/net/http_client.h"

#include "platform/net/body_limit.h"
#include "platform/net/cancel_wait.h"
#include "platform/net/network_manager.h"
#include "platform/net/reply_failures.h"
#include "platform/net/reply_sinks.h"
#include "platform/net/reply_watch.h"
#include "platform/net/retry_after.h"
#include "platform/net/time_scale.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <array>

namespace velmora {

HttpBody HttpBody::json(const OrderedJsonObject &object)
{
    return {writeJson(object.object, object.order), "application/json"};
}

HttpBody HttpBody::json(const QJsonArray &array)
{
    return {writeJson(array), "application/json"};
}

HttpBody HttpBody::form(const QList<QPair<QString, QString>> &fields)
{
    QByteArray data;
    for (const auto &[key, value] : fields) {
        if (!data.isEmpty())
            data += '&';
        // Both halves are encoded, so the only bare & and = are the separators: the fields a = "x
        // y" and b = "1&2" give a=x%20y&b=1%262.
        data += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return {data, "application/x-www-form-urlencoded"};
}

HttpBody HttpBody::raw(QByteArray data, QByteArray contentType)
{
    return {std::move(data), std::move(contentType)};
}

namespace {

// One request in full, held by value. followRedirect edits it in place, so each attempt starts
// from what the last hop left: a header or body dropped once does not come back.
struct Prepared
{
    QByteArray method;
    QNetworkRequest request;
    QByteArray body;
    StatusFilter accept;
    PhaseTimeouts timeouts;
    qint64 maxBody = 0;
    std::optional<CancelToken> cancel;
    BufferWatch bufferWatch;
    QString expectedDocument;
    StartRead enough;      // set: only the start of the body is read (getStart)
    QString description;   // "GET <url>", redacted only when it becomes a message
    bool savedSignIn = false;
    bool followRedirects = true;
    int maxRedirects = 5;
};

// Servers that turn a request away for a while (429) are waited out this many times at most.
constexpr int kMaxTooManyRequestsWaits = 3;

// Headers that sign a request in: they go only to the host they were meant for, never on to another.
constexpr std::array kSignInHeaders{"Authorization", "Proxy-Authorization", "Cookie", "X-Plex-Token", "X-Emby-Token",
                                    "X-Emby-Authorization", "X-MediaBrowser-Token", "X-Velmora-Auth",
                                    "X-Connect-UserToken"};

bool isRedirectStatus(int status)
{
    // 300 and 304 are left out: even with a Location header they go to the accept filter like any
    // other status.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a reply sends its request on to, when it is a redirect that is followed.
std::optional<QUrl> redirectTarget(const Prepared &prepared, const HttpResponse &response)
{
    if (!prepared.followRedirects || !isRedirectStatus(response.status))
        return std::nullopt;
    for (const auto &[name, value] : response.headers) {
        // A relative Location is resolved against the address of the current hop: "c" on /a/b
        // leads to /a/c. A redirect without a usable Location counts as no redirect, and its
        // status is judged by the accept filter.
        if (name.compare("Location", Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty())
            return prepared.request.url().resolved(QUrl::fromEncoded(value.trimmed()));
    }
    return std::nullopt;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // A port left out counts as the scheme's default, so https without a port equals https on 443,
    // while 8443 is another origin. A step up from http to https on the same host is a change of
    // origin too.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Turns the request into the one a redirect asks for: a loop, a scheme other than http(s) or a step down
// from https fails; a sign-in stays behind when the request leaves its origin; a 303, or a 301 or 302 of a
// POST, becomes a GET without its body.
void followRedirect(Prepared &prepared, const QUrl &target, int status, int hops)
{
    const QUrl from = prepared.request.url();
    // hops includes the redirect at hand: with a maximum of 5, the fifth is followed and the sixth
    // throws.
    if (hops > prepared.maxRedirects)
        throw HttpException(HttpFailure::Other,
                            QStringLiteral("Too many redirects: %1 was sent on more than %2 times")
                                .arg(prepared.description)
                                .arg(prepared.maxRedirects),
                            Recovery::Permanent);
    const QString scheme = target.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http")))
        throw HttpException(HttpFailure::Other,
                            QStringLiteral("Insecure redirect: %1 was sent on to %2")
                                .arg(prepared.description, target.toString()),
                            Recovery::Permanent);
    if (!sameOrigin(from, target)) {
        // Setting a null value removes the header. The removal lasts for the rest of the request,
        // so a later hop back to the first host goes without the sign-in as well.
        for (const char *name : kSignInHeaders)
            prepared.request.setRawHeader(name, QByteArray());
    }
    // 307 and 308 keep method and body. So does a PUT at 301 or 302, whereas a PUT at 303 becomes
    // a GET; a HEAD stays a HEAD throughout.
    if (status == 303 || ((status == 301 || status == 302) && prepared.method == "POST")) {
        if (prepared.method != "HEAD")
            prepared.method = "GET";
        prepared.body.clear();
        // An invalid QVariant removes the header. Both headers would otherwise describe a body
        // that is no longer sent.
        prepared.request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        prepared.request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
    }
    prepared.request.setUrl(target);
    // Kept in step with the new method and address, so that a failure at a later hop names the
    // request that met it.
    prepared.description = QString::fromLatin1(prepared.method) + QLatin1Char(' ') + target.toString();
}

// Whether a body that should be a playlist, list or guide is a web page instead (a login or error page).
bool isWebPage(const QByteArray &body)
{
    // The start is enough to tell, and keeps the test cheap on large bodies. The byte order mark
    // has to go before the trim, which takes only ASCII whitespace and would stop at it.
    QByteArrayView head = QByteArrayView(body).first(std::min<qsizetype>(body.size(), 512));
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    head = head.trimmed();
    const auto startsWith = [&head](QByteArrayView prefix) {
        // first() needs at least that many bytes, so the size is tested before it; an empty body
        // therefore matches neither prefix.
        return head.size() >= prefix.size() && head.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
    };
    return startsWith("<!doctype html") || startsWith("<html");
}

// How long a 429 reply asks to wait; nothing without a Retry-After.
std::optional<std::chrono::milliseconds> retryAfter(const HttpException &failure)
{
    // Only a 429 is waited out. A 503 goes straight to the caller, even when it carries a
    // Retry-After.
    if (failure.failure() != HttpFailure::Status || failure.status() != 429)
        return std::nullopt;
    return retryAfterOf(failure);
}

// Owns one attempt's reply across the co_await. The QPointer empties itself when the reply is
// destroyed elsewhere, for instance together with its network manager, so the destructor never
// touches a dead object. It uses deleteLater because the coroutine may be resumed from inside one
// of the reply's own signals, where a direct delete would pull the object from under its caller.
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

// The failure of a finished reply, if it failed before its status could be judged. received counts the body
// bytes that came.
std::optional<HttpException> transferOutcome(const QNetworkReply *reply, const ReplyWatch *watch,
                                              const QString &description, qint64 received)
{
    // The watch's reason goes first: an aborted reply also carries an error of Qt's own, which
    // would hide why it was aborted.
    if (watch->abortReason())
        return *watch->abortReason();
    if (isDecompressionFailure(reply))
        return decompressionFailure(reply);
    // The connection closed after the status had come, so part of the reply is there: this is told
    // as a cut, with the bytes received and the length announced, rather than as a general
    // transfer failure.
    if (statusOf(reply) > 0 && reply->error() == QNetworkReply::RemoteHostClosedError)
        return cutReply(description, received, announcedLength(reply));
    // Qt reports statuses such as 404 as errors too. Those pass here, because whether a status is
    // acceptable is for the request's own filter to say in conclude.
    if (statusOf(reply) == 0 || (reply->error() != QNetworkReply::NoError && !isStatusError(reply)))
        return transferFailure(reply, description);
    return std::nullopt;
}

// Judges a reply whose reading was stopped once its start was in: what conclude does, with the start for
// the body and no word of the transfer that was cut on purpose.
HttpResponse concludeStart(const QNetworkReply *reply, const Prepared &prepared, StartSink &start)
{
    HttpResponse response;
    response.status = statusOf(reply);
    response.headers = headersOf(reply);
    response.url = reply->url();
    if (redirectTarget(prepared, response))
        return response;
    if (!prepared.accept(response.status)) {
        HttpException refused = statusFailure(response.status, prepared.description, std::move(start.memory.body),
                                              response.headers);
        refused.setSavedSignIn(prepared.savedSignIn);
        throw refused;
    }
    response.body = std::move(start.memory.body);
    if (!prepared.expectedDocument.isEmpty() && isWebPage(response.body))
        throw HttpException(HttpFailure::Other,
                            QStringLiteral("The address answered with a web page, not a %1").arg(prepared.expectedDocument),
                            Recovery::Permanent);
    return response;
}

// Whether a reply of this status to this method has a body its Content-Length counts.
bool carriesBody(const QByteArray &method, int status)
{
    // A reply to HEAD and a 304 may announce the length of a body that is not sent. Without this
    // test they would count as cut off.
    return method != "HEAD" && status >= 200 && status != 204 && status != 304;
}

// A body shorter than its Content-Length: Qt 6.4 finishes such a reply without an error when the connection
// closes at some moments, as if the server had meant it.
std::optional<HttpException> shortBody(const QNetworkReply *reply, const Prepared &prepared, qint64 received)
{
    const std::optional<qint64> announced = announcedLength(reply);
    // Only a shortfall counts: 900 bytes of an announced 1000 are a cut, while 1000 or more pass,
    // as does a reply that announced no length.
    if (!announced || received >= *announced || !carriesBody(prepared.method, statusOf(reply)))
        return std::nullopt;
    return cutReply(prepared.description, received, announced);
}

// Judges a reply that finished: the response, or the failure thrown.
HttpResponse conclude(QNetworkReply *reply, const ReplyWatch *watch, const Prepared &prepared,
                      FileSink *file, MemorySink *memory, StartSink *start)
{
    // A start that was stopped on purpose would look like a broken transfer to the checks below,
    // so it is judged apart. When the body ended before that, the start goes on through the memory
    // branch like any whole body.
    if (start && start->stopped)
        return concludeStart(reply, prepared, *start);
    // With a file sink, each failure from here on passes through this, so that discard has run
    // before the throw. The throws that skip it are in the memory branches, where there is no
    // file.
    const auto failWith = [file](HttpException failure) {
        if (file)
            file->discard();
        return failure;
    };
    // One of memory and file is set, by performOnce. Bytes still waiting in the reply's buffer
    // have arrived as well, so they count towards what a cut reply is said to have delivered.
    const qint64 received = (memory ? memory->body.size() : file->received) + reply->bytesAvailable();
    if (std::optional<HttpException> failure = transferOutcome(reply, watch, prepared.description, received))
        throw failWith(std::move(*failure));

    HttpResponse response;
    response.status = statusOf(reply);
    response.headers = headersOf(reply);
    response.url = reply->url();
    if (memory) {
        // Drained before the status is judged, so that a refusal carries the last part of the
        // server's text too.
        if (std::optional<HttpException> failure = drainFailure(memory->drain(reply), reply, prepared.description,
                                                                memory->limit))
            throw std::move(*failure);
    }
    // This comes before the accept filter, which by default would refuse the very 302 that perform
    // is about to follow. With following switched off there is no target, and the 302 is judged
    // like any status.
    if (redirectTarget(prepared, response))
        return response;
    if (!prepared.accept(response.status)) {
        // In a download, the text of a refused reply is taken from refusedBody, followed by
        // whatever has not been read from the reply yet.
        QByteArray body = memory ? std::move(memory->body) : file->refusedBody + reply->readAll();
        HttpException refused = statusFailure(response.status, prepared.description, std::move(body), response.headers);
        refused.setSavedSignIn(prepared.savedSignIn);
        throw failWith(std::move(refused));
    }
    if (memory) {
        // The length is checked after the drain, when the body is complete, and before the move
        // below, which would leave its size meaningless.
        if (std::optional<HttpException> failure = shortBody(reply, prepared, memory->body.size()))
            throw std::move(*failure);
        response.body = std::move(memory->body);
        if (!prepared.expectedDocument.isEmpty() && isWebPage(response.body))
            throw HttpException(HttpFailure::Other,
                                QStringLiteral("The address answered with a web page, not a %1").arg(prepared.expectedDocument),
                                Recovery::Permanent);
    } else if (std::optional<HttpException> failure = drainFailure(file->complete(reply), reply, prepared.description, file)) {
        throw failWith(std::move(*failure));
    } else if (std::optional<HttpException> cut = shortBody(reply, prepared, file->received)) {
        // Compared only once complete has succeeded, just as the memory branch compares after its
        // drain.
        throw failWith(std::move(*cut));
    }
    return response;
}

// Where the start of a reply goes as it arrives (getStart).
std::shared_ptr<StartSink> readStart(QNetworkReply *reply, ReplyWatch *watch, const Prepared &prepared)
{
    auto start = std::make_shared<StartSink>();
    start->memory.limit = prepared.maxBody;
    start->memory.watch = prepared.bufferWatch;
    start->enough = prepared.enough;
    // A redirect's own page is never the start judged.
    StatusFilter accept = [accept = prepared.accept, follow = prepared.followRedirects](int status) {
        // With following off, the request's filter alone decides, so a caller that accepts a 302
        // gets that reply's page as the start.
        return !(follow && isRedirectStatus(status)) && accept(status);
    };
    feedStart(reply, watch, start, std::move(accept));
    return start;
}

// Runs one attempt of a request to the end. It owns copies of everything it needs: the client that made it
// may be gone by the time any co_await resumes.
QCoro::Task<HttpResponse> performOnce(Prepared prepared, std::shared_ptr<FileSink> file)
{
    // A token cancelled earlier does not fire again, so its state is checked before anything is
    // sent. perform relies on this too: a wait cut short by a cancel returns normally, and the
    // throw happens here.
    if (prepared.cancel && prepared.cancel->isCancelled())
        throw HttpException(HttpFailure::Cancelled, QStringLiteral("Request cancelled: %1").arg(prepared.description));

    ReplyHolder holder(threadNetworkManager()->sendCustomRequest(prepared.request, prepared.method, prepared.body));
    QNetworkReply *reply = holder.get();
    boundReadBuffer(reply);
    auto *watch = new ReplyWatch(reply, prepared.timeouts, !prepared.body.isEmpty(), prepared.description,
                                 prepared.cancel);
    std::shared_ptr<MemorySink> memory;
    std::shared_ptr<StartSink> start;
    if (prepared.enough) {
        start = readStart(reply, watch, prepared);
        // This pointer shares ownership of the whole StartSink but points at its memory member.
        // conclude can then read the start as an ordinary memory sink, and neither outlives the
        // other.
        memory = std::shared_ptr<MemorySink>(start, &start->memory);
    } else if (file) {
        // A redirect's own page is never the file.
        StatusFilter accept = prepared.followRedirects
                                  ? StatusFilter([accept = prepared.accept](int status) {
                                        return !isRedirectStatus(status) && accept(status);
                                    })
                                  : prepared.accept;
        feedFile(reply, watch, file, std::move(accept), prepared.description);
    } else {
        memory = std::make_shared<MemorySink>(MemorySink{prepared.maxBody, {}, prepared.bufferWatch});
        feedMemory(reply, watch, memory, prepared.method == "HEAD", prepared.description);
    }

    // While the coroutine is suspended the reply can be destroyed along with its manager. The
    // guard tells, and after that neither reply nor watch may be touched.
    const QPointer<QNetworkReply> guard(reply);
    if (!reply->isFinished())
        co_await reply;
    if (!guard) {
        if (file)
            file->discard();
        throw HttpException(HttpFailure::Cancelled,
                            QStringLiteral("Request cancelled: %1 (the network manager went away)").arg(prepared.description));
    }
    watch->stop();
    co_return conclude(reply, watch, prepared, file.get(), memory.get(), start.get());
}

PhaseTimeouts scaledForTests(PhaseTimeouts timeouts)
{
    for (std::chrono::milliseconds *time :
         {&timeouts.connect, &timeouts.send, &timeouts.receive, &timeouts.deadline, &timeouts.idle})
        *time = scaledHttpTime(*time);
    return timeouts;
}

// Runs a request, waiting out a 429's Retry-After while that ends within the deadline (a minute for a
// request without one); any other failure is the caller's to judge.
QCoro::Task<HttpResponse> perform(Prepared prepared, std::shared_ptr<FileSink> file)
{
    using std::chrono::milliseconds;
    // Runs across all attempts, redirects and waits, so the deadline covers the request as a whole
    // and not each attempt.
    QElapsedTimer clock;
    clock.start();
    // Scaled once, before the loop: inside it, each further attempt would scale the times again.
    prepared.timeouts = scaledForTests(prepared.timeouts);
    const milliseconds deadline = prepared.timeouts.deadline;
    // Limits the waits only. A request without a deadline, such as a download, may still transfer
    // for longer than this.
    const milliseconds bound = deadline.count() > 0 ? deadline : scaledHttpTime(kApiDeadline);
    // Redirects and waits are counted apart, both over the whole request: being sent on does not
    // use up a wait, nor the other way round.
    for (int waits = 0, hops = 0;;) {
        // Filled in by the handler and awaited after it, since C++ allows no co_await inside a
        // catch block.
        std::optional<milliseconds> wait;
        try {
            HttpResponse response = co_await performOnce(prepared, file);
            const std::optional<QUrl> target = redirectTarget(prepared, response);
            if (!target)
                co_return response;
            // What this throws lands in the handler below too. It is no status failure, so
            // retryAfter finds nothing to wait for and it is thrown on.
            followRedirect(prepared, *target, response.status, ++hops);
            // Otherwise text kept from the redirect's page would stand in front of the next
            // reply's, should that one be refused.
            if (file)
                file->refusedBody.clear();
        } catch (const HttpException &failure) {
            wait = waits < kMaxTooManyRequestsWaits ? retryAfter(failure) : std::nullopt;
            // A wait that would reach the bound is not begun: with a bound of 30 s and 10 s gone,
            // a Retry-After of 19 s is waited out, while one of 20 s throws the 429 at once. After
            // three waits, the next 429 is thrown whatever it asks for.
            if (!wait || milliseconds(clock.elapsed()) + *wait >= bound)
                throw;
            ++waits;
        }
        // Without a token of its own the request waits on a fresh one that nobody can cancel, so
        // the wait runs its full time.
        if (wait)
            co_await waitOrCancel(*wait, prepared.cancel.value_or(CancelToken()));
        // The next attempt gets what is left: 18 s of 30 s after 12 s. It is at least 1 ms,
        // because 0 stands for no deadline and would lift the limit just as it runs out.
        if (deadline.count() > 0)
            prepared.timeouts.deadline = std::max(milliseconds(1), deadline - milliseconds(clock.elapsed()));
    }
}

void setHeader(QNetworkRequest &request, const QByteArray &name, const QByteArray &value)
{
    request.setRawHeader(name, value);
}

}  // namespace

HttpClient::HttpClient(HttpOptions options)
    : m_options(std::move(options))
{
    // Settled once here: prepare copies the filter into each request, and the judging code calls
    // it without checking that it is set.
    if (!m_options.acceptStatus)
        m_options.acceptStatus = successStatuses();
}

QUrl HttpClient::resolve(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QString text = path;
    const bool absolute = path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                          || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!absolute && !m_options.baseUrl.isEmpty()) {
        // Joins the two with a single slash: "api/" and "/list" lose one, "api" and "list" gain
        // one. An empty path, or one that starts with "?", is appended as it is, so that a query
        // attaches to the base address itself.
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
        // A query already in the path stays in front: "?a=1" with b = "x+y" gives a=1&b=x%2By. The
        // values are encoded by hand because QUrl would leave the plus sign bare, and many servers
        // read that as a space.
        QString encoded = url.query(QUrl::FullyEncoded);
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded += QLatin1Char('&');
            encoded += QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
        }
        // The text is encoded already; strict mode takes it so, without the corrections of the
        // tolerant mode.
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
    // The order sets the precedence, as a later value replaces an earlier one of the same name:
    // first the client's headers, then the body's content type, then the request's own, which win
    // over both.
    for (const auto &[name, value] : options.headers)
        setHeader(prepared.request, name, value);
    if (!body.contentType.isEmpty())
        setHeader(prepared.request, "Content-Type", body.contentType);
    for (const auto &[name, value] : request.headers)
        setHeader(prepared.request, name, value);
    // Redirects are followed here rather than by Qt, which would send every header on to any host.
    prepared.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    prepared.followRedirects = options.followRedirects;
    prepared.maxRedirects = options.maxRedirects;
    prepared.body = std::move(body.data);
    prepared.accept = options.acceptStatus;
    prepared.timeouts = {request.connectTimeout.value_or(options.connectTimeout),
                         request.sendTimeout.value_or(options.sendTimeout),
                         request.receiveTimeout.value_or(options.receiveTimeout)};
    // A value given with the request wins even when it is 0, so a single request can switch off
    // the client's deadline.
    prepared.timeouts.deadline = request.deadline.value_or(options.deadline);
    prepared.timeouts.idle = request.idleTimeout.value_or(options.idleTimeout);
    prepared.expectedDocument = std::move(request.expectedDocument);
    prepared.maxBody = request.maxBodyBytes.value_or(options.maxBodyBytes);
    prepared.cancel = std::move(request.cancel);
    prepared.bufferWatch = std::move(request.bufferWatch);
    prepared.description = QString::fromLatin1(method) + QLatin1Char(' ') + url.toString();
    prepared.savedSignIn = options.savedSignIn;
    return prepared;
}

}  // namespace

// No coroutine itself: everything is read from the client before perform starts, and the task
// returned holds its own copies. The client may therefore be destroyed while the request runs. The
// address is resolved first, because request is moved from right after.
QCoro::Task<HttpResponse> HttpClient::send(const QByteArray &method, const QString &path, HttpBody body,
                                           RequestOptions request) const
{
    const QUrl url = resolve(path, request.query);
    return perform(prepare(m_options, method, url, std::move(body), std::move(request)), nullptr);
}

QCoro::Task<HttpResponse> HttpClient::getStart(const QString &path, StartRead enough, RequestOptions request) const
{
    const QUrl url = resolve(path, request.query);
    Prepared prepared = prepare(m_options, "GET", url, {}, std::move(request));
    // A set function is what makes performOnce choose the start sink. An empty one would have the
    // whole body read into memory.
    prepared.enough = std::move(enough);
    return perform(std::move(prepared), nullptr);
}

QCoro::Task<HttpResponse> HttpClient::download(const QString &path, const QString &filePath,
                                               DownloadProgress progress, RequestOptions request) const
{
    const QUrl url = resolve(path, request.query);
    auto sink = std::make_shared<FileSink>();
    sink->path = filePath;
    sink->progress = std::move(progress);
    // Only a limit given with the request applies to the file; the client's maxBodyBytes is not
    // consulted.
    sink->limit = request.maxBodyBytes.value_or(0);
    // Read before request is moved into prepare, which would leave its fields unspecified.
    const std::chrono::milliseconds idle = request.idleTimeout.value_or(std::chrono::milliseconds(0));
    Prepared prepared = prepare(m_options, "GET", url, {}, std::move(request));
    // Replaces what prepare merged in: a deadline for the whole request would end a long download
    // that is still making progress. Neither the client's deadline nor the request's applies, and
    // the idle timeout counts only when the request itself sets one.
    prepared.timeouts.deadline = std::chrono::milliseconds(0);
    prepared.timeouts.idle = idle;
    return perform(std::move(prepared), std::move(sink));
}

}  // namespace velmora
