#pragma once

// The typed elements (a synchronous value, an asynchronous value, and the two notifier kinds) and the
// notifier base classes that application code derives from.

#include "platform/state/async_value.h"
#include "platform/state/element.h"
#include "platform/state/ref.h"

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

template<typename S>
class TypedElement : public ElementBase
{
public:
    using State = S;
    using Listener = std::function<void(const S *previous, const S &next)>;

    using ElementBase::ElementBase;

    std::uint64_t addListener(Listener listener)
    {
        const std::uint64_t id = ++m_nextListener;
        m_listeners.push_back({id, std::move(listener)});
        return id;
    }
    void removeListener(std::uint64_t id)
    {
        std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
    }
    [[nodiscard]] bool hasState() const { return m_state.has_value(); }
    [[nodiscard]] const S *currentState() const { return m_state ? &*m_state : nullptr; }

    // Replaces the state, marks watchers dirty, then calls the listeners.
    void publishState(S next, bool futureChanged)
    {
        std::optional<S> previous = std::move(m_state);
        m_state.emplace(std::move(next));
        if constexpr (std::equality_comparable<S>) {
            if (previous && *previous == *m_state)
                return;
        }
        publish(futureChanged);
        notifyListeners(previous ? &*previous : nullptr, *m_state);
    }

protected:
    std::optional<S> m_state;

private:
    void notifyListeners(const S *previous, const S &next)
    {
        if (m_listeners.empty())
            return;
        // A listener may close subscriptions (its own or others'), so walk a snapshot of the ids.
        auto keep = shared_from_this();
        const S nextCopy = next;
        std::vector<std::uint64_t> ids;
        ids.reserve(m_listeners.size());
        for (const auto &entry : m_listeners)
            ids.push_back(entry.first);
        for (const std::uint64_t id : ids) {
            if (isDisposed())
                return;
            auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const auto &e) { return e.first == id; });
            if (it == m_listeners.end())
                continue;
            Listener call = it->second;
            call(previous, nextCopy);
        }
    }

    std::vector<std::pair<std::uint64_t, Listener>> m_listeners;
    std::uint64_t m_nextListener = 0;
};

template<typename T>
class SyncElement : public TypedElement<T>
{
public:
    using Build = std::function<T(Ref)>;

    SyncElement(ProviderContainer &container, ProviderId id, ProviderOptions options, Build build)
        : TypedElement<T>(container, std::move(id), options)
        , m_build(std::move(build))
    {
    }

    // The value; rethrows the build's failure.
    T readState()
    {
        this->ensureFresh();
        if (m_error)
            std::rethrow_exception(m_error);
        if (!this->m_state)
            throw ProgrammingError(QStringLiteral("Provider \"%1\" was read during its own build").arg(this->name()));
        return *this->m_state;
    }
    [[nodiscard]] std::exception_ptr error() const { return m_error; }

    void setFromNotifier(T next)
    {
        m_error = nullptr;
        this->publishState(std::move(next), true);
    }

protected:
    void runBuild() override
    {
        const auto generation = this->generation();
        try {
            T value = m_build(Ref(this->weak_from_this(), generation, this->container()));
            if (this->generation() != generation || this->isDisposed())
                return;
            m_error = nullptr;
            this->buildSucceeded();
            this->publishState(std::move(value), true);
        } catch (...) {
            if (this->generation() != generation || this->isDisposed())
                return;
            m_error = std::current_exception();
            this->publish(true);
            this->buildFailed(m_error, generation);
        }
    }

private:
    Build m_build;
    std::exception_ptr m_error;
};

template<typename T>
class AsyncElement : public TypedElement<AsyncValue<T>>
{
public:
    using Value = T;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    AsyncElement(ProviderContainer &container, ProviderId id, ProviderOptions options, Build build)
        : TypedElement<AsyncValue<T>>(container, std::move(id), options)
        , m_build(std::move(build))
    {
    }

    AsyncValue<T> readState()
    {
        this->ensureFresh();
        return this->m_state ? *this->m_state : AsyncValue<T>::loading();
    }

    void setFromNotifier(AsyncValue<T> next)
    {
        this->publishState(std::move(next), true);
        this->resumeWaiters();
    }

    // Waits through loading (and through rebuilds that start meanwhile) for a value; rethrows a failure.
    static QCoro::Task<T> awaitValue(std::shared_ptr<AsyncElement> self)
    {
        self->retain();
        struct Hold
        {
            AsyncElement *element;
            ~Hold() { element->release(); }
        } hold{self.get()};
        for (;;) {
            if (self->isDisposed())
                throw ProgrammingError(QStringLiteral("Provider \"%1\" was disposed while awaited").arg(self->name()));
            self->ensureFresh();
            if (!self->m_building && self->m_state) {
                if (const T *value = self->m_state->valueOrNull())
                    co_return *value;
                if (self->m_state->hasError())
                    std::rethrow_exception(self->m_state->exception());
            }
            co_await typename ElementBase::CompletionAwaiter{self.get()};
        }
    }

protected:
    void runBuild() override
    {
        const auto generation = this->generation();
        this->m_building = true;
        // While a retry runs, watchers keep seeing the failure.
        if (this->isRetryBuild() && this->m_state && this->m_state->hasError())
            this->publish(true);
        else
            this->publishState(AsyncValue<T>::loading(), true);
        QCoro::Task<T> task = startBuild(generation);
        drive(std::move(task), std::static_pointer_cast<AsyncElement>(this->shared_from_this()), generation);
    }

    void onDispose() override { this->resumeWaiters(); }

private:
    QCoro::Task<T> startBuild(std::uint64_t generation)
    {
        try {
            return m_build(Ref(this->weak_from_this(), generation, this->container()));
        } catch (...) {
            return failed(std::current_exception());
        }
    }
    static QCoro::Task<T> failed(std::exception_ptr error)
    {
        std::optional<T> none;
        std::rethrow_exception(error);
        co_return std::move(*none);
    }

    static QCoro::Task<> drive(QCoro::Task<T> task, std::weak_ptr<AsyncElement> weak, std::uint64_t generation)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        auto self = weak.lock();
        if (!self || self->isDisposed() || self->generation() != generation)
            co_return;  // superseded: the result is dropped
        self->m_building = false;
        if (self->isDirty())
            co_return;  // invalidated while running: the next build publishes
        if (error) {
            self->publishState(AsyncValue<T>::error(error), false);
            self->resumeWaiters();
            self->buildFailed(error, generation);
        } else {
            self->buildSucceeded();
            self->publishState(AsyncValue<T>::data(std::move(*value)), false);
            self->resumeWaiters();
        }
    }

    Build m_build;
};

// Base of a synchronous notifier: derive, define `State build(Ref)` (or `State build(Ref, Arg)` for a
// family) and operations that call setState.
template<typename S>
class Notifier : public std::enable_shared_from_this<Notifier<S>>
{
public:
    using State = S;
    virtual ~Notifier() = default;
    // Asynchronous operations hold this across their awaits.
    [[nodiscard]] std::shared_ptr<Notifier> keepAlive() { return this->shared_from_this(); }

    // The current state; a ProgrammingError before the first build.
    [[nodiscard]] S state() const
    {
        if (m_element && m_element->currentState())
            return *m_element->currentState();
        if (m_last)
            return *m_last;
        throw ProgrammingError(QStringLiteral("The notifier has no state yet"));
    }
    void setState(S next)
    {
        m_last = next;
        if (m_element)
            m_element->setFromNotifier(std::move(next));
    }
    [[nodiscard]] bool mounted() const { return m_element != nullptr; }

protected:
    // The Ref of the latest build.
    [[nodiscard]] const Ref &ref() const { return *m_ref; }

private:
    template<typename>
    friend class NotifierElement;
    SyncElement<S> *m_element = nullptr;
    std::optional<Ref> m_ref;
    std::optional<S> m_last;
};

// Base of an asynchronous notifier: derive, define `QCoro::Task<State> build(Ref)` (or with an Arg taken
// by value, for a family) and operations that await future() and call setData / setState. Operations that
// await should hold keepAlive() so the notifier outlives its element if it is disposed meanwhile.
template<typename S>
class AsyncNotifier : public std::enable_shared_from_this<AsyncNotifier<S>>
{
public:
    using State = S;
    virtual ~AsyncNotifier() = default;

    [[nodiscard]] AsyncValue<S> state() const
    {
        if (m_element && m_element->currentState())
            return *m_element->currentState();
        return AsyncValue<S>::loading();
    }
    void setState(AsyncValue<S> next)
    {
        if (m_element)
            m_element->setFromNotifier(std::move(next));
    }
    void setData(S value) { setState(AsyncValue<S>::data(std::move(value))); }
    // The value of the current build (building first if need be); rethrows its failure.
    [[nodiscard]] QCoro::Task<S> future() const
    {
        if (!m_element)
            return disposedFuture();
        return AsyncElement<S>::awaitValue(
            std::static_pointer_cast<AsyncElement<S>>(m_element->shared_from_this()));
    }
    [[nodiscard]] bool mounted() const { return m_element != nullptr; }
    [[nodiscard]] std::shared_ptr<AsyncNotifier> keepAlive() { return this->shared_from_this(); }

protected:
    [[nodiscard]] const Ref &ref() const { return *m_ref; }

private:
    static QCoro::Task<S> disposedFuture()
    {
        std::optional<S> none;
        throw ProgrammingError(QStringLiteral("The notifier was disposed"));
        co_return std::move(*none);
    }

    template<typename>
    friend class AsyncNotifierElement;
    AsyncElement<S> *m_element = nullptr;
    std::optional<Ref> m_ref;
};

template<typename N>
class NotifierElement final : public SyncElement<typename N::State>
{
public:
    using S = typename N::State;
    using Invoke = std::function<S(N &, Ref)>;

    NotifierElement(ProviderContainer &container, ProviderId id, ProviderOptions options,
                    std::shared_ptr<N> notifier, Invoke invoke)
        : SyncElement<S>(container, std::move(id), options,
                         [n = notifier.get(), invoke](Ref ref) {
                             n->m_ref.emplace(ref);
                             return invoke(*n, std::move(ref));
                         })
        , m_notifier(std::move(notifier))
    {
        m_notifier->m_element = this;
    }
    ~NotifierElement() override
    {
        if (m_notifier)
            m_notifier->m_element = nullptr;
    }
    [[nodiscard]] std::shared_ptr<N> notifierPtr() const { return m_notifier; }

protected:
    void onDispose() override { m_notifier->m_element = nullptr; }

private:
    std::shared_ptr<N> m_notifier;
};

template<typename N>
class AsyncNotifierElement final : public AsyncElement<typename N::State>
{
public:
    using S = typename N::State;
    using Invoke = std::function<QCoro::Task<S>(N &, Ref)>;

    AsyncNotifierElement(ProviderContainer &container, ProviderId id, ProviderOptions options,
                         std::shared_ptr<N> notifier, Invoke invoke)
        : AsyncElement<S>(container, std::move(id), options,
                          [n = notifier, invoke](Ref ref) {
                              n->m_ref.emplace(ref);
                              return holdWhileRunning(n, invoke(*n, std::move(ref)));
                          })
        , m_notifier(std::move(notifier))
    {
        m_notifier->m_element = this;
    }
    ~AsyncNotifierElement() override
    {
        if (m_notifier)
            m_notifier->m_element = nullptr;
    }
    [[nodiscard]] std::shared_ptr<N> notifierPtr() const { return m_notifier; }

protected:
    void onDispose() override
    {
        m_notifier->m_element = nullptr;
        AsyncElement<S>::onDispose();
    }

private:
    // A build is a member coroutine of the notifier: the notifier must outlive it even when the element
    // is disposed while the build waits.
    static QCoro::Task<S> holdWhileRunning(std::shared_ptr<N> notifier, QCoro::Task<S> build)
    {
        auto keep = std::move(notifier);
        co_return co_await std::move(build);
    }

    std::shared_ptr<N> m_notifier;
};

}  // namespace velmora
