#pragma once

// Provider definitions. Declare each `extern const` in the header of what it provides and define it in the
// matching .cpp, so files that only watch it do not compile its build; a family is called with its argument
// to name one member. Builders of asynchronous providers are coroutines taking Ref (and the family argument)
// by value: keep coroutine lambdas free of captures, since captures live in the lambda object, not in the
// coroutine frame.
//
// Every kind is one ProviderDefinition over a recipe (what its element is and how it is made from the
// definition's source: a builder or a notifier factory); FamilyDefinition adapts a recipe to a family.

#include "platform/state/elements.h"
#include "platform/state/provider_container.h"

#include <functional>
#include <memory>
#include <type_traits>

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

// A computed value (E = SyncElement<T>) or an asynchronous one (E = AsyncElement<T>), made from a builder.
template<typename E, typename T, typename Result>
struct BuiltRecipe
{
    using Element = E;
    using Value = T;
    using Source = std::function<Result(Ref)>;
    static constexpr bool kAsync = !std::is_same_v<Result, T>;
    // A coroutine takes the family argument by value: a reference would dangle past its first await.
    template<typename Arg>
    using FamilySource = std::function<Result(Ref, std::conditional_t<kAsync, Arg, const Arg &>)>;
    static constexpr bool kSourceFirst = true;

    static std::shared_ptr<ElementBase> make(ProviderContainer &c, const ProviderId &id, ProviderOptions o,
                                             const Source &build)
    {
        return std::make_shared<E>(c, id, o, build);
    }
    template<typename Arg>
    static std::shared_ptr<ElementBase> make(ProviderContainer &c, const ProviderId &id, ProviderOptions o,
                                             const FamilySource<Arg> &build, const Arg &argument)
    {
        return std::make_shared<E>(c, id, o, [build, argument](Ref ref) { return build(std::move(ref), argument); });
    }
};

// A notifier N inside its element E, made by a factory (a subclass of N, in tests).
struct NoValue
{
};

template<typename E, typename N>
struct NotifierRecipe
{
    using Element = E;
    using Value = NoValue;  // a notifier is overridden by its factory only
    using Source = std::function<std::shared_ptr<N>()>;
    template<typename Arg>
    using FamilySource = Source;
    static constexpr bool kSourceFirst = false;

    static Source defaultSource()
    {
        return [] { return std::make_shared<N>(); };
    }
    static std::shared_ptr<ElementBase> make(ProviderContainer &c, const ProviderId &id, ProviderOptions o,
                                             const Source &factory)
    {
        return std::make_shared<E>(c, id, o, factory(), [](N &n, Ref ref) { return n.build(std::move(ref)); });
    }
    template<typename Arg>
    static std::shared_ptr<ElementBase> make(ProviderContainer &c, const ProviderId &id, ProviderOptions o,
                                             const Source &factory, const Arg &argument)
    {
        return std::make_shared<E>(c, id, o, factory(),
                                   [argument](N &n, Ref ref) { return n.build(std::move(ref), argument); });
    }
};

// The definition's source and options, and the two constructor orders the kinds use: a builder first (its
// options after it), or the options first (a notifier's factory, defaulted, after them).
template<typename Recipe, typename Source>
class RecipeDefinition : public DefinitionBase
{
public:
    explicit RecipeDefinition(Source source, ProviderOptions options = {})
        requires Recipe::kSourceFirst
        : DefinitionBase(options)
        , m_source(std::move(source))
    {
    }
    explicit RecipeDefinition(ProviderOptions options = {}, Source source = Recipe::defaultSource())
        requires(!Recipe::kSourceFirst)
        : DefinitionBase(options)
        , m_source(std::move(source))
    {
    }

protected:
    template<typename Self>
    [[nodiscard]] ProviderOverride replacedBy(const Self *self, Source source) const
    {
        if constexpr (Recipe::kSourceFirst)
            return {self, std::make_shared<const Self>(std::move(source), options())};
        else
            return {self, std::make_shared<const Self>(options(), std::move(source))};
    }

    Source m_source;
};

}  // namespace state_detail

// One provider of the kind Recipe describes.
template<typename Recipe>
class ProviderDefinition final : public state_detail::RecipeDefinition<Recipe, typename Recipe::Source>
{
    using Base = state_detail::RecipeDefinition<Recipe, typename Recipe::Source>;

public:
    using Element = typename Recipe::Element;
    using Source = typename Recipe::Source;
    using Base::Base;

    [[nodiscard]] ProviderId providerId() const { return ProviderId{this, nullptr}; }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return Recipe::make(container, id, this->options(), this->m_source);
    }
    // Replaces the builder (or, for a notifier, the factory) inside one container.
    [[nodiscard]] ProviderOverride overrideWith(Source source) const
    {
        return this->replacedBy(this, std::move(source));
    }
    [[nodiscard]] ProviderOverride overrideWithValue(typename Recipe::Value value) const
        requires Recipe::kSourceFirst
    {
        if constexpr (Recipe::kAsync)
            return overrideWith([value](Ref) { return state_detail::ready(value); });
        else
            return overrideWith([value](Ref) { return value; });
    }
};

// A family of providers of the kind Recipe describes, one per argument.
template<typename Recipe, typename Arg>
class FamilyDefinition final
    : public state_detail::RecipeDefinition<Recipe, typename Recipe::template FamilySource<Arg>>
{
    using Base = state_detail::RecipeDefinition<Recipe, typename Recipe::template FamilySource<Arg>>;

public:
    using Element = typename Recipe::Element;
    using Source = typename Recipe::template FamilySource<Arg>;
    using Base::Base;

    [[nodiscard]] FamilyMember<Element> operator()(Arg argument) const
    {
        return {ProviderId{this, std::make_shared<const state_detail::TypedArgument<Arg>>(std::move(argument))}};
    }
    std::shared_ptr<ElementBase> createElement(ProviderContainer &container, const ProviderId &id) const override
    {
        return Recipe::make(container, id, this->options(), this->m_source, id.template argumentAs<Arg>());
    }
    [[nodiscard]] ProviderOverride overrideWith(Source source) const
    {
        return this->replacedBy(this, std::move(source));
    }
};

// A computed value: T build(Ref).
template<typename T>
using Provider = ProviderDefinition<state_detail::BuiltRecipe<SyncElement<T>, T, T>>;
// A family of computed values: T build(Ref, const Arg &).
template<typename Arg, typename T>
using ProviderFamily = FamilyDefinition<state_detail::BuiltRecipe<SyncElement<T>, T, T>, Arg>;
// A computed asynchronous value: QCoro::Task<T> build(Ref).
template<typename T>
using FutureProvider = ProviderDefinition<state_detail::BuiltRecipe<AsyncElement<T>, T, QCoro::Task<T>>>;
// A family of asynchronous values: QCoro::Task<T> build(Ref, Arg) (the argument by value).
template<typename Arg, typename T>
using FutureProviderFamily = FamilyDefinition<state_detail::BuiltRecipe<AsyncElement<T>, T, QCoro::Task<T>>, Arg>;
// A synchronous notifier N (derived from Notifier<S>, with `S build(Ref)`).
template<typename N>
using NotifierProvider = ProviderDefinition<state_detail::NotifierRecipe<NotifierElement<N>, N>>;
// A family of synchronous notifiers: N has `S build(Ref, const Arg &)`.
template<typename N, typename Arg>
using NotifierProviderFamily = FamilyDefinition<state_detail::NotifierRecipe<NotifierElement<N>, N>, Arg>;
// An asynchronous notifier N (derived from AsyncNotifier<S>, with `QCoro::Task<S> build(Ref)`).
template<typename N>
using AsyncNotifierProvider = ProviderDefinition<state_detail::NotifierRecipe<AsyncNotifierElement<N>, N>>;
// A family of asynchronous notifiers: N has `QCoro::Task<S> build(Ref, Arg)` (the argument by value).
template<typename N, typename Arg>
using AsyncNotifierProviderFamily = FamilyDefinition<state_detail::NotifierRecipe<AsyncNotifierElement<N>, N>, Arg>;

}  // namespace velmora
