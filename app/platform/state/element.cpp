#include "platform/state/element.h"

#include "platform/state/async_value.h"
#include "platform/state/provider_container.h"
#include "platform/state/ref.h"

#include <QTimer>

#include <algorithm>

namespace velmora {

QString failureMessage(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.message();
    } catch (const ProgrammingError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

bool isRetryableFailure(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const Exception &) {
        return true;
    } catch (...) {
        return false;
    }
}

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
    auto keep = shared_from_this();
    m_dirty = false;
    clearBuildScope();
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
    if (m_dirty || m_disposed)
        return;
    m_dirty = true;
    const auto dependents = m_dependents;
    for (const Edge &edge : dependents)
        edge.element->markDirty();
    if (m_container)
        m_container->scheduleFlush();
}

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
    std::erase_if(m_dependents, [dependent](const Edge &e) { return e.element == dependent; });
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
    if (generation == m_generation && !m_disposed)
        m_buildSubscriptions.push_back(std::move(closer));
    else
        closer();
}

void ElementBase::recordDependency(std::uint64_t generation, const std::shared_ptr<ElementBase> &dependency,
                                   bool futureOnly)
{
    if (generation != m_generation || m_disposed)
        return;
    m_dependencies.push_back(dependency);
    dependency->addDependent(this, futureOnly);
}

void ElementBase::clearBuildScope()
{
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
    if (!m_container || m_disposed || !isRetryableFailure(error))
        return;
    const RetryPolicy &policy = m_container->retryPolicy();
    if (m_retries >= policy.maxRetries)
        return;
    const auto delay = policy.delay(m_retries);
    ++m_retries;
    std::weak_ptr<ElementBase> weak = weak_from_this();
    QTimer::singleShot(delay, m_container, [weak, generation] {
        auto element = weak.lock();
        if (!element || element->m_disposed || element->m_generation != generation || element->m_dirty)
            return;
        element->m_retryBuild = true;
        element->rebuild();
    });
}

void ElementBase::resumeWaiters()
{
    auto waiters = std::exchange(m_waiters, {});
    for (auto handle : waiters)
        handle.resume();
}

void ElementBase::dispose()
{
    if (m_disposed)
        return;
    auto keep = shared_from_this();
    m_disposed = true;
    clearBuildScope();
    m_dependents.clear();
    onDispose();
    m_container = nullptr;
}

ProviderSubscription::ProviderSubscription(std::weak_ptr<ElementBase> element, std::function<void()> closer)
    : m_element(std::move(element))
    , m_closer(std::move(closer))
{
}

ProviderSubscription::ProviderSubscription(ProviderSubscription &&other) noexcept
    : m_element(std::move(other.m_element))
    , m_closer(std::exchange(other.m_closer, {}))
{
}

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept
{
    if (this != &other) {
        close();
        m_element = std::move(other.m_element);
        m_closer = std::exchange(other.m_closer, {});
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (auto closer = std::exchange(m_closer, {}))
        closer();
}

std::shared_ptr<ElementBase> Ref::self() const
{
    auto element = m_element.lock();
    if (!element || element->isDisposed() || element->generation() != m_generation)
        throw ProgrammingError(QStringLiteral("A provider build was used after it was superseded or disposed"));
    return element;
}

void Ref::invalidateSelf() const
{
    self()->invalidate();
}

void Ref::onDispose(std::function<void()> hook) const
{
    self()->addDisposeHook(m_generation, std::move(hook));
}

bool Ref::mounted() const
{
    auto element = m_element.lock();
    return element && !element->isDisposed() && element->generation() == m_generation;
}

ProviderContainer &Ref::container() const
{
    checkMounted();
    return *m_container;
}

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, RetryPolicy retry, QObject *parent)
    : QObject(parent)
    , m_retry(retry)
{
    for (auto &o : overrides)
        m_overrides[o.target] = std::move(o.replacement);
}

ProviderContainer::~ProviderContainer()
{
    m_destroying = true;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        if (auto element = it->lock())
            element->dispose();
    m_elements.clear();
}

std::shared_ptr<ElementBase> ProviderContainer::element(const ProviderId &id)
{
    if (m_destroying)
        throw ProgrammingError(QStringLiteral("The provider container is being destroyed"));
    if (auto it = m_elements.find(id); it != m_elements.end())
        return it->second;
    const DefinitionBase *definition = id.definition;
    if (auto o = m_overrides.find(definition); o != m_overrides.end())
        definition = o->second.get();
    auto created = definition->createElement(*this, id);
    m_elements.emplace(id, created);
    m_order.push_back(created);
    if (created->m_options.autoDispose)
        scheduleDisposeCheck(created.get());
    return created;
}

std::shared_ptr<ElementBase> ProviderContainer::existingElement(const ProviderId &id) const
{
    auto it = m_elements.find(id);
    return it == m_elements.end() ? nullptr : it->second;
}

void ProviderContainer::scheduleFlush()
{
    if (m_flushScheduled || m_destroying)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &ProviderContainer::flush, Qt::QueuedConnection);
}

void ProviderContainer::flush()
{
    m_flushScheduled = false;
    // Rebuild what somebody listens to; the rest waits for its next read. Builds may dirty more elements,
    // so go round until nothing listened-to is dirty (bounded, in case two providers keep invalidating
    // each other).
    for (int round = 0; round < 64; ++round) {
        std::vector<std::shared_ptr<ElementBase>> due;
        for (const auto &weak : m_order)
            if (auto e = weak.lock(); e && !e->isDisposed() && e->isDirty() && e->holdCount() > 0)
                due.push_back(std::move(e));
        if (due.empty())
            return;
        for (const auto &e : due)
            if (!e->isDisposed() && e->isDirty())
                e->ensureFresh();
    }
}

void ProviderContainer::scheduleDisposeCheck(ElementBase *element)
{
    if (m_destroying || !element->m_options.autoDispose)
        return;
    m_disposeCandidates.push_back(element->weak_from_this());
    if (m_disposeScheduled)
        return;
    m_disposeScheduled = true;
    QMetaObject::invokeMethod(this, &ProviderContainer::disposeUnused, Qt::QueuedConnection);
}

void ProviderContainer::disposeUnused()
{
    m_disposeScheduled = false;
    auto candidates = std::exchange(m_disposeCandidates, {});
    for (const auto &weak : candidates) {
        auto element = weak.lock();
        if (!element || element->isDisposed() || element->isInUse())
            continue;
        element->dispose();
        m_elements.erase(element->id());
    }
    std::erase_if(m_order, [](const std::weak_ptr<ElementBase> &w) { return w.expired(); });
}

}  // namespace velmora
