#pragma once

// The state of one element together with its outside listeners. Member bodies stay out of the class so
// that `extern template` (platform/state/instantiate.h) keeps them out of every file that merely watches.

#include "platform/state/element.h"
#include "platform/state/provider_subscription.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

template<typename S>
class TypedElement : public ElementBase
{
public:
    using State = S;
    using Listener = std::function<void(const S *previous, const S &next)>;
    // A synchronous build's failure; an asynchronous one's is part of its state.
    using ErrorListener = std::function<void(const std::exception_ptr &error)>;

    using ElementBase::ElementBase;

    // Listens until the subscription closes (building first if need be); with fireImmediately, also calls
    // back at once with the current state, or the current failure.
    [[nodiscard]] ProviderSubscription subscribe(Listener listener, ErrorListener onError, bool fireImmediately);
    [[nodiscard]] bool hasState() const { return m_state.has_value(); }
    [[nodiscard]] const S *currentState() const { return m_state ? &*m_state : nullptr; }
    // The failure of the latest synchronous build, null when it succeeded.
    [[nodiscard]] std::exception_ptr failure() const { return m_failure; }

    // Replaces the state, marks watchers dirty, then calls the listeners.
    void publishState(S next, bool futureChanged);

protected:
    // Records a synchronous build's failure, marks watchers dirty, then calls the error listeners.
    void publishFailure(std::exception_ptr error);

    std::optional<S> m_state;
    std::exception_ptr m_failure;

private:
    std::uint64_t addListener(Listener listener, ErrorListener onError);
    void removeListener(std::uint64_t id);

    struct Entry
    {
        std::uint64_t id;
        Listener onChange;
        ErrorListener onError;
    };
    template<typename Call>
    void notify(Call call);

    std::vector<Entry> m_listeners;
    std::uint64_t m_nextListener = 0;
};

template<typename S>
ProviderSubscription TypedElement<S>::subscribe(Listener listener, ErrorListener onError, bool fireImmediately)
{
    ensureFresh();
    retain();
    const std::uint64_t id = addListener(listener, onError);
    std::weak_ptr<ElementBase> weak = weak_from_this();
    ProviderSubscription subscription(weak, [weak, id] {
        if (auto element = weak.lock()) {
            static_cast<TypedElement &>(*element).removeListener(id);
            element->release();
        }
    });
    if (fireImmediately) {
        if (m_failure && onError) {
            onError(m_failure);
        } else if (m_state) {
            const S current = *m_state;
            listener(nullptr, current);
        }
    }
    return subscription;
}

template<typename S>
std::uint64_t TypedElement<S>::addListener(Listener listener, ErrorListener onError)
{
    const std::uint64_t id = ++m_nextListener;
    m_listeners.push_back({id, std::move(listener), std::move(onError)});
    return id;
}

template<typename S>
void TypedElement<S>::removeListener(std::uint64_t id)
{
    std::erase_if(m_listeners, [id](const Entry &entry) { return entry.id == id; });
}

template<typename S>
void TypedElement<S>::publishState(S next, bool futureChanged)
{
    std::optional<S> previous = std::move(m_state);
    m_state.emplace(std::move(next));
    if constexpr (std::equality_comparable<S>) {
        if (previous && *previous == *m_state)
            return;
    }
    publish(futureChanged);
    const S nextCopy = *m_state;
    const S *before = previous ? &*previous : nullptr;
    notify([before, &nextCopy](const Entry &entry) { entry.onChange(before, nextCopy); });
}

template<typename S>
void TypedElement<S>::publishFailure(std::exception_ptr error)
{
    m_failure = std::move(error);
    publish(true);
    const std::exception_ptr failure = m_failure;
    notify([&failure](const Entry &entry) {
        if (entry.onError)
            entry.onError(failure);
    });
}

template<typename S>
template<typename Call>
void TypedElement<S>::notify(Call call)
{
    if (m_listeners.empty())
        return;
    // A listener may close subscriptions (its own or others'), so walk a snapshot of the ids.
    auto keep = shared_from_this();
    std::vector<std::uint64_t> ids;
    ids.reserve(m_listeners.size());
    for (const Entry &entry : m_listeners)
        ids.push_back(entry.id);
    for (const std::uint64_t id : ids) {
        if (isDisposed())
            return;
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const Entry &e) { return e.id == id; });
        if (it == m_listeners.end())
            continue;
        const Entry entry = *it;
        call(entry);
    }
}

}  // namespace velmora
