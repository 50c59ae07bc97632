/*
 * Turns the signals of one reply into time-outs. Signs of a live connection go through
 * connected(), which ends the connect phase and, if no silence phase runs yet, starts one; further
 * progress restarts that timer through silence(). Time-outs, cancellation and callers' failures
 * meet in fail(), which keeps the first reason and aborts the reply. After stop() the watch is
 * done for good, and late signals change nothing.
 */
#include "platform/net/reply_watch.h"

#include <QNetworkReply>
#include <QTcpSocket>

#include <algorithm>

namespace velmora {

using std::chrono::milliseconds;

// Whole seconds are shown as such: 30000 gives "30 s", 1500 gives "1500 ms".
QString describeDuration(milliseconds duration)
{
    const auto ms = duration.count();
    if (ms % 1000 == 0)
        return QStringLiteral("%1 s").arg(ms / 1000);
    return QStringLiteral("%1 ms").arg(ms);
}

ReplyWatch::ReplyWatch(QNetworkReply *reply, PhaseTimeouts timeouts, bool hasBody, QString description,
                       const std::optional<CancelToken> &cancel)
    : QObject(reply)
    , m_reply(reply)
    , m_timeouts(timeouts)
    , m_hasBody(hasBody)
    , m_canProbe(!hasBody && reply->url().scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
    , m_description(std::move(description))
{
    for (QTimer *timer : {&m_connectTimer, &m_silenceTimer, &m_deadlineTimer}) {
        timer->setSingleShot(true);
        // Qt's default coarse timers may be off by about 5 percent.
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_connectTimer, &QTimer::timeout, this, &ReplyWatch::connectExpired);
    connect(&m_silenceTimer, &QTimer::timeout, this, &ReplyWatch::silenceExpired);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &ReplyWatch::deadlineExpired);

    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        m_startedConnecting = true;
        // Restarting here keeps time spent before the socket opened out of the connect limit.
        // While a probe runs, the timer holds the probe's own limit and must not be replaced.
        if (!m_connected && !m_probe)
            startConnecting();
    });
    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::connected);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        // A report of zero bytes sent proves no connection.
        if (sent <= 0)
            return;
        connected();
        if (m_silence == Silence::Sending || m_silence == Silence::Receiving)
            silence(m_silence);
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        connected();
        silence(Silence::Receiving);
    });
    const auto replyData = [this] {
        // Set before silence(), which reads it to decide whether idle caps the next pause.
        m_replyStarted = true;
        connected();
        silence(Silence::Receiving);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, replyData);
    connect(reply, &QNetworkReply::readyRead, this, replyData);
    connect(reply, &QNetworkReply::downloadProgress, this, replyData);
    // A redirect opens a new connection.
    connect(reply, &QNetworkReply::redirected, this, [this] {
        // These are reset so that the new target gets its own connect time and its first byte the
        // full receive time.
        m_connected = false;
        m_replyStarted = false;
        m_startedConnecting = false;
        startConnecting();
        if (!m_hasBody)
            silence(Silence::Receiving);
    });

    if (cancel) {
        connect(cancel->signal().get(), &CancelSignal::fired, this, [this] {
            fail(HttpException(HttpFailure::Cancelled, QStringLiteral("Request cancelled: %1").arg(m_description)));
        });
    }

    if (m_timeouts.deadline.count() > 0)
        m_deadlineTimer.start(m_timeouts.deadline);
    startConnecting();
    // With a body and a connect limit, connected() starts the silence phase later. Without that
    // limit startConnecting() has already set m_connected, connected() returns early, and the
    // phase must start here.
    if (!m_hasBody || m_timeouts.connect.count() <= 0)
        silence(m_hasBody ? Silence::Sending : Silence::Receiving);
}

void ReplyWatch::startConnecting()
{
    if (m_done)
        return;
    if (m_timeouts.connect.count() > 0)
        m_connectTimer.start(m_timeouts.connect);
    else
        m_connected = true;   // nothing to watch
}

void ReplyWatch::connected()
{
    if (m_connected || m_done)
        return;
    m_connected = true;
    m_connectTimer.stop();
    endProbe();
    // A request without a body has had its silence timer running since the start; it is not
    // restarted here.
    if (m_silence == Silence::None)
        silence(m_hasBody ? Silence::Sending : Silence::Receiving);
}

void ReplyWatch::silence(Silence phase)
{
    if (m_done)
        return;
    m_silence = phase;
    milliseconds limit = phase == Silence::Sending ? m_timeouts.send : m_timeouts.receive;
    if (phase == Silence::Sending && limit.count() <= 0)
        limit = m_timeouts.receive;   // no send limit: the wait for the reply bounds the upload
    // A server may take its receive time-out to begin its reply (a panel that builds its guide on request);
    // once it sends, a pause longer than idle is a stall.
    const bool firstByte = phase == Silence::Receiving && !m_replyStarted && limit.count() > 0;
    // With receive 30 s and idle 10 s, the first byte may take 30 s and later pauses 10 s. With
    // receive 0, idle applies from the start. If no limit is left, the timer is stopped.
    if (m_timeouts.idle.count() > 0 && !firstByte)
        limit = limit.count() > 0 ? std::min(limit, m_timeouts.idle) : m_timeouts.idle;
    m_silenceLimit = limit;
    if (limit.count() > 0)
        m_silenceTimer.start(limit);
    else
        m_silenceTimer.stop();
}

void ReplyWatch::stop()
{
    m_done = true;
    m_connectTimer.stop();
    m_silenceTimer.stop();
    m_deadlineTimer.stop();
    endProbe();
}

void ReplyWatch::fail(HttpException reason)
{
    // The first reason wins; a failure after stop() is ignored.
    if (m_done || m_reason)
        return;
    m_reason = std::move(reason);
    // The reason is stored and the watch stopped before abort(), which emits the reply's closing
    // signals at once: their handlers can read abortReason(), and no timer starts again.
    stop();
    m_reply->abort();
}

void ReplyWatch::startProbe()
{
    const QUrl url = m_reply->url();
    m_probe = new QTcpSocket(this);
    connect(m_probe, &QTcpSocket::connected, this, &ReplyWatch::connected);
    m_probe->connectToHost(url.host(), quint16(url.port(80)));
    // The connect timer is reused: if it runs out again, connectExpired() finds m_probe set and
    // fails the request.
    m_connectTimer.start(std::min(m_timeouts.connect, milliseconds(2000)));
}

void ReplyWatch::endProbe()
{
    if (!m_probe)
        return;
    // Disconnected first so that the abort cannot call back. Deletion is deferred because this can
    // run inside the probe's own connected signal.
    m_probe->disconnect(this);
    m_probe->abort();
    m_probe->deleteLater();
    m_probe = nullptr;
}

void ReplyWatch::connectExpired()
{
    if (m_connected || m_done)
        return;
    if (!m_startedConnecting) {
        // No new connection was started: the request went out on one already open.
        connected();
        return;
    }
    if (m_canProbe && !m_probe) {
        startProbe();
        return;
    }
    fail(HttpException(HttpFailure::Timeout, QStringLiteral("Connection timeout: connecting for %1 timed out after %2")
                                                 .arg(m_description, describeDuration(m_timeouts.connect))));
}

void ReplyWatch::silenceExpired()
{
    if (m_done)
        return;
    // Another try would wait as long again for a server that most likely stays silent.
    if (m_silence == Silence::Sending && m_timeouts.send.count() > 0) {
        fail(HttpException(HttpFailure::Timeout,
                           QStringLiteral("Send timeout: sending %1 timed out after %2 without progress")
                               .arg(m_description, describeDuration(m_silenceLimit)),
                           Recovery::Once));
        return;
    }
    fail(HttpException(HttpFailure::Timeout,
                       QStringLiteral("Receive timeout: %1 timed out after %2 without data")
                           .arg(m_description, describeDuration(m_silenceLimit)),
                       Recovery::Once));
}

void ReplyWatch::deadlineExpired()
{
    if (m_done)
        return;
    // This timer is started once, in the constructor; neither progress nor a redirect extends it.
    fail(HttpException(HttpFailure::Timeout,
                       QStringLiteral("Deadline timeout: %1 timed out, unfinished after %2")
                           .arg(m_description, describeDuration(m_timeouts.deadline)),
                       Recovery::Permanent));
}

}  // namespace velmora
