#pragma once

// The one way a widget watches providers. Hold a Watch as a member: its subscriptions end with the widget.
//
//   m_watch(profilesProvider, [this](const AsyncValue<QList<Profile>> &profiles) { showProfiles(profiles); });
//   const auto current = m_watch.value(currentProfileProvider);
//   m_watch.notifier(profilesProvider)->add(...);

#include "platform/state/provider_container.h"

#include <QPointer>

#include <vector>

namespace velmora {

class Watch
{
public:
    explicit Watch(ProviderContainer &container)
        : m_container(&container)
    {
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // Calls onChange(state) now and after every change of h, until this Watch is destroyed or cleared.
    template<typename H, typename F>
    void operator()(const H &h, F onChange)
    {
        if (!m_container)
            return;
        using State = typename H::Element::State;
        m_subscriptions.push_back(m_container->listen(
            h, [onChange](const State *, const State &next) { onChange(next); }, true));
    }
    template<typename H>
    auto value(const H &h) const
    {
        return m_container->read(h);
    }
    template<typename H>
    auto notifier(const H &h) const
    {
        return m_container->notifier(h);
    }
    [[nodiscard]] ProviderContainer &container() const { return *m_container; }
    void clear() { m_subscriptions.clear(); }

private:
    QPointer<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_subscriptions;
};

}  // namespace velmora
