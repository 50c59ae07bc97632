/*
 * Lets an application object keep its state in a container element. NotifierElement owns the
 * notifier and gives it a Ref at each build, while the notifier holds a plain pointer back,
 * through which setState passes new values on. That pointer is cleared when the element is
 * disposed or destroyed, so a notifier held by a pending operation can outlive its element.
 */
#pragma once

// The synchronous notifier: application code derives from Notifier<S>, defines `S build(Ref)` (or
// `S build(Ref, const Arg &)` for a family) and operations that call setState.

#include "platform/errors.h"
#include "platform/state/sync_element.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

template<typename S>
class Notifier : public std::enable_shared_from_this<Notifier<S>>
{
public:
    using State = S;
    virtual ~Notifier() = default;
    // Asynchronous operations hold this across their awaits.
    [[nodiscard]] std::shared_ptr<Notifier> keepAlive() { return this->shared_from_this(); }

    // The current state; a ProgrammingError before the first build.
    [[nodiscard]] S state() const;
    void setState(S next);
    [[nodiscard]] bool mounted() const { return m_element != nullptr; }

protected:
    // The Ref of the latest build.
    [[nodiscard]] const Ref &ref() const { return *m_ref; }

private:
    template<typename>
    friend class NotifierElement;
    SyncElement<S> *m_element = nullptr;
    // Empty until the first build, so ref() must not be called from a constructor.
    std::optional<Ref> m_ref;
    std::optional<S> m_last;
};

template<typename S>
S Notifier<S>::state() const
{
    if (m_element && m_element->currentState())
        return *m_element->currentState();
    // With no element state to read, the last value given to setState answers: after setState(5)
    // on a detached notifier, state() returns 5.
    if (m_last)
        return *m_last;
    throw ProgrammingError(QStringLiteral("The notifier has no state yet"));
}

template<typename S>
void Notifier<S>::setState(S next)
{
    // Copied first, because next is moved into the element below.
    m_last = next;
    if (m_element)
        m_element->setFromNotifier(std::move(next));
}

template<typename N>
class NotifierElement final : public SyncElement<typename N::State>
{
public:
    using S = typename N::State;
    using Invoke = std::function<S(N &, Ref)>;

    NotifierElement(ProviderContainer &container, ProviderId id, ProviderOptions options, std::shared_ptr<N> notifier,
                    Invoke invoke);
    ~NotifierElement() override;
    [[nodiscard]] std::shared_ptr<N> notifierPtr() const { return m_notifier; }

protected:
    void onDispose() override;

private:
    std::shared_ptr<N> m_notifier;
};

template<typename N>
NotifierElement<N>::NotifierElement(ProviderContainer &container, ProviderId id, ProviderOptions options,
                                    std::shared_ptr<N> notifier, Invoke invoke)
    : SyncElement<S>(container, std::move(id), options,
                     [n = notifier.get(), invoke](Ref ref) {
                         // Set before the builder runs, so ref() inside build already gives this
                         // build's Ref. The raw n stays valid because m_notifier in the same
                         // element owns the object.
                         n->m_ref.emplace(ref);
                         return invoke(*n, std::move(ref));
                     })
    , m_notifier(std::move(notifier))
{
    m_notifier->m_element = this;
}

template<typename N>
NotifierElement<N>::~NotifierElement()
{
    // A caller of keepAlive() may hold the notifier longer; a later setState would then follow a
    // dangling pointer.
    if (m_notifier)
        m_notifier->m_element = nullptr;
}

template<typename N>
void NotifierElement<N>::onDispose()
{
    m_notifier->m_element = nullptr;
}

}  // namespace velmora
