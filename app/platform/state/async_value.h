#pragma once

// The state of an asynchronous provider: loading, data or error. The value reads as absent while it is
// loading or failed.

#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/state/retry_policy.h"

#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

enum class AsyncStatus { Loading, Data, Error };

// The readable text of a failure: the message of our own failure types, what() of any other exception.
QString failureMessage(const std::exception_ptr &error);
// The failure in a user's words (failureWords of platform/failure_text.h).
QString failureSentence(const std::exception_ptr &error);
QString failureSentence(const std::exception_ptr &error, const FailureSubject &subject);
// Whether the state container computes a build that failed this way again (a transient velmora::Exception).
bool isRetryableFailure(const std::exception_ptr &error);
// How many times it does so under policy: never for a failure that is not retryable, once for one that took a
// long wait, else as often as the policy says.
int retriesAllowed(const std::exception_ptr &error, const RetryPolicy &policy);

template<typename T>
class AsyncValue
{
public:
    AsyncValue() = default;  // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = AsyncStatus::Data;
        v.m_value.emplace(std::move(value));
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_status = AsyncStatus::Error;
        v.m_error = std::move(error);
        return v;
    }

    [[nodiscard]] AsyncStatus status() const { return m_status; }
    [[nodiscard]] bool isLoading() const { return m_status == AsyncStatus::Loading; }
    [[nodiscard]] bool hasValue() const { return m_status == AsyncStatus::Data; }
    [[nodiscard]] bool hasError() const { return m_status == AsyncStatus::Error; }

    // Null unless the state is data.
    [[nodiscard]] const T *valueOrNull() const { return hasValue() ? &*m_value : nullptr; }
    [[nodiscard]] std::optional<T> value() const { return hasValue() ? m_value : std::nullopt; }
    // The value, or fallback while loading or failed.
    [[nodiscard]] T valueOr(T fallback) const { return hasValue() ? *m_value : std::move(fallback); }
    // The value; a ProgrammingError when there is none.
    [[nodiscard]] const T &requireValue() const
    {
        if (!hasValue())
            throw ProgrammingError(hasError() ? failureMessage(m_error) : QStringLiteral("The value is still loading"));
        return *m_value;
    }

    // The result of data(value), loading() or error(message), whichever the state is.
    template<typename D, typename L, typename E>
    auto when(D &&data, L &&loading, E &&error) const -> std::invoke_result_t<D, const T &>
    {
        switch (m_status) {
        case AsyncStatus::Data:
            return data(*m_value);
        case AsyncStatus::Error:
            return error(failureMessage(m_error));
        case AsyncStatus::Loading:
            break;
        }
        return loading();
    }

    [[nodiscard]] std::exception_ptr exception() const { return m_error; }
    [[nodiscard]] QString errorMessage() const { return hasError() ? failureMessage(m_error) : QString(); }
    // What a screen shows of the failure; errorMessage keeps the raw text for logs and keyword tables.
    [[nodiscard]] QString errorWords() const { return hasError() ? failureSentence(m_error) : QString(); }
    // The same for a fetch of a known item from a named server ("this series", "Home server").
    [[nodiscard]] QString errorWords(const FailureSubject &subject) const
    {
        return hasError() ? failureSentence(m_error, subject) : QString();
    }
    [[nodiscard]] bool isRetryable() const { return hasError() && isRetryableFailure(m_error); }

private:
    AsyncStatus m_status = AsyncStatus::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

}  // namespace velmora
