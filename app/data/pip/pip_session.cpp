#include "data/pip/pip_session.h"

#include "data/pip/pip_bridge.h"
#include "data/pip/pip_toggle.h"

#include <QPointer>

namespace velmora {

PipSession::PipSession(QObject *parent)
    : QObject(parent)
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

QCoro::Task<> PipSession::toggle(QString url, qint64 positionMs)
{
    QPointer<PipSession> self(this);
    if (m_active) {
        co_await PipBridge::stop();
        co_return;
    }
    if (!pip::hostPlays(url)) {
        Q_EMIT messageRequested(pip::unsupportedStreamText());
        co_return;
    }
    QString failure;
    bool failed = false;
    try {
        co_await PipBridge::start(positionMs, url);
    } catch (const Exception &error) {
        failed = true;
        failure = error.message();
    }
    if (failed && self)
        Q_EMIT messageRequested(pip::failedText(failure));
}

void PipSession::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(&PipBridge::events(), nullptr, this, nullptr);
    if (m_active) {
        // Sent before the cancel below, which then ends only the wait for the host's answer: nobody is
        // left to read it. stop never fails.
        [[maybe_unused]] auto stopping = PipBridge::stop(m_calls);
    }
    m_calls.cancel();
}

void PipSession::onEvent(const PipEvent &event)
{
    if (m_disposed)
        return;
    switch (event.kind) {
    case PipEventKind::willStart:
        Q_EMIT pauseRequested();
        setActive(true);
        break;
    case PipEventKind::didStart:
        break;
    case PipEventKind::didStop:
        setActive(false);
        Q_EMIT resumeRequested(event.positionMs);
        break;
    case PipEventKind::error:
        setActive(false);
        Q_EMIT messageRequested(pip::failedText(event.message.value_or(QStringLiteral("unknown"))));
        break;
    }
}

void PipSession::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT changed();
}

}  // namespace velmora
