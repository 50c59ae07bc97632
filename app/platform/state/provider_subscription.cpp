/*
 * Runs a stored closer at most once and hands that duty over when a subscription is moved.
 */
#include "platform/state/provider_subscription.h"

#include <utility>

namespace velmora {

ProviderSubscription::ProviderSubscription(std::weak_ptr<ElementBase> element, std::function<void()> closer)
    : m_element(std::move(element))
    , m_closer(std::move(closer))
{
}

// The source is emptied explicitly: a moved-from std::function may still be callable, and its
// destructor would close again.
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
    // Emptied before the call, so a closer that reaches close() again does nothing.
    if (auto closer = std::exchange(m_closer, {}))
        closer();
}

}  // namespace velmora
