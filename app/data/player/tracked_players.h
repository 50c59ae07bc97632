#pragma once

// Every media player of the application is created and disposed here, so that closing a screen or the
// application can stop all of them. A player is taken out of the registry before its release starts, so
// the registry never releases one twice; engine failures are swallowed, the registry never reports one.

#include "data/player/tracked_player_profile.h"
#include "platform/media/media_player.h"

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
    TrackedPlayers() = delete;

    // A new registered player; unless the profile is quadView its properties follow shortly after.
    [[nodiscard]] static std::shared_ptr<MediaPlayer> create(TrackedPlayerProfile profile);
    [[nodiscard]] static QCoro::Task<> configure(std::shared_ptr<MediaPlayer> player, TrackedPlayerProfile profile);
    // Stops and releases a registered player; any other player (or none) is left alone.
    [[nodiscard]] static QCoro::Task<> dispose(std::shared_ptr<MediaPlayer> player);
    // Stops and releases every registered player and waits for the releases dispose had started.
    [[nodiscard]] static QCoro::Task<> disposeAll();

    [[nodiscard]] static bool isTracked(const std::shared_ptr<MediaPlayer> &player);
    [[nodiscard]] static qsizetype trackedCount() { return static_cast<qsizetype>(players().size()); }
    [[nodiscard]] static qsizetype pendingDisposalCount() { return static_cast<qsizetype>(pendingDisposals().size()); }

private:
    static QCoro::Task<> setProperty(std::shared_ptr<MediaPlayer> player, QByteArray name, QString value);
    static QCoro::Task<> disposeUntracked(std::shared_ptr<MediaPlayer> player);
    // disposeUntracked as an operation several callers can wait for.
    static QFuture<void> startDisposal(std::shared_ptr<MediaPlayer> player);

    static std::vector<std::shared_ptr<MediaPlayer>> &players();
    static std::map<std::uint64_t, QFuture<void>> &pendingDisposals();
};

}  // namespace velmora
