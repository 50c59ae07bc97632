#include "endless_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

namespace velmora::test {

namespace {

constexpr qint64 kPieceBytes = 64 * 1024;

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

// One connection: reads the request head, then writes piece after piece while the kernel takes them.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, EndlessServer::Body body, std::shared_ptr<EndlessServer::State> state)
        : QObject(socket)
        , m_socket(socket)
        , m_body(body)
        , m_state(std::move(state))
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequest);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void readRequest()
    {
        m_request += m_socket->readAll();
        if (m_answering || !m_request.contains("\r\n\r\n"))
            return;
        m_answering = true;
        ++m_state->requests;
        const bool gzip = m_body == EndlessServer::Body::Gzip;
        m_socket->write(QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n")
                        + (gzip ? "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n" : "Content-Type: video/mp2t\r\n")
                        + "\r\n");
        if (gzip) {
            m_socket->write(chunk(gzipHeader()));
            for (int i = 0; i < 8; ++i)
                m_piece += zerosBlock();
            m_piece = chunk(m_piece);
        } else {
            m_piece = chunk(QByteArray(kPieceBytes, 'x'));
        }
        pump();
    }

    void pump()
    {
        while (m_answering && m_socket->state() == QAbstractSocket::ConnectedState
               && m_socket->bytesToWrite() < 2 * m_piece.size())
            m_socket->write(m_piece);
    }

    QTcpSocket *m_socket;
    EndlessServer::Body m_body;
    std::shared_ptr<EndlessServer::State> m_state;
    QByteArray m_request;
    QByteArray m_piece;
    bool m_answering = false;
};

}  // namespace

class EndlessServer::Thread : public QThread
{
public:
    Thread(Body body, std::shared_ptr<State> state) : m_body(body), m_state(std::move(state)) {}

    std::promise<quint16> port;

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                new Connection(socket, m_body, m_state);
        });
        port.set_value(server.serverPort());
        exec();
        // The sockets are the server's children and go with it, here on their own thread.
    }

private:
    Body m_body;
    std::shared_ptr<State> m_state;
};

EndlessServer::EndlessServer(Body body)
    : m_state(std::make_shared<State>())
    , m_thread(std::make_unique<Thread>(body, m_state))
{
    std::future<quint16> port = m_thread->port.get_future();
    m_thread->start();
    m_port = port.get();
}

EndlessServer::~EndlessServer()
{
    m_thread->quit();
    m_thread->wait();
}

QString EndlessServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

}  // namespace velmora::test
