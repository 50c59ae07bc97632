#pragma once

// The library's end of "velmora/pip": the host plays the stream in its own floating window, and its
// notifications come back as PipEvent on one process-wide source. Static members only.
//
//   connect(&PipBridge::events(), &PipEvents::event, this, [](const PipEvent &e) { ... });
//   co_await PipBridge::start(positionMs, url);   // throws ChannelError with the host's code and message

#include "data/pip/pip_event.h"
#include "platform/net/cancel_token.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

namespace velmora {

// The broadcast source: every listener hears every event, each delivered after the handler that added it
// returned. Events nobody listens to are dropped.
class PipEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void event(const velmora::PipEvent &event);
};

class PipBridge
{
public:
    PipBridge() = delete;

    static const QString &channelName();

    // False on every failure: no host handler, an error answer, an answer that is not a bool.
    static QCoro::Task<bool> isSupported(std::optional<CancelToken> cancel = std::nullopt);
    static QCoro::Task<> start(qint64 positionMs, QString url);
    // Never fails. A fired cancel ends the wait for the host's answer; the call has gone out by then.
    static QCoro::Task<> stop(std::optional<CancelToken> cancel = std::nullopt);
    // Installs the handler on first use.
    static PipEvents &events();

private:
    static void ensureHandlers();
};

}  // namespace velmora
