/*
 * Answers HTTP requests on the local host with replies a test has set up, and records what was
 * asked. handleRequest() captures a request, lets the newest matching route or else the fallback
 * build a FakeReply, and hands it to respond(), which writes the bytes to the socket itself so
 * that a reply can be late, sliced, endless, cut off or never sent. Slow replies go on through
 * timers in sendPieces(). A Delivery shared by those steps and the disconnect handler tells a
 * finished reply from one the client gave up on.
 */
#include "fake_server.h"

#include "test_tls.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace velmora::test {

namespace {

// Upper case matters: on() upper-cases a route's method, and the two are compared exactly.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Ignores case like HTTP itself, so a reply that sets "content-length" does not get a second
// length header.
bool hasHeader(const FakeReply &reply, const QByteArray &name)
{
    for (const auto &h : reply.headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

// The first match wins when a header is repeated. An absent header and an empty one both give an
// empty result.
QByteArray CapturedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString CapturedRequest::queryValue(const QString &key) const
{
    for (const auto &q : query)
        if (q.first == key)
            return q.second;
    return {};
}

QList<QString> CapturedRequest::queryKeys() const
{
    QList<QString> keys;
    for (const auto &q : query)
        keys.append(q.first);
    return keys;
}

// A malformed body, or one that holds an array, gives an empty object rather than an error.
QJsonObject CapturedRequest::jsonBody() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeReply FakeReply::json(const QJsonObject &object, int status)
{
    FakeReply r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    r.withHeader("Content-Type", "application/json");
    return r;
}

FakeReply FakeReply::json(const QJsonArray &array, int status)
{
    FakeReply r;
    r.status = status;
    r.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    r.withHeader("Content-Type", "application/json");
    return r;
}

FakeReply FakeReply::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    r.withHeader("Content-Type", contentType);
    return r;
}

FakeReply FakeReply::withStatus(int status)
{
    FakeReply r;
    r.status = status;
    return r;
}

// The request is still recorded and its connection counted; only the answer is missing.
FakeReply FakeReply::hang()
{
    FakeReply r;
    r.neverAnswer = true;
    return r;
}

FakeReply &FakeReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

FakeReply &FakeReply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

// The piece is the whole body and is sent over and over. It goes out chunked because an endless
// body has no length to announce. The chained call returns a reference to a temporary, which is
// copied into reply before it dies.
FakeReply FakeReply::endless(const QByteArray &piece, std::chrono::milliseconds interval,
                             const QByteArray &contentType)
{
    FakeReply reply = text(piece, 200, contentType).streamed(piece.size(), interval, false);
    reply.repeats = true;
    return reply;
}

// With bytesPerPiece at 0 or below, a body with a length is written in one go, and one without
// becomes a single chunk.
FakeReply &FakeReply::streamed(qsizetype bytesPerPiece, std::chrono::milliseconds interval, bool withLength)
{
    pieceBytes = bytesPerPiece;
    pieceInterval = interval;
    sendContentLength = withLength;
    return *this;
}

FakeServer::FakeServer(QObject *parent, quint16 port)
    : QAbstractHttpServer(parent)
{
    start(port);
}

FakeServer::FakeServer(Tls, QObject *parent, quint16 port)
    : QAbstractHttpServer(parent)
    , m_tls(true)
{
    // Before listen(): the server picks plain or TLS sockets when it starts listening.
    sslSetup(testCertificate(), testPrivateKey());
    start(port);
}

void FakeServer::start(quint16 port)
{
    // Port 0 lets the system choose, so the port actually bound is kept; url() and the restart in
    // setDown() depend on it.
    m_port = listen(QHostAddress::LocalHost, port);
    m_fallback = [](const CapturedRequest &) {
        return FakeReply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}, 404);
    };
}

FakeServer::~FakeServer() = default;

QString FakeServer::url(const QString &path) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    // path goes in last, so a "%20" in it cannot be mistaken for a placeholder by a later arg().
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(path);
}

void FakeServer::on(const QByteArray &method, const QString &path, FakeReply reply)
{
    // The explicit Handler picks the other overload. The lambda owns a copy of the reply, so it
    // can answer any number of requests.
    on(method, path, Handler([reply](const CapturedRequest &) { return reply; }));
}

void FakeServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.push_back(Route{method.toUpper(), path, std::move(handler)});
}

void FakeServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

// The file is read once, here; later changes on disk are not served, and a file that does not open
// is served as empty data. The shared pointer spares copies of the handler from copying the bytes.
void FakeServer::serveFile(const QString &path, const QString &filePath, const QByteArray &contentType)
{
    auto data = std::make_shared<QByteArray>();
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly))
        *data = file.readAll();
    on("*", path, [data, contentType](const CapturedRequest &request) {
        return fileReply(request, *data, contentType);
    });
}

FakeReply FakeServer::fileReply(const CapturedRequest &request, const QByteArray &data, const QByteArray &contentType)
{
    const qsizetype size = data.size();
    const QByteArray range = request.header("range");
    // Matches a single range only. Several ranges, as in "bytes=0-1,5-6", do not match and get the
    // whole data with status 200.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = pattern.match(QString::fromLatin1(range).trimmed());
    if (range.isEmpty() || !match.hasMatch()) {
        FakeReply r = FakeReply::text(data, 200, contentType);
        r.withHeader("Accept-Ranges", "bytes");
        return r;
    }
    // -1 marks a missing start. With 1000 bytes, "bytes=200-" gives 200 to 999.
    qsizetype first = match.captured(1).isEmpty() ? -1 : match.captured(1).toLongLong();
    qsizetype last = match.captured(2).isEmpty() ? size - 1 : match.captured(2).toLongLong();
    if (first < 0) {  // suffix form: the last N bytes
        // "bytes=-100" of 1000 bytes starts at 900. A suffix longer than the data, such as 5000,
        // is held at 0 and yields everything.
        first = std::max<qsizetype>(0, size - last);
        last = size - 1;
    }
    // An end past the data is shortened, not refused: "bytes=900-5000" of 1000 bytes gives 900 to
    // 999. Only a start at or past the size, or after the end, leads to 416.
    last = std::min(last, size - 1);
    if (first >= size || first > last) {
        FakeReply r = FakeReply::withStatus(416);
        r.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
        return r;
    }
    // Both ends are inclusive, hence the extra one: 200 to 299 is 100 bytes.
    FakeReply r = FakeReply::text(data.mid(first, last - first + 1), 206, contentType);
    r.withHeader("Accept-Ranges", "bytes");
    r.withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                      + QByteArray::number(size));
    return r;
}

// Stricter than Route::matches(): the path must be equal, a trailing "*" has no meaning, and "GET"
// does not count HEAD requests.
qsizetype FakeServer::count(const QByteArray &method, const QString &path) const
{
    return std::count_if(m_requests.begin(), m_requests.end(), [&](const CapturedRequest &r) {
        return (method == "*" || r.method == method) && r.path == path;
    });
}

CapturedRequest FakeServer::last() const
{
    return m_requests.isEmpty() ? CapturedRequest{} : m_requests.last();
}

bool FakeServer::Route::matches(const CapturedRequest &request) const
{
    if (method != "*" && method != request.method && !(method == "GET" && request.method == "HEAD"))
        return false;
    if (path.endsWith(QLatin1Char('*')))
        return request.path.startsWith(path.chopped(1));
    return request.path == path;
}

void FakeServer::setDown(bool down)
{
    if (down == m_down)
        return;
    // Set before the sockets are touched, so a request that still arrives during the shutdown is
    // aborted in handleRequest().
    m_down = down;
    if (!down) {
        // Listens on the same port again, which keeps addresses from url() valid across the
        // outage.
        listen(QHostAddress::LocalHost, m_port);
        return;
    }
    for (QTcpServer *server : servers())
        server->close();
    // Closing the listeners stops new connections only; those already open have to be cut one by
    // one.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

// The peak starts from what is open now. Watching the same prefix again resets it.
void FakeServer::watchConnections(const QString &pathPrefix)
{
    m_mostConnections.insert(pathPrefix, openConnections(pathPrefix));
}

// A connection counts under the path it requested last, so a reused one leaves its old prefix once
// it asks for something else.
int FakeServer::openConnections(const QString &pathPrefix) const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [&](const QString &path) { return path.startsWith(pathPrefix); }));
}

void FakeServer::connectionsChanged()
{
    for (auto it = m_mostConnections.begin(); it != m_mostConnections.end(); ++it)
        it.value() = std::max(it.value(), openConnections(it.key()));
}

bool FakeServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (m_down) {
        socket->abort();
        return true;
    }
    CapturedRequest captured;
    captured.method = methodName(request.method());
    captured.path = request.url().path();
    // Kept encoded beside the decoded pairs: QUrlQuery leaves "+" as it is, so form decoding needs
    // the raw text.
    captured.rawQuery = request.url().query(QUrl::FullyEncoded);
    captured.query = QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded);
    captured.headers = request.headers();
    captured.body = request.body();
    // Recorded before the signal and the handler, so both can already find this request through
    // last() and count().
    m_requests.append(captured);
    Q_EMIT requestReceived(captured);

    FakeReply reply;
    bool routed = false;
    // Searches from the newest route back, so a later on() overrides an earlier one for the same
    // path.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (it->matches(captured)) {
            reply = it->handler(captured);
            routed = true;
            break;
        }
    }
    if (!routed)
        reply = m_fallback(captured);

    // Connected once per socket, since a kept-alive connection brings several requests. Both
    // signals may fire for one socket; remove() succeeds only the first time, and the pointer
    // serves merely as a key, so it is harmless after destruction.
    if (!m_connections.contains(socket)) {
        const auto gone = [this, socket] {
            if (m_connections.remove(socket))
                connectionsChanged();
        };
        connect(socket, &QTcpSocket::disconnected, this, gone);
        connect(socket, &QObject::destroyed, this, gone);
    }
    m_connections.insert(socket, captured.path);
    connectionsChanged();

    // Connected before the neverAnswer check, so a client that gives up on a hanging reply is
    // reported too, with 0 bytes.
    auto delivery = std::make_shared<Delivery>(Delivery{captured.path});
    connect(socket, &QTcpSocket::disconnected, this, [this, delivery] {
        if (delivery->done)
            return;
        delivery->done = true;
        Q_EMIT replyAbandoned(delivery->path, delivery->bodyBytesSent);
    });
    if (reply.neverAnswer)
        return true;
    // The client may go away during the delay and the socket be deleted; the guarded pointer is
    // then null and respond() stops.
    QPointer<QTcpSocket> guarded(socket);
    const bool headOnly = captured.method == "HEAD";
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, this,
                           [this, guarded, reply, headOnly, delivery] { respond(guarded, reply, headOnly, delivery); });
    else
        respond(guarded, reply, headOnly, delivery);
    return true;
}

void FakeServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // handleRequest takes every request.
}

void FakeServer::respond(QPointer<QTcpSocket> socket, const FakeReply &reply, bool headOnly,
                         std::shared_ptr<Delivery> delivery)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // A HEAD reply is never marked chunked; unless it sets its own length header, it announces the
    // size of the body it leaves out.
    const bool chunked = !reply.sendContentLength && !headOnly;
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!hasHeader(reply, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (headOnly) {
        delivery->done = true;
        return;
    }
    // A chunked body takes the other path even without a piece size, because it needs the chunk
    // framing written there.
    if (reply.pieceBytes <= 0 && !chunked) {
        socket->write(reply.body);
        // Counts bytes handed to the socket, not bytes the client has read. With done set, a later
        // disconnect is no longer reported as abandoned.
        delivery->bodyBytesSent = reply.body.size();
        delivery->done = true;
        return;
    }
    // reply is a reference that may end with this call, so the timed steps share one copy of their
    // own.
    sendPieces(socket, std::make_shared<const FakeReply>(reply), 0, std::move(delivery));
}

void FakeServer::sendPieces(QPointer<QTcpSocket> socket, std::shared_ptr<const FakeReply> reply, qsizetype offset,
                            std::shared_ptr<Delivery> delivery)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const bool chunked = !reply->sendContentLength;
    const qsizetype step = reply->pieceBytes > 0 ? reply->pieceBytes : reply->body.size();
    // An endless body waits while the client does not read, so the server holds no more than a few pieces.
    const bool waiting = reply->repeats && socket->bytesToWrite() > 4 * step;
    // While waiting the piece is empty, so the offset stays put and the timer simply tries again.
    const QByteArray piece = waiting ? QByteArray() : reply->body.mid(offset, step);
    // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". An empty piece must not be
    // written, since a chunk of size zero ends the body.
    if (!piece.isEmpty())
        socket->write(chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece);
    delivery->bodyBytesSent += piece.size();
    // A body of 10 bytes in pieces of 4 goes out at offsets 0, 4 and 8, the last with 2 bytes;
    // next is then 10 and the reply is complete, or returns to 0 if it repeats.
    qsizetype next = offset + piece.size();
    if (reply->repeats && next >= reply->body.size())
        next = 0;
    if (next >= reply->body.size()) {
        // Set before disconnecting, so a deliberate cut-off does not raise replyAbandoned. A
        // chunked body cut off this way lacks its closing zero chunk, which lets the client notice
        // that it is incomplete.
        delivery->done = true;
        if (reply->cutOff)
            socket->disconnectFromHost();
        else if (chunked)
            socket->write("0\r\n\r\n");
        return;
    }
    QTimer::singleShot(reply->pieceInterval, this,
                       [this, socket, reply, next, delivery] { sendPieces(socket, reply, next, delivery); });
}

}  // namespace velmora::test
