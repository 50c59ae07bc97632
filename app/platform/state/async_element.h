/*
 * Runs a coroutine build and turns its outcome into state. runBuild starts the build and hands its
 * task to drive, which waits for it on its own and publishes data or an error. Each build carries
 * a generation number, and a result whose generation is no longer current is dropped. awaitValue
 * suspends until resumeWaiters wakes it and then checks the state afresh, so a rebuild in between
 * just makes it wait longer.
 */
#pragma once

#include "platform/errors.h"
#include "platform/state/async_value.h"
#include "platform/state/ref.h"
#include "platform/state/typed_element.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// A computed asynchronous value: the build is a coroutine; its state is loading, data or error.
template<typename T>
class AsyncElement : public TypedElement<AsyncValue<T>>
{
public:
    using Value = T;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    AsyncElement(ProviderContainer &container, ProviderId id, ProviderOptions options, Build build);

    AsyncValue<T> readState();
    void setFromNotifier(AsyncValue<T> next);
    // Waits through loading (and through rebuilds that start meanwhile) for a value; rethrows a failure.
    static QCoro::Task<T> awaitValue(std::shared_ptr<AsyncElement> self);

protected:
    void runBuild() override;
    void onDispose() override;

private:
    QCoro::Task<T> startBuild(std::uint64_t generation);
    static QCoro::Task<T> failed(std::exception_ptr error);
    static QCoro::Task<> drive(QCoro::Task<T> task, std::weak_ptr<AsyncElement> weak, std::uint64_t generation);

    Build m_build;
};

template<typename T>
AsyncElement<T>::AsyncElement(ProviderContainer &container, ProviderId id, ProviderOptions options, Build build)
    : TypedElement<AsyncValue<T>>(container, std::move(id), options)
    , m_build(std::move(build))
{
}

template<typename T>
AsyncValue<T> AsyncElement<T>::readState()
{
    this->ensureFresh();
    return this->m_state ? *this->m_state : AsyncValue<T>::loading();
}

template<typename T>
void AsyncElement<T>::setFromNotifier(AsyncValue<T> next)
{
    // m_building is left alone: if a build is running, the woken waiters suspend again, and a
    // result that is still current later replaces this state.
    this->publishState(std::move(next), true);
    this->resumeWaiters();
}

template<typename T>
QCoro::Task<T> AsyncElement<T>::awaitValue(std::shared_ptr<AsyncElement> self)
{
    self->retain();
    // Gives the hold back on return and on a throw alike. The raw pointer is enough, as self lives
    // in the coroutine frame longer than this local.
    struct Hold
    {
        AsyncElement *element;
        ~Hold() { element->release(); }
    } hold{self.get()};
    for (;;) {
        if (self->isDisposed())
            throw ProgrammingError(QStringLiteral("Provider \"%1\" was disposed while awaited").arg(self->name()));
        self->ensureFresh();
        // During a retry the state still shows the old failure, so without the m_building check a
        // waiter would throw an error that the running build may yet replace.
        if (!self->m_building && self->m_state) {
            if (const T *value = self->m_state->valueOrNull())
                co_return *value;
            if (self->m_state->hasError())
                std::rethrow_exception(self->m_state->exception());
        }
        co_await typename ElementBase::CompletionAwaiter{self.get()};
    }
}

template<typename T>
void AsyncElement<T>::runBuild()
{
    const auto generation = this->generation();
    // Must come before drive, which can complete inside this call when the build never suspends,
    // and which clears the flag.
    this->m_building = true;
    // While a retry runs, watchers keep seeing the failure.
    if (this->isRetryBuild() && this->m_state && this->m_state->hasError())
        this->publish(true);
    else
        this->publishState(AsyncValue<T>::loading(), true);
    QCoro::Task<T> task = startBuild(generation);
    // The returned task is dropped and the coroutine runs on by itself. The weak pointer lets the
    // element go away while the build waits.
    drive(std::move(task), std::static_pointer_cast<AsyncElement>(this->shared_from_this()), generation);
}

template<typename T>
void AsyncElement<T>::onDispose()
{
    // Wakes the waiters so that they find the element disposed and throw instead of staying
    // suspended for good.
    this->resumeWaiters();
}

template<typename T>
QCoro::Task<T> AsyncElement<T>::startBuild(std::uint64_t generation)
{
    // A build function that is not itself a coroutine can throw before it returns a task; as a
    // failed task, that error takes the same path through drive.
    try {
        return m_build(Ref(this->weak_from_this(), generation, this->container()));
    } catch (...) {
        return failed(std::current_exception());
    }
}

template<typename T>
QCoro::Task<T> AsyncElement<T>::failed(std::exception_ptr error)
{
    // The co_return is never reached but makes this a coroutine, so the exception lands in the
    // task instead of leaving the call. The optional avoids needing a default constructor for T.
    std::optional<T> none;
    std::rethrow_exception(error);
    co_return std::move(*none);
}

template<typename T>
QCoro::Task<> AsyncElement<T>::drive(QCoro::Task<T> task, std::weak_ptr<AsyncElement> weak, std::uint64_t generation)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    auto self = weak.lock();
    // If build 4 ends after build 5 began, m_building belongs to build 5 and must stay set.
    if (!self || self->isDisposed() || self->generation() != generation)
        co_return;  // superseded: the result is dropped
    self->m_building = false;
    if (self->isDirty())
        co_return;  // invalidated while running: the next build publishes
    if (error) {
        self->publishState(AsyncValue<T>::error(error), false);
        self->resumeWaiters();
        // The waiters have already run and may have caused a new build; with the generation passed
        // along, the retry timer can tell.
        self->buildFailed(error, generation);
    } else {
        self->buildSucceeded();
        self->publishState(AsyncValue<T>::data(std::move(*value)), false);
        self->resumeWaiters();
    }
}

}  // namespace velmora
