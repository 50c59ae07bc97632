#include "platform/net/reply_watch.h"

#include <QNetworkReply>

namespace velmora {

QString describeDuration(std::chrono::milliseconds duration)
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
    , m_description(std::move(description))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyWatch::expire);

    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        if (m_phase == Phase::Connecting)
            enter(Phase::Connecting);
    });
    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::connected);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent <= 0)
            return;
        if (m_phase == Phase::Connecting)
            connected();
        else if (m_phase == Phase::Sending)
            enter(Phase::Sending);
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        if (m_phase == Phase::Connecting || m_phase == Phase::Sending)
            enter(Phase::Receiving);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::activity);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::activity);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::activity);
    // A redirect opens a new connection.
    connect(reply, &QNetworkReply::redirected, this, [this] { enter(Phase::Connecting); });

    if (cancel) {
        connect(cancel->signal().get(), &CancelSignal::fired, this, [this] {
            fail(HttpException(HttpFailure::Cancelled, QStringLiteral("Request cancelled: %1").arg(m_description)));
        });
    }
    enter(Phase::Connecting);
}

void ReplyWatch::enter(Phase phase)
{
    m_phase = phase;
    std::chrono::milliseconds limit{0};
    switch (phase) {
    case Phase::Connecting: limit = m_timeouts.connect; break;
    case Phase::Sending: limit = m_timeouts.send; break;
    case Phase::Receiving: limit = m_timeouts.receive; break;
    case Phase::Done: break;
    }
    if (limit.count() > 0)
        m_timer.start(limit);
    else
        m_timer.stop();
}

void ReplyWatch::connected()
{
    if (m_phase == Phase::Connecting)
        enter(m_hasBody ? Phase::Sending : Phase::Receiving);
}

void ReplyWatch::activity()
{
    if (m_phase != Phase::Done)
        enter(Phase::Receiving);
}

void ReplyWatch::stop()
{
    m_phase = Phase::Done;
    m_timer.stop();
}

void ReplyWatch::fail(HttpException reason)
{
    if (m_phase == Phase::Done || m_reason)
        return;
    m_reason = std::move(reason);
    stop();
    m_reply->abort();
}

void ReplyWatch::expire()
{
    QString text;
    switch (m_phase) {
    case Phase::Connecting:
        text = QStringLiteral("Connection timeout: connecting for %1 timed out after %2")
                   .arg(m_description, describeDuration(m_timeouts.connect));
        break;
    case Phase::Sending:
        text = QStringLiteral("Send timeout: sending %1 timed out after %2 without progress")
                   .arg(m_description, describeDuration(m_timeouts.send));
        break;
    case Phase::Receiving:
        text = QStringLiteral("Receive timeout: %1 timed out after %2 without data")
                   .arg(m_description, describeDuration(m_timeouts.receive));
        break;
    case Phase::Done:
        return;
    }
    fail(HttpException(HttpFailure::Timeout, text));
}

}  // namespace velmora
