#pragma once

// Runs a coroutine to completion inside a test slot, in a nested event loop, with a time limit, so a test
// fails instead of hanging. Usage:
//   auto r = velmora::test::runTask(client.get(url));
//   QVERIFY2(r.ok(), qPrintable(r.message()));
//   QCOMPARE(r.value().status, 200);

#include <QCoroTask>
#include <QEventLoop>
#include <QtGlobal>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace velmora::test {

using namespace std::chrono_literals;

template<typename T>
struct TaskResult
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> result;
    std::exception_ptr error;
    bool timedOut = false;

    [[nodiscard]] bool ok() const { return !timedOut && !error; }
    [[nodiscard]] bool failed() const { return !timedOut && error; }
    [[nodiscard]] Value &value() { return *result; }
    [[nodiscard]] const Value &value() const { return *result; }
    // The failure's text (what()), "timed out" for a time-out, empty when it succeeded.
    [[nodiscard]] QString message() const
    {
        if (timedOut)
            return QStringLiteral("task timed out");
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown exception");
        }
    }
    // The failure as its own type, or nothing when it failed otherwise (or did not fail).
    template<typename E>
    [[nodiscard]] std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {

template<typename T>
struct TaskState
{
    TaskResult<T> result;
    bool done = false;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.result = true;
        } else {
            state->result.result = co_await std::move(task);
        }
    } catch (...) {
        state->result.error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

}  // namespace detail

// A limit meant for a normal build, stretched by VELMORA_TEST_TIMEOUT_SCALE in instrumented runs
// (tools/sanitize.sh), which are several times slower.
inline std::chrono::milliseconds scaledLimit(std::chrono::milliseconds limit)
{
    const int scale = qEnvironmentVariableIntValue("VELMORA_TEST_TIMEOUT_SCALE");
    return scale > 1 ? limit * scale : limit;
}

template<typename T>
TaskResult<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = 15s)
{
    auto state = std::make_shared<detail::TaskState<T>>();
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done) {
        TaskResult<T> late;
        late.timedOut = true;
        return late;
    }
    return std::move(state->result);
}

// Spins the event loop until pred() holds or the limit passes; returns pred(). The default only bounds a
// hang: on a loaded 2-core machine what takes milliseconds alone can take seconds.
template<typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds limit = 15s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return pred();
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace velmora::test
