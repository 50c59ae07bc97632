#include "data/pip/pip_session.h"

#include "data/pip/pip_bridge.h"
#include "data/pip/pip_toggle.h"
#include "data/player/playback_session.h"
#include "platform/errors.h"
#include "platform/media/media_player.h"

#include <QPointer>
#include <QTimer>

namespace velmora {

PipSession::PipSession(PlaybackSession &playback, QObject *parent)
    : QObject(parent)
    , m_playback(playback)
{
    connect(&PipBridge::events(), &PipEvents::event, this, &PipSession::onEvent);
}

PipSession::~PipSession()
{
    dispose();
}

QString PipSession::buttonLabel() const
{
    return pip::buttonLabel(m_active);
}

QCoro::Task<> PipSession::probe()
{
    QPointer<PipSession> self(this);
    const bool supported = co_await PipBridge::isSupported(m_calls);
    if (!self || !supported || m_supported)
        co_return;
    m_supported = true;
    Q_EMIT changed();
}

QCoro::Task<> PipSession::toggle(QString url)
{
    QPointer<PipSession> self(this);
    if (m_active) {
        co_await stopHost();
        co_return;
    }
    if (m_engaged || m_disposed)
        co_return;
    if (!pip::hostPlays(url)) {
        Q_EMIT messageRequested(pip::unsupportedStreamText());
        co_return;
    }
    m_engaged = true;
    m_starting = true;
    Q_EMIT changed();
    // The host opens the stream on a connection of its own: the page's goes first.
    co_await m_playback.suspendStream();
    if (!self || m_disposed)
        co_return;
    if (m_endWanted) {
        m_starting = false;
        giveBack(std::nullopt, m_playback.playedWhenSuspended());
        co_return;
    }
    QString failure;
    bool failed = false;
    try {
        co_await PipBridge::start(m_playback.suspendedAt().count(), url);
    } catch (const Exception &error) {
        failed = true;
        failure = error.message();
    }
    if (!self || m_disposed)
        co_return;
    m_starting = false;
    if (failed) {
        giveBack(std::nullopt, m_playback.playedWhenSuspended());
        Q_EMIT messageRequested(pip::failedText(failure));
    } else if (m_endWanted) {
        co_await stopHost();
    }
}

// The host answers once it has let go of its stream. A host whose window had not opened yet reports no
// stop: its answer is the end.
QCoro::Task<> PipSession::stopHost()
{
    QPointer<PipSession> self(this);
    co_await PipBridge::stop(m_calls);
    if (self && !m_disposed && m_engaged && !m_active)
        giveBack(std::nullopt, m_playback.playedWhenSuspended());
}

void PipSession::end(std::function<void()> then)
{
    if (m_disposed)
        return;
    if (!m_engaged) {
        then();
        return;
    }
    m_afterEnd = std::move(then);
    if (std::exchange(m_endWanted, true) || m_starting)
        return;
    // Never fails.
    [[maybe_unused]] auto stopping = stopHost();
}

void PipSession::endPaused()
{
    if (m_disposed || !m_engaged)
        return;
    m_closeWhenBack = true;
    // A step already waiting for the stream still runs once it is back.
    end(std::exchange(m_afterEnd, {}));
}

void PipSession::dispose(StoppedAt stoppedAt)
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_afterEnd = {};
    disconnect(&PipBridge::events(), nullptr, this, nullptr);
    if (m_active && stoppedAt) {
        hearLastReport(std::move(stoppedAt));
        stoppedAt = {};
    }
    if (m_engaged) {
        // Sent before the cancel below, which then ends only the wait for the host's answer: nobody is
        // left to read it. stop never fails.
        [[maybe_unused]] auto stopping = PipBridge::stop(m_calls);
    }
    m_calls.cancel();
    if (stoppedAt)
        stoppedAt(std::nullopt);
}

// The bridge lives as long as the application: the listener goes with its first answer.
void PipSession::hearLastReport(StoppedAt stoppedAt)
{
    PipEvents *events = &PipBridge::events();
    auto *listener = new QObject(events);
    const auto answer = [listener, stoppedAt = std::move(stoppedAt)](std::optional<std::chrono::milliseconds> at) {
        // Once: the listener is on its way out.
        if (!listener->parent())
            return;
        listener->setParent(nullptr);
        listener->deleteLater();
        stoppedAt(at);
    };
    connect(events, &PipEvents::event, listener, [answer](const PipEvent &event) {
        if (event.kind == PipEventKind::didStop)
            answer(std::chrono::milliseconds(event.positionMs));
        else if (event.kind == PipEventKind::error)
            answer(std::nullopt);
    });
    QTimer::singleShot(kLastReportWait, listener, [answer] { answer(std::nullopt); });
}

// Only the host playback this session asked for counts: another page's, or one that ended, changes nothing.
void PipSession::onEvent(const PipEvent &event)
{
    if (m_disposed || !m_engaged)
        return;
    switch (event.kind) {
    case PipEventKind::willStart:
        if (const std::shared_ptr<MediaPlayer> &player = m_playback.player())
            player->pause();
        setActive(true);
        break;
    case PipEventKind::didStart:
        break;
    case PipEventKind::didStop:
        setActive(false);
        giveBack(std::chrono::milliseconds(event.positionMs), true);
        break;
    case PipEventKind::error:
        setActive(false);
        giveBack(std::nullopt, m_playback.playedWhenSuspended());
        Q_EMIT messageRequested(pip::failedText(event.message.value_or(QStringLiteral("unknown"))));
        break;
    }
}

void PipSession::giveBack(std::optional<std::chrono::milliseconds> at, bool play)
{
    m_engaged = false;
    m_endWanted = false;
    if (std::exchange(m_closeWhenBack, false))
        m_playback.holdClosed(at);
    else
        m_playback.resumeStream(at, play);
    Q_EMIT changed();
    if (const std::function<void()> then = std::exchange(m_afterEnd, {}))
        then();
}

void PipSession::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT changed();
}

}  // namespace velmora
