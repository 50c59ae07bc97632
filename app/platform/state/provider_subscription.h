#pragma once

#include <functional>
#include <memory>

namespace velmora {

class ElementBase;

// An outside subscription to one element; closing it (or destroying it) stops the calls.
class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<ElementBase> element, std::function<void()> closer);
    ~ProviderSubscription() { close(); }
    ProviderSubscription(ProviderSubscription &&other) noexcept;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;

    void close();
    [[nodiscard]] bool isActive() const { return static_cast<bool>(m_closer); }

private:
    std::weak_ptr<ElementBase> m_element;
    std::function<void()> m_closer;
};

}  // namespace velmora
