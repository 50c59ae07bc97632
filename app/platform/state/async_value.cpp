/*
 * Examines a stored exception by rethrowing it and catching it by type, to give either its text or
 * the number of retries it deserves.
 */
#include "platform/state/async_value.h"

#include "platform/failure_text.h"

#include <algorithm>

namespace velmora {

QString failureMessage(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so it is answered first, with an empty text.
    if (!error)
        return {};
    try {
        // The project's own types are caught before std::exception, so their message() is used
        // even where they derive from it.
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.message();
    } catch (const ProgrammingError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

QString failureSentence(const std::exception_ptr &error)
{
    return failureWords(error);
}

QString failureSentence(const std::exception_ptr &error, const FailureSubject &subject)
{
    return failureWords(error, subject);
}

bool isRetryableFailure(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.isTransient();
    } catch (...) {
        return false;
    }
}

int retriesAllowed(const std::exception_ptr &error, const RetryPolicy &policy)
{
    if (!isRetryableFailure(error))
        return 0;
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        // Recovery::Once caps the policy and never raises it: a limit of 3 becomes 1, and a limit
        // of 0 stays 0.
        return e.recovery() == Recovery::Once ? std::min(1, policy.maxRetries) : policy.maxRetries;
    } catch (...) {
        return 0;
    }
}

}  // namespace velmora
