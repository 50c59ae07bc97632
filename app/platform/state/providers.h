#pragma once

// Provider definitions. Each is an `inline const` object at namespace scope; a family is called with its
// argument to name one member. Builders of asynchronous providers are coroutines taking Ref (and the
// family argument) by value: keep coroutine lambdas free of captures, since captures live in the lambda
// object, not in the coroutine frame.

#include "platform/state/elements.h"
#include "platform/state/provider_container.h"

#include <functional>
#include <memory>

namespace velmora {

template<typename E>
struct FamilyMember
{
    using Element = E;
    ProviderId id;
    [[nodiscard]] const ProviderId &providerId() const { return id; }
};

namespace state_detail {

template<typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

template<typename Arg>
ProviderId familyId(const DefinitionBase *family, Arg argument)
{
    return ProviderId{family, std::make_shared<const TypedArgument<Arg>>(std::move(argument))};
}

}  // namespace state_detail

// A computed value: T build(Ref).
template<typename T>
class Provider final : public DefinitionBase
{
public:
    using Element = SyncElement<T>;
    using Build = std::function<T(Ref)>;

    explicit Provider(Build build, ProviderOptions options = {})
        : DefinitionBase(options)
        , m_build(std::move(build))
    {
    }
    [[nodiscard]] ProviderId providerId() const { return ProviderId{this, nullptr}; }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(), m_build);
    }
    [[nodiscard]] ProviderOverride overrideWith(Build build) const
    {
        return {this, std::make_shared<Provider>(std::move(build), options())};
    }
    [[nodiscard]] ProviderOverride overrideWithValue(T value) const
    {
        return overrideWith([value](Ref) { return value; });
    }

private:
    Build m_build;
};

// A family of computed values: T build(Ref, const Arg &).
template<typename Arg, typename T>
class ProviderFamily final : public DefinitionBase
{
public:
    using Element = SyncElement<T>;
    using Build = std::function<T(Ref, const Arg &)>;

    explicit ProviderFamily(Build build, ProviderOptions options = {})
        : DefinitionBase(options)
        , m_build(std::move(build))
    {
    }
    [[nodiscard]] FamilyMember<Element> operator()(Arg argument) const
    {
        return {state_detail::familyId(this, std::move(argument))};
    }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(),
                                         [build = m_build, argument = id.argumentAs<Arg>()](Ref ref) {
                                             return build(std::move(ref), argument);
                                         });
    }
    [[nodiscard]] ProviderOverride overrideWith(Build build) const
    {
        return {this, std::make_shared<ProviderFamily>(std::move(build), options())};
    }

private:
    Build m_build;
};

// A computed asynchronous value: QCoro::Task<T> build(Ref).
template<typename T>
class FutureProvider final : public DefinitionBase
{
public:
    using Element = AsyncElement<T>;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    explicit FutureProvider(Build build, ProviderOptions options = {})
        : DefinitionBase(options)
        , m_build(std::move(build))
    {
    }
    [[nodiscard]] ProviderId providerId() const { return ProviderId{this, nullptr}; }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(), m_build);
    }
    [[nodiscard]] ProviderOverride overrideWith(Build build) const
    {
        return {this, std::make_shared<FutureProvider>(std::move(build), options())};
    }
    [[nodiscard]] ProviderOverride overrideWithValue(T value) const
    {
        return overrideWith([value](Ref) { return state_detail::ready(value); });
    }

private:
    Build m_build;
};

// A family of asynchronous values: QCoro::Task<T> build(Ref, Arg) (the argument by value).
template<typename Arg, typename T>
class FutureProviderFamily final : public DefinitionBase
{
public:
    using Element = AsyncElement<T>;
    using Build = std::function<QCoro::Task<T>(Ref, Arg)>;

    explicit FutureProviderFamily(Build build, ProviderOptions options = {})
        : DefinitionBase(options)
        , m_build(std::move(build))
    {
    }
    [[nodiscard]] FamilyMember<Element> operator()(Arg argument) const
    {
        return {state_detail::familyId(this, std::move(argument))};
    }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(),
                                         [build = m_build, argument = id.argumentAs<Arg>()](Ref ref) {
                                             return build(std::move(ref), argument);
                                         });
    }
    [[nodiscard]] ProviderOverride overrideWith(Build build) const
    {
        return {this, std::make_shared<FutureProviderFamily>(std::move(build), options())};
    }

private:
    Build m_build;
};

// A synchronous notifier N (derived from Notifier<S>, with `S build(Ref)`).
template<typename N>
class NotifierProvider final : public DefinitionBase
{
public:
    using Element = NotifierElement<N>;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierProvider(ProviderOptions options = {}, Factory factory = [] { return std::make_shared<N>(); })
        : DefinitionBase(options)
        , m_factory(std::move(factory))
    {
    }
    [[nodiscard]] ProviderId providerId() const { return ProviderId{this, nullptr}; }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(), m_factory(),
                                         [](N &n, Ref ref) { return n.build(std::move(ref)); });
    }
    // Replaces the notifier by another object of N (a subclass, in tests).
    [[nodiscard]] ProviderOverride overrideWith(Factory factory) const
    {
        return {this, std::make_shared<NotifierProvider>(options(), std::move(factory))};
    }

private:
    Factory m_factory;
};

// A family of synchronous notifiers: N has `S build(Ref, const Arg &)`.
template<typename N, typename Arg>
class NotifierProviderFamily final : public DefinitionBase
{
public:
    using Element = NotifierElement<N>;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit NotifierProviderFamily(ProviderOptions options = {},
                                    Factory factory = [] { return std::make_shared<N>(); })
        : DefinitionBase(options)
        , m_factory(std::move(factory))
    {
    }
    [[nodiscard]] FamilyMember<Element> operator()(Arg argument) const
    {
        return {state_detail::familyId(this, std::move(argument))};
    }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(), m_factory(),
                                         [argument = id.argumentAs<Arg>()](N &n, Ref ref) {
                                             return n.build(std::move(ref), argument);
                                         });
    }
    [[nodiscard]] ProviderOverride overrideWith(Factory factory) const
    {
        return {this, std::make_shared<NotifierProviderFamily>(options(), std::move(factory))};
    }

private:
    Factory m_factory;
};

// An asynchronous notifier N (derived from AsyncNotifier<S>, with `QCoro::Task<S> build(Ref)`).
template<typename N>
class AsyncNotifierProvider final : public DefinitionBase
{
public:
    using Element = AsyncNotifierElement<N>;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit AsyncNotifierProvider(ProviderOptions options = {},
                                   Factory factory = [] { return std::make_shared<N>(); })
        : DefinitionBase(options)
        , m_factory(std::move(factory))
    {
    }
    [[nodiscard]] ProviderId providerId() const { return ProviderId{this, nullptr}; }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(), m_factory(),
                                         [](N &n, Ref ref) { return n.build(std::move(ref)); });
    }
    [[nodiscard]] ProviderOverride overrideWith(Factory factory) const
    {
        return {this, std::make_shared<AsyncNotifierProvider>(options(), std::move(factory))};
    }

private:
    Factory m_factory;
};

// A family of asynchronous notifiers: N has `QCoro::Task<S> build(Ref, Arg)` (the argument by value).
template<typename N, typename Arg>
class AsyncNotifierProviderFamily final : public DefinitionBase
{
public:
    using Element = AsyncNotifierElement<N>;
    using Factory = std::function<std::shared_ptr<N>()>;

    explicit AsyncNotifierProviderFamily(ProviderOptions options = {},
                                         Factory factory = [] { return std::make_shared<N>(); })
        : DefinitionBase(options)
        , m_factory(std::move(factory))
    {
    }
    [[nodiscard]] FamilyMember<Element> operator()(Arg argument) const
    {
        return {state_detail::familyId(this, std::move(argument))};
    }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return std::make_shared<Element>(container, id, options(), m_factory(),
                                         [argument = id.argumentAs<Arg>()](N &n, Ref ref) {
                                             return n.build(std::move(ref), argument);
                                         });
    }
    [[nodiscard]] ProviderOverride overrideWith(Factory factory) const
    {
        return {this, std::make_shared<AsyncNotifierProviderFamily>(options(), std::move(factory))};
    }

private:
    Factory m_factory;
};

}  // namespace velmora
