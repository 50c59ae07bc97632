#pragma once

// What a provider's build sees of the container. A Ref is a small handle passed by value, so coroutine
// builds can keep it in their frame; once its build is superseded or its element disposed, every call but
// mounted() fails with a ProgrammingError, which ends the stale build quietly (its result is dropped).

#include "platform/state/element.h"
#include "platform/state/provider_subscription.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

// Holds a provider alive (and rebuilt eagerly) until closed, or until the build that made it ends.
class KeepAliveLink
{
public:
    KeepAliveLink() = default;
    explicit KeepAliveLink(std::shared_ptr<ProviderSubscription> hold)
        : m_hold(std::move(hold))
    {
    }
    void close()
    {
        if (m_hold)
            m_hold->close();
    }
    [[nodiscard]] bool isActive() const { return m_hold && m_hold->isActive(); }

private:
    std::shared_ptr<ProviderSubscription> m_hold;
};

class Ref
{
public:
    Ref(std::weak_ptr<ElementBase> element, std::uint64_t generation, ProviderContainer *container)
        : m_element(std::move(element))
        , m_generation(generation)
        , m_container(container)
    {
    }

    // The state of h, and a rebuild of this provider whenever h changes (or is rebuilt).
    template<typename H>
    auto watch(const H &h) const;
    // The state of h, without a subscription.
    template<typename H>
    auto read(const H &h) const;
    // The value of an asynchronous provider, waiting through loading; a failure rethrows. This provider is
    // rebuilt when h is rebuilt or publishes a new value (not when h's pending build merely completes).
    template<typename H>
    auto watchAsync(const H &h) const;
    template<typename H>
    auto readAsync(const H &h) const;
    // The notifier object of a notifier provider (built if need be), without a subscription.
    template<typename H>
    auto notifier(const H &h) const;
    // Calls callback(previous or nullptr, next) on every change of h while this build is current; does
    // not fire for the current value.
    template<typename H, typename F>
    void listen(const H &h, F callback) const;
    template<typename H>
    void invalidate(const H &h) const;

    void invalidateSelf() const;
    // Keeps this provider from being disposed while nothing watches it; the link lasts until it is closed or
    // this build is superseded or disposed (a rebuild that still wants it asks again).
    [[nodiscard]] KeepAliveLink keepAlive() const;
    // Runs when this build is superseded by a rebuild or the element is disposed.
    void onDispose(std::function<void()> hook) const;
    // Whether this build is still the element's current one.
    [[nodiscard]] bool mounted() const;
    [[nodiscard]] ProviderContainer &container() const;

private:
    [[nodiscard]] std::shared_ptr<ElementBase> self() const;
    // Subscribes this build to h (to its published values only, with futureOnly) and returns h's element.
    template<typename H>
    std::shared_ptr<typename H::Element> dependOn(const H &h, bool futureOnly) const;
    void checkMounted() const { (void)self(); }

    std::weak_ptr<ElementBase> m_element;
    std::uint64_t m_generation;
    ProviderContainer *m_container;
};

}  // namespace velmora
