#pragma once

// The one way a widget watches providers and starts their operations. Hold a Watch as a member: its
// subscriptions end with the widget, and nothing it was given is called after that.
//
//   m_watch(profilesProvider, [this](const AsyncValue<QList<Profile>> &profiles) { showProfiles(profiles); });
//   const auto current = m_watch.value(currentProfileProvider);
//   m_watch.run(m_watch.notifier(profilesProvider)->remove(id), [this](const QString &why) { showError(why); });

#include "platform/state/provider_container.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class Watch
{
public:
    using ErrorCallback = std::function<void(const QString &message)>;

    explicit Watch(ProviderContainer &container)
        : m_container(&container)
    {
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // Calls onChange(state) now and after every change of h, until this Watch is destroyed or cleared. A
    // synchronous provider's failed build goes to onError instead (an asynchronous one's is its state).
    // Once the container is gone (the application is closing) there is nothing to watch: no call.
    template<typename H, typename F>
    void operator()(const H &h, F onChange, ErrorCallback onError = {})
    {
        if (!m_container)
            return;
        using State = typename H::Element::State;
        auto change = [onChange](const State *, const State &next) { onChange(next); };
        if (onError)
            m_subscriptions.push_back(live().listen(
                h, change, [onError](const std::exception_ptr &error) { onError(failureMessage(error)); }, true));
        else
            m_subscriptions.push_back(live().listen(h, change, true));
    }
    // value, notifier and container: a ProgrammingError once the container is gone.
    template<typename H>
    auto value(const H &h) const
    {
        return live().read(h);
    }
    template<typename H>
    auto notifier(const H &h) const
    {
        return live().notifier(h);
    }
    // Lets an operation run to its end; a failure goes to onError(message) while this Watch lives.
    template<typename T>
    void run(QCoro::Task<T> task, ErrorCallback onError)
    {
        follow(std::move(task), m_alive, std::move(onError));
    }
    [[nodiscard]] ProviderContainer &container() const { return live(); }
    void clear() { m_subscriptions.clear(); }

private:
    [[nodiscard]] ProviderContainer &live() const;

    template<typename T>
    static QCoro::Task<> follow(QCoro::Task<T> task, std::weak_ptr<const bool> alive, ErrorCallback onError)
    {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !alive.expired() && onError)
            onError(failureMessage(failure));
    }

    QPointer<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_subscriptions;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace velmora
