#pragma once

// Watches one QNetworkReply for its client's time-outs and cancel token. Qt has only an inactivity
// time-out over the whole transfer, so each phase gets its own timer here: connecting (until the
// request goes out or the first sign of a live connection), sending (pauses while the body goes out)
// and receiving (pauses while waiting for or reading the reply). When one fires, or the token is
// cancelled, the reply is aborted and the reason kept for the awaiting request.

#include "platform/net/cancel_token.h"
#include "platform/net/http_exception.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QNetworkReply;

namespace velmora {

struct PhaseTimeouts
{
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};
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
    enum class Phase { Connecting, Sending, Receiving, Done };

    void enter(Phase phase);
    void connected();
    void activity();
    void expire();

    QNetworkReply *m_reply;
    PhaseTimeouts m_timeouts;
    bool m_hasBody;
    QString m_description;
    Phase m_phase = Phase::Connecting;
    QTimer m_timer;
    std::optional<HttpException> m_reason;
};

[[nodiscard]] QString describeDuration(std::chrono::milliseconds duration);

}  // namespace velmora
