#pragma once

// An HTTP server on 127.0.0.1 for tests: routes scripted by method and path, every request captured,
// per-route status, headers, body and delay, routes that never answer, streamed bodies and Range replies
// for media files; plain http, or https with the build's certificate for 127.0.0.1 (test_tls.h).

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

namespace velmora::test {

struct CapturedRequest
{
    QByteArray method;                          // "GET", "POST", ...
    QString path;                               // decoded path, without the query
    QString rawQuery;                           // as sent, in order
    QList<QPair<QString, QString>> query;       // decoded, in the order sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray &name) const;   // case-insensitive
    [[nodiscard]] QString queryValue(const QString &key) const;
    [[nodiscard]] QList<QString> queryKeys() const;
    [[nodiscard]] QJsonObject jsonBody() const;
};

struct FakeReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds delay{0};  // before the status line
    bool neverAnswer = false;            // keeps the connection open and silent
    // Streaming: the body goes out in pieces of pieceBytes, one every pieceInterval; without
    // Content-Length it is sent chunked.
    qsizetype pieceBytes = 0;
    std::chrono::milliseconds pieceInterval{0};
    bool sendContentLength = true;
    bool repeats = false;                // streamed: the body repeats without end, chunked
    bool cutOff = false;                 // streamed: the connection closes after the pieces, the body unfinished

    static FakeReply json(const QJsonObject &object, int status = 200);
    static FakeReply json(const QJsonArray &array, int status = 200);
    static FakeReply text(const QByteArray &body, int status = 200,
                          const QByteArray &contentType = "text/plain; charset=utf-8");
    static FakeReply withStatus(int status);
    static FakeReply hang();
    // A body that never ends (a live stream where a document was expected): piece after piece of
    // `piece`, one every interval, chunked.
    static FakeReply endless(const QByteArray &piece, std::chrono::milliseconds interval,
                             const QByteArray &contentType = "video/mp2t");

    FakeReply &withHeader(const QByteArray &name, const QByteArray &value);
    FakeReply &after(std::chrono::milliseconds wait);
    FakeReply &streamed(qsizetype bytesPerPiece, std::chrono::milliseconds interval, bool withLength = true);
};

class FakeServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const CapturedRequest &)>;

    struct Tls
    {
    };
    static constexpr Tls tls{};

    // Port 0 picks a free port.
    explicit FakeServer(QObject *parent = nullptr, quint16 port = 0);
    // https with the test certificate; a client trusts it after trustTestCertificate().
    explicit FakeServer(Tls, QObject *parent = nullptr, quint16 port = 0);
    ~FakeServer() override;

    [[nodiscard]] bool isListening() const { return m_port != 0; }
    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https in the Tls form) followed by path (which should begin with "/").
    [[nodiscard]] QString url(const QString &path = {}) const;

    // Method "*" matches every method; a path ending in "*" matches by prefix. The route added last
    // wins, so a test can override an earlier one.
    void on(const QByteArray &method, const QString &path, FakeReply reply);
    void on(const QByteArray &method, const QString &path, Handler handler);
    // Serves a file with Range support (206 + Content-Range), as media players expect.
    void serveFile(const QString &path, const QString &filePath, const QByteArray &contentType);
    // The answer to a request for data, honouring its Range header.
    [[nodiscard]] static FakeReply fileReply(const CapturedRequest &request, const QByteArray &data,
                                             const QByteArray &contentType);
    // Answer for requests that no route takes; 404 with {"message": "Not found"} by default.
    void setFallback(Handler handler);

    // Counts the connections that ask for paths beginning with prefix (by their last request): how many are
    // open now, and the most that were open at once since this call.
    void watchConnections(const QString &pathPrefix);
    [[nodiscard]] int openConnections(const QString &pathPrefix) const;
    [[nodiscard]] int mostConnections(const QString &pathPrefix) const { return m_mostConnections.value(pathPrefix); }

    [[nodiscard]] const QList<CapturedRequest> &requests() const { return m_requests; }
    [[nodiscard]] qsizetype count(const QByteArray &method, const QString &path) const;
    [[nodiscard]] CapturedRequest last() const;
    void clearRequests() { m_requests.clear(); }
    // A server restarting: while down it takes no connection (refused) and drops the ones open without a
    // reply; up again it listens on the same port.
    void setDown(bool down);

Q_SIGNALS:
    void requestReceived(const velmora::test::CapturedRequest &request);
    // The client closed the connection before the reply to path was all sent (or before it was answered);
    // bodyBytesSent of its body had been written by then.
    void replyAbandoned(const QString &path, qsizetype bodyBytesSent);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
        [[nodiscard]] bool matches(const CapturedRequest &request) const;
    };

    // How far the reply to one request has gone.
    struct Delivery
    {
        QString path;
        qsizetype bodyBytesSent = 0;
        bool done = false;
    };

    void respond(QPointer<QTcpSocket> socket, const FakeReply &reply, bool headOnly, std::shared_ptr<Delivery> delivery);
    void sendPieces(QPointer<QTcpSocket> socket, std::shared_ptr<const FakeReply> reply, qsizetype offset,
                    std::shared_ptr<Delivery> delivery);

    void start(quint16 port);
    void connectionsChanged();

    quint16 m_port = 0;
    bool m_tls = false;
    bool m_down = false;
    std::vector<Route> m_routes;
    Handler m_fallback;
    QList<CapturedRequest> m_requests;
    // Each open connection's last path.
    QHash<const QTcpSocket *, QString> m_connections;
    QHash<QString, int> m_mostConnections;
};

}  // namespace velmora::test
