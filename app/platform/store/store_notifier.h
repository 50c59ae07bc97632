#pragma once

// The base of a store: an asynchronous notifier whose changes are read-modify-writes of its value, run one
// at a time so two changes started together never lose one another's. Every change takes one form
// (mutate): wait for the store's turn, take the current value, change it, write it locally, publish it,
// then push it to the account server, best effort. A change completes only once the preference store
// has it on disk, its queued push included: one sync for all the change wrote.

#include "platform/errors.h"
#include "platform/state/state.h"
#include "platform/store/best_effort.h"
#include "platform/store/pref_store.h"

#include <functional>
#include <optional>

namespace velmora {

template<typename S>
class StoreNotifier : public AsyncNotifier<S>
{
public:
    // Completes once every change asked for before it has been written, or has failed.
    [[nodiscard]] QCoro::Task<> changesWritten()
    {
        auto self = this->keepAlive();
        [[maybe_unused]] auto turn = co_await m_mutations.acquire();
    }

protected:
    // The next value from the current one; none changes nothing (nothing is written, published or pushed).
    using Change = std::function<std::optional<S>(S current)>;
    // The account server's side of a published value; none when the change does not travel.
    using Push = std::function<std::optional<QCoro::Task<>>(const S &next)>;

    // What a change starts from: the built value (a failed build fails the change), or an empty value for
    // a change that replaces the value whole and may save over a failed build.
    enum class From { Built, Nothing };

    // Writes a value locally; when it throws, nothing is published or pushed.
    [[nodiscard]] virtual QCoro::Task<> persist(S value) = 0;
    // Where persist writes; none before the store is built.
    [[nodiscard]] virtual PrefStore *storage() const = 0;

    // The published value, or none when the change changed nothing.
    [[nodiscard]] QCoro::Task<std::optional<S>> mutate(Change change, Push push = {}, From from = From::Built)
    {
        auto self = this->keepAlive();
        auto turn = co_await m_mutations.acquire();
        std::optional<S> next;
        if (from == From::Built) {
            S current = co_await this->future();
            next = change(std::move(current));
        } else {
            co_await settled();
            next = change(S{});
        }
        if (!next)
            co_return std::nullopt;
        co_await persist(*next);
        this->setData(*next);
        if (push) {
            std::optional<QCoro::Task<>> pushing = push(*next);
            if (pushing)
                co_await bestEffort(std::move(*pushing));
        }
        if (PrefStore *prefs = storage())
            prefs->sync();
        co_return next;
    }

private:
    // Waits for the build to end, whether or not it failed.
    QCoro::Task<> settled()
    {
        try {
            co_await this->future();
        } catch (...) {
            // Saving over a corrupt stored value is how the user clears it.
        }
    }

    MutationQueue m_mutations;
};

}  // namespace velmora
