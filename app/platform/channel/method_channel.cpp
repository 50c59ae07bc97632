#include "platform/channel/method_channel.h"

#include "platform/callback_awaiter.h"
#include "platform/channel/channel_error.h"

namespace velmora {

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

QCoro::Task<ChannelValue> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const
{
    // Copies: the channel end may be a temporary that is gone once the call is under way.
    const QString name = m_name;
    const ChannelSide to = otherSide();
    ChannelMessenger *messenger = m_messenger;
    MethodCall call{method, std::move(arguments)};
    // The messenger always answers, if only with NoHandler, so this never waits for ever.
    CallbackAwaiter<ChannelAnswer> awaiter(
        [messenger, name, to, call = std::move(call)](MethodReply::Send onAnswer) mutable {
            messenger->send(name, to, std::move(call), std::move(onAnswer));
        });
    ChannelAnswer answer = co_await awaiter;
    switch (answer.kind) {
    case ChannelAnswer::Kind::Value:
        break;
    case ChannelAnswer::Kind::Error:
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
