#pragma once

#include "platform/state/elements.h"
#include "platform/state/retry_policy.h"

#include <QObject>

#include <concepts>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora {

// Owns every live provider element. One in the application; a fresh one in each test. Overrides replace
// providers inside this container only. Destroying it disposes the elements in reverse order of creation.
class ProviderContainer : public QObject
{
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<ProviderOverride> overrides = {}, RetryPolicy retry = {},
                               QObject *parent = nullptr);
    ~ProviderContainer() override;

    // The state of h: a synchronous provider's value (its failure rethrown), or an AsyncValue.
    template<typename H>
    auto read(const H &h)
    {
        return elementFor<typename H::Element>(h.providerId())->readState();
    }
    // The value of an asynchronous provider, waiting through loading; a failure rethrows.
    template<typename H>
    auto readAsync(const H &h)
    {
        using E = typename H::Element;
        auto element = elementFor<E>(h.providerId());
        element->ensureFresh();
        return E::awaitValue(std::move(element));
    }
    // The notifier object of a notifier provider, built if need be.
    template<typename H>
    auto notifier(const H &h)
    {
        auto element = elementFor<typename H::Element>(h.providerId());
        element->ensureFresh();
        return element->notifierPtr();
    }
    // Calls callback(previous or nullptr, next) on every change until the subscription closes. With
    // fireImmediately it is also called at once with the current state.
    template<typename H, typename F>
    [[nodiscard]] ProviderSubscription listen(const H &h, F callback, bool fireImmediately = false)
    {
        using E = typename H::Element;
        return elementFor<E>(h.providerId())->subscribe(typename E::Listener(std::move(callback)), {}, fireImmediately);
    }
    // As above; onError(std::exception_ptr) also hears every failure of a synchronous provider's build (an
    // asynchronous provider's failure is its state).
    template<typename H, typename F, typename G>
        requires std::invocable<G, const std::exception_ptr &>
    [[nodiscard]] ProviderSubscription listen(const H &h, F callback, G onError, bool fireImmediately = false)
    {
        using E = typename H::Element;
        return elementFor<E>(h.providerId())
            ->subscribe(typename E::Listener(std::move(callback)), typename E::ErrorListener(std::move(onError)),
                        fireImmediately);
    }
    // Marks h for a rebuild (and everything that watches it); retries start counting again.
    template<typename H>
    void invalidate(const H &h)
    {
        if (auto element = existingElement(h.providerId()))
            element->invalidate();
    }
    template<typename H>
    auto refresh(const H &h)
    {
        invalidate(h);
        return read(h);
    }
    // Whether h has a live element (it was used and not disposed).
    template<typename H>
    [[nodiscard]] bool exists(const H &h) const
    {
        return existingElement(h.providerId()) != nullptr;
    }

    [[nodiscard]] const RetryPolicy &retryPolicy() const { return m_retry; }

    // Used by elements and Ref.
    template<typename E>
    std::shared_ptr<E> elementFor(const ProviderId &id)
    {
        return std::static_pointer_cast<E>(element(id));
    }
    std::shared_ptr<ElementBase> element(const ProviderId &id);
    [[nodiscard]] std::shared_ptr<ElementBase> existingElement(const ProviderId &id) const;
    void scheduleFlush();
    void scheduleDisposeCheck(ElementBase *element);

private:
    void flush();
    void disposeUnused();

    std::unordered_map<ProviderId, std::shared_ptr<ElementBase>, ProviderIdHash> m_elements;
    std::vector<std::weak_ptr<ElementBase>> m_order;
    std::unordered_map<const DefinitionBase *, std::shared_ptr<const DefinitionBase>> m_overrides;
    std::vector<std::weak_ptr<ElementBase>> m_disposeCandidates;
    RetryPolicy m_retry;
    bool m_flushScheduled = false;
    bool m_disposeScheduled = false;
    bool m_destroying = false;
};

// Ref's templates need the container.

template<typename H>
std::shared_ptr<typename H::Element> Ref::dependOn(const H &h, bool futureOnly) const
{
    auto me = self();
    auto dependency = m_container->elementFor<typename H::Element>(h.providerId());
    dependency->ensureFresh();
    me->recordDependency(m_generation, dependency, futureOnly);
    return dependency;
}

template<typename H>
auto Ref::watch(const H &h) const
{
    return dependOn(h, false)->readState();
}

template<typename H>
auto Ref::read(const H &h) const
{
    checkMounted();
    return m_container->read(h);
}

template<typename H>
auto Ref::watchAsync(const H &h) const
{
    return H::Element::awaitValue(dependOn(h, true));
}

template<typename H>
auto Ref::readAsync(const H &h) const
{
    checkMounted();
    return m_container->readAsync(h);
}

template<typename H>
auto Ref::notifier(const H &h) const
{
    checkMounted();
    return m_container->notifier(h);
}

template<typename H, typename F>
void Ref::listen(const H &h, F callback) const
{
    auto me = self();
    auto subscription = std::make_shared<ProviderSubscription>(m_container->listen(h, std::move(callback)));
    me->addBuildSubscription(m_generation, [subscription] { subscription->close(); });
}

template<typename H>
void Ref::invalidate(const H &h) const
{
    checkMounted();
    m_container->invalidate(h);
}

}  // namespace velmora
