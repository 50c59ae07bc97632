#pragma once

// Pure work (a parse, a mapping) on a pool thread, so a big input does not freeze the window: values go
// in, the result comes back by value, and a failure comes back as the very exception the work threw
// (QtConcurrent alone would wrap it in QUnhandledException). The work must touch no QObject and no
// state container; capture what it needs by value.
//
//   QList<Channel> channels = co_await runInBackground("m3u", [bytes] { return parse(bytes); });

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

// Tests only: called on the worker with the job's name before the work runs, to see where it runs.
using BackgroundProbe = void (*)(const char *job);
void setBackgroundProbe(BackgroundProbe probe);
void callBackgroundProbe(const char *job);

template<typename Work>
[[nodiscard]] QCoro::Task<std::invoke_result_t<Work>> runInBackground(const char *job, Work work)
{
    using Result = std::invoke_result_t<Work>;
    struct Outcome
    {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    // The outcome is moved out of a holder of its own rather than copied out of the future: the future's
    // copy would live on until its watcher is deleted, and where it is the last hold on a big result, that
    // result would be freed on the caller's thread after all.
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> future = QtConcurrent::run([job, work = std::move(work), outcome]() mutable {
        try {
            callBackgroundProbe(job);
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

}  // namespace velmora
