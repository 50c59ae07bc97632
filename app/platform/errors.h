#pragma once

// The two failure types of the system. Both carry a message a user can read.
// - Exception: something outside went wrong (network, malformed JSON text, a server's refusal). The state
//   container computes a provider that failed with it again, a few times, with back-off.
// - ProgrammingError: the data contradicts the code (a value of the wrong type, a missing required value).
//   Computing again cannot help, so it is never retried.

#include <QString>

#include <stdexcept>

namespace velmora {

class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

class ProgrammingError : public std::logic_error
{
public:
    explicit ProgrammingError(const QString &message)
        : std::logic_error(message.toStdString())
        , m_message(message)
    {
    }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

}  // namespace velmora
