#include "platform/channel/method_call.h"

namespace velmora {

MethodReply &MethodReply::operator=(MethodReply &&other) noexcept
{
    if (this != &other) {
        if (m_send)
            answer({ChannelAnswer::Kind::Error, {}, QStringLiteral("NO_ANSWER"), QStringLiteral("no answer")});
        m_send = std::exchange(other.m_send, nullptr);
    }
    return *this;
}

MethodReply::~MethodReply()
{
    if (m_send)
        answer({ChannelAnswer::Kind::Error, {}, QStringLiteral("NO_ANSWER"), QStringLiteral("no answer")});
}

void MethodReply::success(ChannelValue value)
{
    answer({ChannelAnswer::Kind::Value, std::move(value), {}, {}});
}

void MethodReply::error(const QString &code, const QString &message)
{
    answer({ChannelAnswer::Kind::Error, {}, code, message});
}

void MethodReply::notImplemented()
{
    answer({ChannelAnswer::Kind::NotImplemented, {}, {}, {}});
}

void MethodReply::answer(ChannelAnswer answer)
{
    if (Send send = std::exchange(m_send, nullptr))
        send(std::move(answer));
}

}  // namespace velmora
