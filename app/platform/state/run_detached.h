#pragma once

// Starts an operation nothing awaits and lets it run to its end, so that its failure reaches someone
// instead of vanishing with a dropped task. Widgets use Watch::run, which stops reporting once the widget
// is gone; this is for the rest (the exit path, a timer inside a provider).
//
//   runDetached(hook.requestExit(), [](const QString &why) { qWarning("exit: %s", qPrintable(why)); });

#include "platform/state/async_value.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace velmora {

using FailureReport = std::function<void(const QString &message)>;

namespace state_detail {

// report(describe(failure)) on failure, unless wanted says the report is no longer wanted.
template<typename T>
QCoro::Task<> reportFailure(QCoro::Task<T> task, std::function<bool()> wanted, FailureReport report,
                            std::function<QString(const std::exception_ptr &)> describe = failureMessage)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && report && (!wanted || wanted()))
        report(describe(failure));
}

}  // namespace state_detail

template<typename T>
void runDetached(QCoro::Task<T> task, FailureReport report)
{
    // The coroutine runs on after its Task object goes; the Task only carries the report.
    [[maybe_unused]] QCoro::Task<> running = state_detail::reportFailure(std::move(task), {}, std::move(report));
}

}  // namespace velmora
