/*
 * Drives one libmpv core from the thread the player lives in. The core's wakeups are queued to
 * drain(), which turns its events into seekDone or failed. open() loads paused, so nothing plays
 * until play() is called. The handle is also the state: it is null after a failed setup or after
 * release(), and the commands check it first.
 */
#include "pip_player.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <mpv/client.h>

namespace velmora::host {

namespace {

void setOption(mpv_handle *mpv, const char *name, const QByteArray &value)
{
    mpv_set_option_string(mpv, name, value.constData());
}

}  // namespace

PipPlayer::PipPlayer(quint64 windowId, QObject *parent)
    : QObject(parent)
    , m_mpv(mpv_create())
{
    if (!m_mpv)
        return;
    // Set before mpv_initialize, because mpv reads its configuration and loads scripts during
    // initialization.
    setOption(m_mpv, "config", "no");
    setOption(m_mpv, "ytdl", "no");
    setOption(m_mpv, "load-scripts", "no");
    setOption(m_mpv, "terminal", "no");
    setOption(m_mpv, "osc", "no");
    setOption(m_mpv, "input-default-bindings", "no");
    setOption(m_mpv, "hwdec", "no");
    setOption(m_mpv, "hr-seek", "yes");
    // Keeps the last frame and its position when the stream ends, so a close still reports where it stood.
    setOption(m_mpv, "keep-open", "yes");
    if (windowId == 0) {
        setOption(m_mpv, "vo", "null");
        setOption(m_mpv, "ao", "null");
    } else {
        setOption(m_mpv, "wid", QByteArray::number(windowId));
        // The trailing comma lets mpv fall back to its other video outputs when neither of these
        // two works.
        setOption(m_mpv, "vo", "gpu,x11,");
    }
    mpv_request_log_messages(m_mpv, "no");
    // mpv may call this from any of its threads and forbids calling its API inside the callback,
    // so the work is queued to the player's own thread.
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<PipPlayer *>(self), &PipPlayer::drain, Qt::QueuedConnection);
        },
        this);
    // A failed start leaves the handle null, which open() later reports through failed.
    if (mpv_initialize(m_mpv) < 0) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
}

PipPlayer::~PipPlayer()
{
    [[maybe_unused]] const QFuture<void> gone = release();
}

QFuture<void> PipPlayer::release()
{
    // Taking the handle out makes a repeated call harmless. The second call returns a ready future
    // even while the first core is still going down, so a caller that must wait has to keep the
    // first future.
    mpv_handle *mpv = std::exchange(m_mpv, nullptr);
    if (!mpv)
        return QtFuture::makeReadyFuture();
    // Unhooked first: a wakeup must never reach a player that is gone.
    mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    return QtConcurrent::run([mpv] { mpv_terminate_destroy(mpv); });
}

void PipPlayer::open(const QString &target, qint64 positionMs)
{
    if (!m_mpv) {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(QStringLiteral("The player could not be created")); },
            Qt::QueuedConnection);
        return;
    }
    m_seekPending = true;
    // mpv counts a negative start from the end; a position before the start is the start.
    const QByteArray start = QByteArray::number(double(qMax<qint64>(positionMs, 0)) / 1000.0, 'f', 3);
    mpv_set_property_string(m_mpv, "pause", "yes");
    // In seconds with three decimals: 61500 ms becomes "61.500", and -5 ms becomes "0.000".
    mpv_set_property_string(m_mpv, "start", start.constData());
    const QByteArray file = target.toUtf8();
    const char *command[] = {"loadfile", file.constData(), nullptr};
    mpv_command_async(m_mpv, 0, command);
}

void PipPlayer::play()
{
    if (m_mpv)
        mpv_set_property_string(m_mpv, "pause", "no");
}

void PipPlayer::pause()
{
    if (m_mpv)
        mpv_set_property_string(m_mpv, "pause", "yes");
}

std::optional<double> PipPlayer::position() const
{
    double seconds = 0;
    if (!m_mpv || mpv_get_property(m_mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return std::nullopt;
    return seconds;
}

void PipPlayer::drain()
{
    // The handle is tested again on each round, because a receiver of seekDone may call release().
    while (m_mpv) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        // mpv also sends this event after later seeks; the flag lets only the first one after
        // open() through.
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && m_seekPending) {
            m_seekPending = false;
            Q_EMIT seekDone();
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                m_seekPending = false;
                // mpv's own words, never the URL: it may carry a password.
                Q_EMIT failed(QStringLiteral("The stream could not be played (%1)")
                                  .arg(QString::fromUtf8(mpv_error_string(end->error))));
                return;  // the receiver may delete this player
            }
        } else if (event->event_id == MPV_EVENT_COMMAND_REPLY && event->error < 0) {
            // The load command is the one asynchronous command sent here, so a negative reply
            // means it was rejected.
            m_seekPending = false;
            Q_EMIT failed(QStringLiteral("The stream could not be opened (%1)")
                              .arg(QString::fromUtf8(mpv_error_string(event->error))));
            return;
        }
    }
}

}  // namespace velmora::host
