#pragma once

// Every media player of the application is created and disposed here, so that closing a screen or the
// application can stop all of them. A player is taken out of the registry before its release starts, so
// the registry never releases one twice; engine failures are swallowed, the registry never reports one.
// One registry per container (trackedPlayersProvider); a player still registered when the registry goes
// is released in the background by its own destructor.

#include "data/player/tracked_player_profile.h"
#include "platform/media/media_player.h"
#include "platform/state/instantiate.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QFuture>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace velmora {

class TrackedPlayers
{
public:
    // A new registered player; unless the profile is quadView its properties follow shortly after.
    [[nodiscard]] std::shared_ptr<MediaPlayer> create(TrackedPlayerProfile profile);
    [[nodiscard]] static QCoro::Task<> configure(std::shared_ptr<MediaPlayer> player, TrackedPlayerProfile profile);
    // Stops and releases a registered player; any other player (or none) is left alone.
    [[nodiscard]] QCoro::Task<> dispose(std::shared_ptr<MediaPlayer> player);
    // Stops and releases every registered player and waits for the releases dispose had started.
    [[nodiscard]] QCoro::Task<> disposeAll();

    [[nodiscard]] bool isTracked(const std::shared_ptr<MediaPlayer> &player) const;
    [[nodiscard]] qsizetype trackedCount() const { return static_cast<qsizetype>(m_state->players.size()); }
    [[nodiscard]] qsizetype pendingDisposalCount() const
    {
        return static_cast<qsizetype>(m_state->pendingDisposals.size());
    }

private:
    // Shared with the disposals under way, which may outlive the registry.
    struct State
    {
        std::vector<std::shared_ptr<MediaPlayer>> players;
        std::map<std::uint64_t, QFuture<void>> pendingDisposals;
        std::uint64_t lastDisposal = 0;
    };

    static QCoro::Task<> setProperty(std::shared_ptr<MediaPlayer> player, QByteArray name, QString value);
    static QCoro::Task<> disposeUntracked(std::shared_ptr<MediaPlayer> player);
    // disposeUntracked as an operation several callers can wait for.
    static QFuture<void> startDisposal(std::shared_ptr<MediaPlayer> player);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The application's player registry; lives as long as its container.
extern const Provider<std::shared_ptr<TrackedPlayers>> trackedPlayersProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<TrackedPlayers>);

}  // namespace velmora
