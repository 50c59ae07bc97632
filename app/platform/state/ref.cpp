/*
 * Binds a build's handle to one generation of its element: outside mounted(), calls go through
 * self(), which throws once a rebuild or disposal has overtaken that build.
 */
#include "platform/state/ref.h"

#include "platform/errors.h"
#include "platform/state/element.h"

namespace velmora {

std::shared_ptr<ElementBase> Ref::self() const
{
    auto element = m_element.lock();
    // A Ref made at generation 3 fails here as soon as the element reaches 4, though the element
    // itself still lives.
    if (!element || element->isDisposed() || element->generation() != m_generation)
        throw ProgrammingError(QStringLiteral("A provider build was used after it was superseded or disposed"));
    return element;
}

void Ref::invalidateSelf() const
{
    self()->invalidate();
}

KeepAliveLink Ref::keepAlive() const
{
    auto me = self();
    // Paired with the release() in the closer below, which captures the element weakly so that it
    // does not own it.
    me->retain();
    auto hold = std::make_shared<ProviderSubscription>(me, [weak = std::weak_ptr<ElementBase>(me)] {
        if (auto element = weak.lock())
            element->release();
    });
    me->addBuildSubscription(m_generation, [hold] { hold->close(); });
    return KeepAliveLink(hold);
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

}  // namespace velmora
