#pragma once

// The untyped core of the state container: the identity of a provider (its definition plus, for a family,
// its argument), the definition interface, and the element that holds one provider's live state inside a
// container together with its place in the dependency graph.

#include <QString>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include <QHashFunctions>

namespace velmora {

class ProviderContainer;
class ElementBase;
class Ref;

namespace state_detail {

template<typename A>
std::size_t hashArgument(const A &value)
{
    if constexpr (requires { std::hash<A>{}(value); })
        return std::hash<A>{}(value);
    else
        return qHash(value, 0);
}

// A family argument with its type erased. Two arguments of one family always have the same type.
struct ArgumentBox
{
    virtual ~ArgumentBox() = default;
    [[nodiscard]] virtual std::size_t hash() const = 0;
    [[nodiscard]] virtual bool equals(const ArgumentBox &other) const = 0;
};

template<typename A>
struct TypedArgument final : ArgumentBox
{
    explicit TypedArgument(A v)
        : value(std::move(v))
    {
    }
    A value;
    std::size_t hash() const override { return hashArgument(value); }
    bool equals(const ArgumentBox &other) const override
    {
        return value == static_cast<const TypedArgument &>(other).value;
    }
};

}  // namespace state_detail

class DefinitionBase;

// Names one element: a provider, or one member of a family.
struct ProviderId
{
    const DefinitionBase *definition = nullptr;
    std::shared_ptr<const state_detail::ArgumentBox> argument;

    bool operator==(const ProviderId &other) const
    {
        if (definition != other.definition)
            return false;
        if (!argument || !other.argument)
            return !argument && !other.argument;
        return argument->equals(*other.argument);
    }

    template<typename A>
    [[nodiscard]] const A &argumentAs() const
    {
        return static_cast<const state_detail::TypedArgument<A> &>(*argument).value;
    }
};

struct ProviderIdHash
{
    std::size_t operator()(const ProviderId &id) const
    {
        const std::size_t base = std::hash<const void *>{}(id.definition);
        return id.argument ? base ^ (id.argument->hash() * 0x9e3779b97f4a7c15ULL) : base;
    }
};

struct ProviderOptions
{
    bool autoDispose = false;
    const char *name = "";
};

class DefinitionBase
{
public:
    explicit DefinitionBase(ProviderOptions options)
        : m_options(options)
    {
    }
    virtual ~DefinitionBase() = default;
    DefinitionBase(const DefinitionBase &) = delete;
    DefinitionBase &operator=(const DefinitionBase &) = delete;

    [[nodiscard]] const ProviderOptions &options() const { return m_options; }
    // Makes the element for id (id.definition may be the definition this one overrides).
    [[nodiscard]] virtual std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                                                     const ProviderId &id) const = 0;

private:
    ProviderOptions m_options;
};

// A provider replaced inside one container: by a fixed value or by another builder.
struct ProviderOverride
{
    const DefinitionBase *target = nullptr;
    std::shared_ptr<const DefinitionBase> replacement;
};

class ElementBase : public std::enable_shared_from_this<ElementBase>
{
public:
    ElementBase(ProviderContainer &container, ProviderId id, ProviderOptions options);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    [[nodiscard]] const ProviderId &id() const { return m_id; }
    [[nodiscard]] QString name() const { return QString::fromUtf8(m_options.name); }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] std::uint64_t generation() const { return m_generation; }
    [[nodiscard]] ProviderContainer *container() const { return m_container; }

    // Builds when never built or invalidated since; a ProgrammingError once disposed.
    void ensureFresh();
    // Marks this element and everything that watches it, transitively, for a rebuild. Elements that
    // somebody listens to are rebuilt on the next turn of the event loop; the rest on their next read.
    void invalidate();

    // Graph edges made by Ref inside a build of `dependent`.
    void addDependent(ElementBase *dependent, bool futureOnly);
    void removeDependent(ElementBase *dependent);
    [[nodiscard]] bool hasDependents() const { return !m_dependents.empty(); }

    // Outside listeners (container listens, widget watches, listens made inside builds) and coroutines
    // waiting for a value keep an auto-dispose element alive and make the container rebuild it eagerly.
    void retain();
    void release();
    [[nodiscard]] int holdCount() const { return m_holds; }
    [[nodiscard]] bool isInUse() const { return m_holds > 0 || !m_dependents.empty(); }

    void addDisposeHook(std::uint64_t generation, std::function<void()> hook);
    void addBuildSubscription(std::uint64_t generation, std::function<void()> closer);
    void recordDependency(std::uint64_t generation, const std::shared_ptr<ElementBase> &dependency, bool futureOnly);

    void dispose();

protected:
    // Runs one build; the generation is already advanced. Sync elements finish inside, async ones start.
    virtual void runBuild() = 0;
    virtual void onDispose() {}

    // After a state change: everything watching is marked dirty (value watchers always, future watchers
    // only when futureChanged), then a flush is scheduled.
    void publish(bool futureChanged);
    // Called by an element whose build failed; retries a velmora::Exception later with back-off.
    void buildFailed(const std::exception_ptr &error, std::uint64_t generation);
    void buildSucceeded() { m_retries = 0; }
    [[nodiscard]] bool isRetryBuild() const { return m_retryBuild; }

    void resumeWaiters();
    struct CompletionAwaiter
    {
        ElementBase *element;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { element->m_waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    bool m_building = false;  // an asynchronous build is running

private:
    friend class ProviderContainer;
    void rebuild();
    void markDirty();
    void clearBuildScope();

    struct Edge
    {
        ElementBase *element;
        bool futureOnly;
    };

    ProviderContainer *m_container;
    ProviderId m_id;
    ProviderOptions m_options;
    bool m_dirty = true;
    bool m_disposed = false;
    bool m_inSyncBuild = false;
    bool m_retryBuild = false;
    int m_retries = 0;
    int m_holds = 0;
    std::uint64_t m_generation = 0;
    std::vector<Edge> m_dependents;
    std::vector<std::weak_ptr<ElementBase>> m_dependencies;
    std::vector<std::function<void()>> m_disposeHooks;
    std::vector<std::function<void()>> m_buildSubscriptions;
    std::vector<std::coroutine_handle<>> m_waiters;
};

}  // namespace velmora
