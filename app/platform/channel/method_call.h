#pragma once

// One call over a method channel, its answer, and the one-shot reply a handler answers it with.

#include "platform/channel/channel_value.h"

#include <functional>

namespace velmora {

struct MethodCall
{
    QString method;
    ChannelValue arguments;
};

struct ChannelAnswer
{
    enum class Kind { Value, Error, NotImplemented, NoHandler };
    Kind kind = Kind::Value;
    ChannelValue value;
    QString code;
    QString message;
};

// Move-only; the first answer counts and later ones are dropped. A reply destroyed without an answer
// answers an error, so a caller never waits for ever on a handler that forgot it.
class MethodReply
{
public:
    using Send = std::function<void(ChannelAnswer)>;

    MethodReply() = default;
    explicit MethodReply(Send send)
        : m_send(std::move(send))
    {
    }
    MethodReply(MethodReply &&other) noexcept
        : m_send(std::exchange(other.m_send, nullptr))
    {
    }
    MethodReply &operator=(MethodReply &&other) noexcept;
    MethodReply(const MethodReply &) = delete;
    MethodReply &operator=(const MethodReply &) = delete;
    ~MethodReply();

    void success(ChannelValue value = {});
    void error(const QString &code, const QString &message);
    void notImplemented();

private:
    void answer(ChannelAnswer answer);

    Send m_send;
};

using MethodHandler = std::function<void(const MethodCall &call, MethodReply reply)>;

}  // namespace velmora
