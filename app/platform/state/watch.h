#pragma once

// The one way a widget watches providers and starts their operations. Hold a Watch as a member: its
// subscriptions end with the widget, and nothing it was given is called after that.
//
//   m_watch(profilesProvider, [this](const AsyncValue<QList<Profile>> &profiles) { showProfiles(profiles); });
//   m_watch.follow(channelsProvider, source, [this](const AsyncValue<Channels> &channels) { show(channels); });
//   const auto current = m_watch.value(currentProfileProvider);
//   m_watch.run(m_watch.notifier(profilesProvider)->remove(id), [this](const QString &why) { showError(why); });
//   m_watch.runQuietly(flow(this));  // the flow reports its own failures

#include "platform/state/provider_container.h"
#include "platform/state/run_detached.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velmora {

class Watch
{
public:
    using ErrorCallback = FailureReport;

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
        m_subscriptions.push_back(subscribe(h, std::move(onChange), std::move(onError)));
    }
    // Watches family(key) as the call above does. Called again for the same family with another key, it drops
    // the member it followed and watches the new one; the same key again changes nothing.
    template<typename Family, typename Key, typename F>
    void follow(const Family &family, Key key, F onChange, ErrorCallback onError = {})
    {
        if (!m_container)
            return;
        auto member = family(std::move(key));
        Followed &followed = m_followed[&family];
        if (followed.subscription.isActive() && followed.member == member.providerId())
            return;
        // The new subscription comes first, so what both members depend on is not disposed in between.
        ProviderSubscription next = subscribe(member, std::move(onChange), std::move(onError));
        followed.member = member.providerId();
        followed.subscription = std::move(next);
    }
    // Ends what follow watches for this family.
    template<typename Family>
    void unfollow(const Family &family)
    {
        m_followed.erase(&family);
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
    // Lets an operation run to its end; a failure goes to onError(message) while this Watch lives, in the
    // words a user reads (the raw text goes to the log).
    template<typename T>
    void run(QCoro::Task<T> task, ErrorCallback onError)
    {
        start(std::move(task), std::move(onError));
    }
    // The same, for an operation about one item ("this programme"): its failure names the item.
    template<typename T>
    void run(QCoro::Task<T> task, FailureSubject subject, ErrorCallback onError)
    {
        start(std::move(task), std::move(onError),
              [subject = std::move(subject)](const std::exception_ptr &error) { return failureSentence(error, subject); });
    }
    // For an operation whose failure shows elsewhere (its provider's state, the flow's own message) or is
    // deliberately not worth a word.
    template<typename T>
    void runQuietly(QCoro::Task<T> task)
    {
        start(std::move(task), {});
    }
    [[nodiscard]] ProviderContainer &container() const { return live(); }
    void clear()
    {
        m_subscriptions.clear();
        m_followed.clear();
    }

private:
    [[nodiscard]] ProviderContainer &live() const;

    template<typename T>
    void start(QCoro::Task<T> task, ErrorCallback onError,
               std::function<QString(const std::exception_ptr &)> describe = [](const std::exception_ptr &error) {
                   return failureSentence(error);
               })
    {
        auto wanted = [alive = std::weak_ptr<const bool>(m_alive)] { return !alive.expired(); };
        [[maybe_unused]] QCoro::Task<> running =
            state_detail::reportFailure(std::move(task), std::move(wanted), std::move(onError), std::move(describe));
    }

    template<typename H, typename F>
    [[nodiscard]] ProviderSubscription subscribe(const H &h, F onChange, ErrorCallback onError)
    {
        using State = typename H::Element::State;
        auto change = [onChange = std::move(onChange)](const State *, const State &next) { onChange(next); };
        if (!onError)
            return live().listen(h, std::move(change), true);
        return live().listen(
            h, std::move(change), [onError](const std::exception_ptr &error) { onError(failureMessage(error)); },
            true);
    }

    QPointer<ProviderContainer> m_container;
    std::vector<ProviderSubscription> m_subscriptions;
    struct Followed
    {
        ProviderId member;
        ProviderSubscription subscription;
    };
    std::map<const void *, Followed> m_followed;  // by family
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace velmora
