/*
 * Creates elements on first request and defers two jobs to the event loop: rebuilding dirty
 * elements and disposing unused ones. Each job has a flag that keeps a second call from being
 * queued while one is pending, so many requests cost one pass. m_elements owns the elements; the
 * other lists hold weak pointers, locked before use.
 */
#include "platform/state/provider_container.h"

#include "platform/errors.h"

#include <QMetaObject>

namespace velmora {

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, RetryPolicy retry, QObject *parent)
    : QObject(parent)
    , m_retry(retry)
{
    // If a target is listed twice, the later replacement wins.
    for (auto &o : overrides)
        m_overrides[o.target] = std::move(o.replacement);
}

ProviderContainer::~ProviderContainer()
{
    // Set first, so disposal below can neither create elements nor queue another pass.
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
    // Stored under the requested id, so an overridden provider is still found by its original
    // definition.
    m_elements.emplace(id, created);
    m_order.push_back(created);
    // Nothing uses it yet; the check is queued, which gives the caller time to retain it or depend
    // on it.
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
        // An earlier build in this round may already have refreshed or disposed a later entry.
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
    // Taken out first, so a check requested during disposal goes to a new list instead of changing
    // the one being walked.
    auto candidates = std::exchange(m_disposeCandidates, {});
    for (const auto &weak : candidates) {
        auto element = weak.lock();
        if (!element || element->isDisposed() || element->isInUse())
            continue;
        element->dispose();
        // The id is a reference into the element, which the local pointer keeps alive through the
        // erase.
        m_elements.erase(element->id());
    }
    std::erase_if(m_order, [](const std::weak_ptr<ElementBase> &w) { return w.expired(); });
}

}  // namespace velmora
