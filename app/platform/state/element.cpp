/*
 * Keeps the dependency graph between providers and the life of each build. Invalidating an element
 * marks it and its dependents dirty and asks the container for a flush, while the rebuild itself
 * happens later, for instance in ensureFresh. A rebuild first cuts the ties of the previous build,
 * then collects new ones as the build reads other elements. The generation number rises with each
 * build, which is how late registrations and retry timers of an earlier one are recognised.
 */
#include "platform/state/element.h"

#include "platform/state/async_value.h"
#include "platform/state/provider_container.h"

#include <QTimer>

#include <algorithm>

namespace velmora {

ElementBase::ElementBase(ProviderContainer &container, ProviderId id, ProviderOptions options)
    : m_container(&container)
    , m_id(std::move(id))
    , m_options(options)
{
}

ElementBase::~ElementBase() = default;

void ElementBase::ensureFresh()
{
    if (m_disposed)
        throw ProgrammingError(QStringLiteral("Provider \"%1\" was used after it was disposed").arg(name()));
    if (m_dirty)
        rebuild();
}

void ElementBase::rebuild()
{
    if (m_inSyncBuild)
        throw ProgrammingError(QStringLiteral("Provider \"%1\" depends on itself").arg(name()));
    // Hooks and the build may drop the last other reference to this element, so one is held until
    // the end.
    auto keep = shared_from_this();
    // Cleared before the build, so an invalidation that arrives while it runs marks the element
    // again and is not lost.
    m_dirty = false;
    clearBuildScope();
    // The count carries over only along a chain of retries; a rebuild for another reason gets the
    // full allowance again.
    if (!m_retryBuild)
        m_retries = 0;
    ++m_generation;
    m_inSyncBuild = true;
    runBuild();
    m_inSyncBuild = false;
    m_retryBuild = false;
}

void ElementBase::invalidate()
{
    markDirty();
}

void ElementBase::markDirty()
{
    // An element already dirty has passed the mark on, so a dependent reached by two paths is
    // walked once.
    if (m_dirty || m_disposed)
        return;
    m_dirty = true;
    const auto dependents = m_dependents;
    for (const Edge &edge : dependents)
        edge.element->markDirty();
    if (m_container)
        m_container->scheduleFlush();
}

// Leaves this element itself unmarked, since its own state is the news. Dependents with a
// futureOnly edge are skipped unless futureChanged is true.
void ElementBase::publish(bool futureChanged)
{
    const auto dependents = m_dependents;
    for (const Edge &edge : dependents)
        if (!edge.futureOnly || futureChanged)
            edge.element->markDirty();
}

void ElementBase::addDependent(ElementBase *dependent, bool futureOnly)
{
    m_dependents.push_back({dependent, futureOnly});
}

void ElementBase::removeDependent(ElementBase *dependent)
{
    // An element that read this one twice in a build has two edges; the first call removes both
    // and the second finds none.
    std::erase_if(m_dependents, [dependent](const Edge &e) { return e.element == dependent; });
    // Disposal is only scheduled for a check, because a rebuilding dependent drops its edges here
    // and may read the same element again moments later.
    if (!isInUse() && m_container)
        m_container->scheduleDisposeCheck(this);
}

void ElementBase::retain()
{
    ++m_holds;
}

void ElementBase::release()
{
    if (m_holds > 0)
        --m_holds;
    if (!isInUse() && m_container && !m_disposed)
        m_container->scheduleDisposeCheck(this);
}

void ElementBase::addDisposeHook(std::uint64_t generation, std::function<void()> hook)
{
    if (generation == m_generation && !m_disposed)
        m_disposeHooks.push_back(std::move(hook));
}

void ElementBase::addBuildSubscription(std::uint64_t generation, std::function<void()> closer)
{
    // A subscription from an outdated build is closed at once, as the cleanup for that build has
    // already run.
    if (generation == m_generation && !m_disposed)
        m_buildSubscriptions.push_back(std::move(closer));
    else
        closer();
}

void ElementBase::recordDependency(std::uint64_t generation, const std::shared_ptr<ElementBase> &dependency,
                                   bool futureOnly)
{
    // A coroutine of an earlier build may still be reading; what it reads must not trigger
    // rebuilds of the current one.
    if (generation != m_generation || m_disposed)
        return;
    m_dependencies.push_back(dependency);
    dependency->addDependent(this, futureOnly);
}

void ElementBase::clearBuildScope()
{
    // Each list is emptied before its entries run, so a callback that registers or clears again
    // works on a fresh list and no entry runs twice.
    auto hooks = std::exchange(m_disposeHooks, {});
    for (auto &hook : hooks)
        hook();
    auto subscriptions = std::exchange(m_buildSubscriptions, {});
    for (auto &close : subscriptions)
        close();
    auto dependencies = std::exchange(m_dependencies, {});
    for (auto &weak : dependencies)
        if (auto dependency = weak.lock())
            dependency->removeDependent(this);
}

void ElementBase::buildFailed(const std::exception_ptr &error, std::uint64_t generation)
{
    if (!m_container || m_disposed)
        return;
    const RetryPolicy &policy = m_container->retryPolicy();
    // With 3 retries allowed, counts 0, 1 and 2 each arm a timer and the fourth failure in a row
    // is final. The delay is taken before the count rises, so the first one uses 0.
    if (m_retries >= retriesAllowed(error, policy))
        return;
    const auto delay = policy.delay(m_retries);
    ++m_retries;
    std::weak_ptr<ElementBase> weak = weak_from_this();
    QTimer::singleShot(delay, m_container, [weak, generation] {
        auto element = weak.lock();
        // Disposal, a newer build or a pending invalidation each make this retry pointless.
        if (!element || element->m_disposed || element->m_generation != generation || element->m_dirty)
            return;
        // rebuild() reads this flag to keep the retry count and clears it when the build has
        // started.
        element->m_retryBuild = true;
        element->rebuild();
    });
}

void ElementBase::resumeWaiters()
{
    // A resumed coroutine may suspend again and register anew; it then waits for the next wake-up
    // instead of being resumed in this loop.
    auto waiters = std::exchange(m_waiters, {});
    for (auto handle : waiters)
        handle.resume();
}

void ElementBase::dispose()
{
    if (m_disposed)
        return;
    auto keep = shared_from_this();
    // Set before any callback: registrations made by the hooks are refused, and waiters woken by
    // onDispose see the disposal.
    m_disposed = true;
    clearBuildScope();
    m_dependents.clear();
    onDispose();
    m_container = nullptr;
}

}  // namespace velmora
