#pragma once

// How a method call over a channel fails: the other side answered an error {code, message}, answered that
// it does not implement the method, or has no handler on that channel at all.

#include "platform/errors.h"

namespace velmora {

class ChannelError : public Exception
{
public:
    enum class Kind { Platform, NotImplemented, NoHandler };

    ChannelError(Kind kind, QString code, const QString &message)
        : Exception(message)
        , m_kind(kind)
        , m_code(std::move(code))
    {
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &code() const { return m_code; }

private:
    Kind m_kind;
    QString m_code;
};

}  // namespace velmora
