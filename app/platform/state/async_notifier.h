#pragma once

// The asynchronous notifier: application code derives from AsyncNotifier<S>, defines
// `QCoro::Task<S> build(Ref)` (or with an Arg taken by value, for a family) and operations that await
// future() and call setData / setState. Operations that await hold keepAlive() so the notifier outlives its
// element if it is disposed meanwhile.

#include "platform/errors.h"
#include "platform/state/async_element.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

template<typename S>
class AsyncNotifier : public std::enable_shared_from_this<AsyncNotifier<S>>
{
public:
    using State = S;
    virtual ~AsyncNotifier() = default;

    [[nodiscard]] AsyncValue<S> state() const;
    void setState(AsyncValue<S> next);
    void setData(S value);
    // The value of the current build (building first if need be); rethrows its failure.
    [[nodiscard]] QCoro::Task<S> future() const;
    [[nodiscard]] bool mounted() const { return m_element != nullptr; }
    [[nodiscard]] std::shared_ptr<AsyncNotifier> keepAlive() { return this->shared_from_this(); }

protected:
    [[nodiscard]] const Ref &ref() const { return *m_ref; }

private:
    static QCoro::Task<S> disposedFuture();

    template<typename>
    friend class AsyncNotifierElement;
    AsyncElement<S> *m_element = nullptr;
    std::optional<Ref> m_ref;
};

template<typename S>
AsyncValue<S> AsyncNotifier<S>::state() const
{
    if (m_element && m_element->currentState())
        return *m_element->currentState();
    return AsyncValue<S>::loading();
}

template<typename S>
void AsyncNotifier<S>::setState(AsyncValue<S> next)
{
    if (m_element)
        m_element->setFromNotifier(std::move(next));
}

template<typename S>
void AsyncNotifier<S>::setData(S value)
{
    setState(AsyncValue<S>::data(std::move(value)));
}

template<typename S>
QCoro::Task<S> AsyncNotifier<S>::future() const
{
    if (!m_element)
        return disposedFuture();
    return AsyncElement<S>::awaitValue(std::static_pointer_cast<AsyncElement<S>>(m_element->shared_from_this()));
}

template<typename S>
QCoro::Task<S> AsyncNotifier<S>::disposedFuture()
{
    std::optional<S> none;
    throw ProgrammingError(QStringLiteral("The notifier was disposed"));
    co_return std::move(*none);
}

template<typename N>
class AsyncNotifierElement final : public AsyncElement<typename N::State>
{
public:
    using S = typename N::State;
    using Invoke = std::function<QCoro::Task<S>(N &, Ref)>;

    AsyncNotifierElement(ProviderContainer &container, ProviderId id, ProviderOptions options,
                         std::shared_ptr<N> notifier, Invoke invoke);
    ~AsyncNotifierElement() override;
    [[nodiscard]] std::shared_ptr<N> notifierPtr() const { return m_notifier; }

protected:
    void onDispose() override;

private:
    // A build is a member coroutine of the notifier: the notifier must outlive it even when the element
    // is disposed while the build waits.
    static QCoro::Task<S> holdWhileRunning(std::shared_ptr<N> notifier, QCoro::Task<S> build);

    std::shared_ptr<N> m_notifier;
};

template<typename N>
AsyncNotifierElement<N>::AsyncNotifierElement(ProviderContainer &container, ProviderId id, ProviderOptions options,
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

template<typename N>
AsyncNotifierElement<N>::~AsyncNotifierElement()
{
    if (m_notifier)
        m_notifier->m_element = nullptr;
}

template<typename N>
void AsyncNotifierElement<N>::onDispose()
{
    m_notifier->m_element = nullptr;
    AsyncElement<S>::onDispose();
}

template<typename N>
QCoro::Task<typename N::State> AsyncNotifierElement<N>::holdWhileRunning(std::shared_ptr<N> notifier,
                                                                        QCoro::Task<S> build)
{
    auto keep = std::move(notifier);
    co_return co_await std::move(build);
}

}  // namespace velmora
