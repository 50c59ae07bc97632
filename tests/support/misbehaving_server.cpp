/*
 * Gives HTTP clients replies that stall, break off or never end, from a listener on its own
 * thread. The constructor starts that thread and blocks until it reports its port. Each accepted
 * socket gets a Connection, which collects the request head, writes the head for the chosen answer
 * and then feeds the body from pump() as the socket drains. The connections count their requests
 * in a State shared with the server object.
 */
#include "misbehaving_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <future>

namespace velmora::test {

namespace {

using Answer = MisbehavingServer::Answer;

constexpr qint64 kPieceBytes = 64 * 1024;

// The size is written in hex: 65536 bytes go out as "10000". Data must not be empty, since a chunk
// of size zero ends the body.
QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// One gzip member that never ends: its header, then deflate blocks each unpacking to 1 MiB of zeros.
// Every block ends with a full flush, so it refers to nothing before it and may follow itself endlessly.
QByteArray gzipHeader()
{
    return QByteArray::fromHex("1f8b0800000000000203");
}

QByteArray zerosBlock()
{
    return QByteArray::fromHex("ecc13101000000c2a0f54f6d085fa0") + QByteArray(1016, '\0')
           + QByteArray::fromHex("3e030000ffff");
}

QByteArray headFor(Answer answer, qint64 bodyBytes)
{
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    switch (answer) {
    case Answer::Endless:
        return head + "Content-Type: video/mp2t\r\nTransfer-Encoding: chunked\r\n\r\n";
    case Answer::EndlessGzip:
        return head + "Content-Type: text/plain\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
    case Answer::HeadersThenSilence:
        return head + "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n";
    case Answer::CutChunked:
    case Answer::HeldChunked:
        return head + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    case Answer::CutLength:
        // Promises twice what is sent: with 500 body bytes the client is told 1000 and the
        // connection closes halfway.
        return head + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(2 * bodyBytes)
               + "\r\n\r\n";
    case Answer::Silent:
        break;
    }
    return {};
}

// One connection: reads the request head, then answers as told, writing piece after piece while the
// kernel takes them.
class Connection : public QObject
{
public:
    // A child of its socket, so it is deleted together with it after the disconnect.
    Connection(QTcpSocket *socket, Answer answer, qint64 bodyBytes, std::shared_ptr<MisbehavingServer::State> state)
        : QObject(socket)
        , m_socket(socket)
        , m_answer(answer)
        , m_left(bodyBytes)
        , m_state(std::move(state))
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequest);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    [[nodiscard]] bool endless() const { return m_answer == Answer::Endless || m_answer == Answer::EndlessGzip; }
    [[nodiscard]] bool closesItself() const { return m_answer == Answer::CutChunked || m_answer == Answer::CutLength; }
    // HeldChunked sends all its pieces but neither the final empty chunk nor a close, so the
    // client goes on waiting.
    [[nodiscard]] bool finite() const { return closesItself() || m_answer == Answer::HeldChunked; }

    void readRequest()
    {
        m_request += m_socket->readAll();
        // The head may arrive in several reads, so it is collected up to the blank line. Only the
        // first request on a connection is answered.
        if (m_answering || !m_request.contains("\r\n\r\n"))
            return;
        m_answering = true;
        ++m_state->requests;
        m_socket->write(headFor(m_answer, m_left));
        // The gzip header goes out once, in its own chunk; the piece of eight blocks is then
        // repeated. About 8 KB on the wire unpacks to 8 MiB.
        if (m_answer == Answer::EndlessGzip) {
            m_socket->write(chunk(gzipHeader()));
            for (int i = 0; i < 8; ++i)
                m_piece += zerosBlock();
            m_piece = chunk(m_piece);
        } else if (m_answer == Answer::Endless) {
            m_piece = chunk(QByteArray(kPieceBytes, 'x'));
        }
        pump();
    }

    [[nodiscard]] QByteArray nextPiece()
    {
        if (endless())
            return m_piece;
        // 100000 bytes go out as 65536 and then 34464.
        const qint64 size = std::min(m_left, kPieceBytes);
        m_left -= size;
        const QByteArray data(size, ' ');
        return m_answer == Answer::CutLength ? data : chunk(data);
    }

    void pump()
    {
        if (!m_answering || (!endless() && !finite()))
            return;
        // Stops once 128 KiB are waiting, and bytesWritten calls it again. Without that limit an
        // endless answer would never leave this loop and would fill the memory.
        while (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() < 2 * kPieceBytes
               && (endless() || m_left > 0))
            m_socket->write(nextPiece());
        // What is written still goes out before the connection closes.
        if (closesItself() && m_left == 0 && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    Answer m_answer;
    qint64 m_left;
    std::shared_ptr<MisbehavingServer::State> m_state;
    QByteArray m_request;
    QByteArray m_piece;
    bool m_answering = false;
};

}  // namespace

class MisbehavingServer::Thread : public QThread
{
public:
    Thread(Answer answer, qint64 bodyBytes, std::shared_ptr<State> state)
        : m_answer(answer)
        , m_bodyBytes(bodyBytes)
        , m_state(std::move(state))
    {
    }

    std::promise<quint16> port;
    QTcpServer *server = nullptr;   // lives on this thread while it runs

protected:
    void run() override
    {
        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            // Port 0 reports the failure; without a value the constructor would wait forever.
            port.set_value(0);
            return;
        }
        server = &listener;
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this, &listener] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = listener.nextPendingConnection())
                new Connection(socket, m_answer, m_bodyBytes, m_state);
        });
        // Set only after server is assigned, so the pointer is ready for cut() once the
        // constructor returns.
        port.set_value(listener.serverPort());
        exec();
        server = nullptr;
        // The sockets are the server's children and go with it, here on their own thread.
    }

private:
    Answer m_answer;
    qint64 m_bodyBytes;
    std::shared_ptr<State> m_state;
};

MisbehavingServer::MisbehavingServer(Answer answer, qint64 bodyBytes)
    : m_state(std::make_shared<State>())
    , m_thread(std::make_unique<Thread>(answer, bodyBytes, m_state))
{
    std::future<quint16> port = m_thread->port.get_future();
    m_thread->start();
    m_port = port.get();
}

MisbehavingServer::~MisbehavingServer()
{
    m_thread->quit();
    // A QThread must not be destroyed while it runs, so this waits for run() to return.
    m_thread->wait();
}

void MisbehavingServer::cut()
{
    // Sockets may only be touched on their own thread, so the work is queued there and cut() can
    // return before the connections close.
    QMetaObject::invokeMethod(m_thread->server, [server = m_thread->server] {
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            socket->disconnectFromHost();
    });
}

QString MisbehavingServer::url(const QString &path) const
{
    // The path is filled in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

}  // namespace velmora::test
