#pragma once

// The two failure types of the system. Both carry a message a user can read.
// - Exception: something outside went wrong (network, malformed text, a server's refusal). The state
//   container computes a provider that failed with a transient one again, a few times, with back-off; one
//   that cost a long wait (a server that went silent) only once more, since each try makes the user wait
//   that long again; a permanent one (a refused or malformed reply, a reply too large) fails at once, since
//   the same request would only fail the same way.
// - ProgrammingError: the data contradicts the code (a value of the wrong type, a missing required value).
//   Computing again cannot help, so it is never retried.

#include <QString>

#include <stdexcept>

namespace velmora {

// Whether computing again may help: Transient, often; Once, a single time more (the failure took a long
// wait that another try repeats); Permanent, never.
enum class Recovery { Transient, Once, Permanent };

class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message, Recovery recovery = Recovery::Transient)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_recovery(recovery)
    {
    }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] bool isTransient() const noexcept { return m_recovery != Recovery::Permanent; }
    [[nodiscard]] Recovery recovery() const noexcept { return m_recovery; }

private:
    QString m_message;
    Recovery m_recovery;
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
