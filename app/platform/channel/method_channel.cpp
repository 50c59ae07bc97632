#include "platform/channel/method_channel.h"

#include "platform/callback_awaiter.h"
#include "platform/channel/channel_error.h"

#include <memory>
#include <utility>

namespace velmora {

namespace {

const QString kCancelledCode = QStringLiteral("CANCELLED");

ChannelError cancelledCall(const QString &method, const QString &channel)
{
    return ChannelError(ChannelError::Kind::Platform, kCancelledCode,
                        QStringLiteral("\"%1\" on channel %2 was cancelled").arg(method, channel));
}

// Passes on the first answer and drops the rest: a cancel and the late real answer both try.
MethodReply::Send firstAnswerOnly(MethodReply::Send onAnswer)
{
    auto pending = std::make_shared<MethodReply::Send>(std::move(onAnswer));
    return [pending](ChannelAnswer answer) {
        if (const MethodReply::Send send = std::exchange(*pending, {}))
            send(std::move(answer));
    };
}

}  // namespace

MethodChannel::MethodChannel(QString name, ChannelSide side, ChannelMessenger &messenger)
    : m_name(std::move(name))
    , m_side(side)
    , m_messenger(&messenger)
{
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) const
{
    m_messenger->setHandler(m_name, m_side, std::move(handler));
}

ChannelSide MethodChannel::otherSide() const
{
    return m_side == ChannelSide::Library ? ChannelSide::Host : ChannelSide::Library;
}

QCoro::Task<ChannelValue> MethodChannel::invokeMethod(QString method, ChannelValue arguments,
                                                      std::optional<CancelToken> cancel) const
{
    // Copies: the channel end may be a temporary that is gone once the call is under way.
    const QString name = m_name;
    const ChannelSide to = otherSide();
    ChannelMessenger *messenger = m_messenger;
    MethodCall call{method, std::move(arguments)};
    if (cancel && cancel->isCancelled())
        throw cancelledCall(method, name);
    // The messenger always answers, if only with NoHandler, so this never waits for ever while the event
    // loop runs; a cancel ends the wait sooner (a queued answer is lost when the process ends).
    CallbackAwaiter<ChannelAnswer> awaiter(
        [messenger, name, to, call = std::move(call), cancel](MethodReply::Send onAnswer) mutable {
            const MethodReply::Send first = firstAnswerOnly(std::move(onAnswer));
            if (cancel) {
                const std::shared_ptr<CancelSignal> &signal = cancel->signal();
                QObject::connect(signal.get(), &CancelSignal::fired, signal.get(),
                                 [first] { first({ChannelAnswer::Kind::Error, {}, kCancelledCode, {}}); },
                                 Qt::SingleShotConnection);
            }
            messenger->send(name, to, std::move(call), first);
        });
    ChannelAnswer answer = co_await awaiter;
    switch (answer.kind) {
    case ChannelAnswer::Kind::Value:
        break;
    case ChannelAnswer::Kind::Error:
        if (cancel && cancel->isCancelled() && answer.code == kCancelledCode)
            throw cancelledCall(method, name);
        throw ChannelError(ChannelError::Kind::Platform, answer.code, answer.message);
    case ChannelAnswer::Kind::NotImplemented:
        throw ChannelError(ChannelError::Kind::NotImplemented, {},
                           QStringLiteral("\"%1\" is not implemented on channel %2").arg(method, name));
    case ChannelAnswer::Kind::NoHandler:
        throw ChannelError(ChannelError::Kind::NoHandler, {},
                           QStringLiteral("No handler for \"%1\" on channel %2").arg(method, name));
    }
    co_return std::move(answer.value);
}

void MethodChannel::notify(QString method, ChannelValue arguments) const
{
    m_messenger->send(m_name, otherSide(), MethodCall{std::move(method), std::move(arguments)}, {});
}

}  // namespace velmora
