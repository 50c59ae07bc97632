#pragma once

#include "platform/errors.h"
#include "platform/state/ref.h"
#include "platform/state/typed_element.h"

#include <functional>
#include <utility>

namespace velmora {

// A computed value: the build runs inside the read that needs it; a failure is kept, rethrown on read and
// passed to the listeners' error callbacks.
template<typename T>
class SyncElement : public TypedElement<T>
{
public:
    using Build = std::function<T(Ref)>;

    SyncElement(ProviderContainer &container, ProviderId id, ProviderOptions options, Build build);

    // The value; rethrows the build's failure.
    T readState();
    [[nodiscard]] std::exception_ptr error() const { return this->m_failure; }
    void setFromNotifier(T next);

protected:
    void runBuild() override;

private:
    void clearFailure();

    Build m_build;
};

template<typename T>
SyncElement<T>::SyncElement(ProviderContainer &container, ProviderId id, ProviderOptions options, Build build)
    : TypedElement<T>(container, std::move(id), options)
    , m_build(std::move(build))
{
}

template<typename T>
T SyncElement<T>::readState()
{
    this->ensureFresh();
    if (this->m_failure)
        std::rethrow_exception(this->m_failure);
    if (!this->m_state)
        throw ProgrammingError(QStringLiteral("Provider \"%1\" was read during its own build").arg(this->name()));
    return *this->m_state;
}

template<typename T>
void SyncElement<T>::setFromNotifier(T next)
{
    clearFailure();
    this->publishState(std::move(next), true);
}

template<typename T>
void SyncElement<T>::clearFailure()
{
    // After a failure, listeners hear of the next value even when it equals the one before the failure.
    if (std::exchange(this->m_failure, nullptr))
        this->m_state.reset();
}

template<typename T>
void SyncElement<T>::runBuild()
{
    const auto generation = this->generation();
    std::exception_ptr error;
    try {
        T value = m_build(Ref(this->weak_from_this(), generation, this->container()));
        if (this->generation() != generation || this->isDisposed())
            return;
        clearFailure();
        this->buildSucceeded();
        this->publishState(std::move(value), true);
        return;
    } catch (...) {
        error = std::current_exception();
    }
    if (this->generation() != generation || this->isDisposed())
        return;
    this->publishFailure(error);
    this->buildFailed(error, generation);
}

}  // namespace velmora
