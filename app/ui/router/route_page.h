#pragma once

// What a routed page may tell the router and be told by it. A page opts in by also deriving from
// RoutePage; pages that do not behave as if every default applied.

namespace velmora {

class RoutePage
{
public:
    virtual ~RoutePage() = default;

    // The back guard: false refuses a guarded pop (Escape, a remote's Back), and the router then calls
    // backRefused() so the page can undo its own state first (hide panels, leave a search field).
    [[nodiscard]] virtual bool allowsPop() const { return true; }
    virtual void backRefused() {}

    // A page pushed above covers this one; popping it uncovers this one again. A covered page stays alive.
    virtual void setCovered(bool covered) { (void)covered; }

    // Called once, before the page leaves the stack (pop, replace, go) and before a replacing page is built.
    // Only its synchronous part runs before the next page: asynchronous clean-up must not hold what the next
    // page needs (a stream lease is released here, not after an await). The page is deleted on a later
    // turn: dispose cuts every connection through which what it let go of (an engine) could still call it.
    virtual void dispose() {}
};

}  // namespace velmora
