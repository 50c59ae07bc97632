#pragma once

// Runs a store's read-modify-write operations one at a time, in the order they were started, so two
// operations started together never lose one another's change.
//
//   QCoro::Task<> FavoritesNotifier::toggle(QString id)
//   {
//       auto self = keepAlive();
//       auto turn = co_await m_mutations.acquire();
//       ... read the current list, change it, save, publish ...
//   }                                                  // the next operation starts when `turn` ends

#include <QTimer>

#include <coroutine>
#include <deque>
#include <memory>

namespace velmora {

class MutationQueue
{
    struct State
    {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    class Turn
    {
    public:
        Turn() = default;
        explicit Turn(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        Turn(Turn &&other) noexcept = default;
        Turn &operator=(Turn &&other) noexcept
        {
            if (this != &other) {
                end();
                m_state = std::move(other.m_state);
            }
            return *this;
        }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { end(); }

        void end()
        {
            auto state = std::exchange(m_state, nullptr);
            if (!state)
                return;
            if (state->waiting.empty()) {
                state->busy = false;
                return;
            }
            // The next operation starts on the next turn of the event loop, not inside this one's exit.
            auto next = state->waiting.front();
            state->waiting.pop_front();
            QTimer::singleShot(0, [next] { next.resume(); });
        }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept
        {
            if (state->busy)
                return false;
            state->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        Turn await_resume() { return Turn(state); }
    };

    // Waits until every operation acquired before has ended; the turn lasts while the result lives.
    [[nodiscard]] Awaiter acquire() { return Awaiter{m_state}; }
    [[nodiscard]] bool isBusy() const { return m_state->busy; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace velmora
