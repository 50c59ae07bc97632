#pragma once

// Watches one QNetworkReply for its client's time-outs and cancel token; Qt itself has only one
// inactivity time-out over the whole transfer. Two timers:
// - connect: from the start until the first sign of a live connection (body upload progress, the TLS
//   handshake, reply data). Qt 6.4 signals a new connection's start but, for a plain-http request
//   without a body, nothing between that and the first reply byte. So when this timer runs out on such
//   a request, a probe connection to the same host tells a server that is slow to answer (the probe
//   connects; the request goes on) from one that cannot be reached (it does not, within the connect
//   time-out again but at most 2 s). When no new connection was started at all, the request went out
//   on an open one.
// - silence: the longest pause while the body goes out (send) or while waiting for or reading the
//   reply (receive). The wait for the reply's first byte may take the whole receive time-out (idle when
//   there is none); every other pause is also capped at idle: a server that sends its headers and then
//   nothing, or stalls in the middle of a body, fails within idle. For a request without a body it runs
//   from the start; with a body, from the first upload progress (or the start when there is no connect
//   time-out).
// - deadline: the whole request, from the start, whatever arrives meanwhile (a server that sends a byte
//   now and then never trips the silence timer). Nothing is tried again after it: the time is up.
// When one fires, or the token is cancelled, the reply is aborted and the reason kept for the caller.

#include "platform/net/cancel_token.h"
#include "platform/net/http_exception.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QNetworkReply;
class QTcpSocket;

namespace velmora {

struct PhaseTimeouts
{
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};
    std::chrono::milliseconds deadline{0};
    std::chrono::milliseconds idle{0};  // caps send, and receive once the reply has begun
};

class ReplyWatch : public QObject
{
    Q_OBJECT
public:
    // Becomes a child of reply. description names the request in messages ("GET http://...").
    ReplyWatch(QNetworkReply *reply, PhaseTimeouts timeouts, bool hasBody, QString description,
               const std::optional<CancelToken> &cancel);

    // Why this watch aborted the reply, if it did.
    [[nodiscard]] const std::optional<HttpException> &abortReason() const { return m_reason; }
    void stop();

    // Stops the transfer for a reason of the caller's (a download file that cannot be written).
    void fail(HttpException reason);

private:
    enum class Silence { None, Sending, Receiving };

    void startConnecting();
    void connected();
    void silence(Silence phase);
    void connectExpired();
    void silenceExpired();
    void deadlineExpired();
    void startProbe();
    void endProbe();

    QNetworkReply *m_reply;
    PhaseTimeouts m_timeouts;
    bool m_hasBody;
    bool m_canProbe;
    QString m_description;
    bool m_connected = false;
    bool m_replyStarted = false;   // a byte of the reply (its status line) came
    std::chrono::milliseconds m_silenceLimit{0};
    bool m_startedConnecting = false;
    bool m_done = false;
    Silence m_silence = Silence::None;
    QTcpSocket *m_probe = nullptr;
    QTimer m_connectTimer;
    QTimer m_silenceTimer;
    QTimer m_deadlineTimer;
    std::optional<HttpException> m_reason;
};

[[nodiscard]] QString describeDuration(std::chrono::milliseconds duration);

}  // namespace velmora
