#include "data/player/tracked_players.h"

#include "platform/state/run_detached.h"

#include <QCoroFuture>
#include <QPromise>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

QCoro::Task<> runToPromise(QCoro::Task<> work, std::shared_ptr<QPromise<void>> promise)
{
    co_await std::move(work);
    promise->finish();
}

}  // namespace

bool TrackedPlayers::isTracked(const std::shared_ptr<MediaPlayer> &player) const
{
    const auto &registered = m_state->players;
    return player && std::find(registered.begin(), registered.end(), player) != registered.end();
}

std::shared_ptr<MediaPlayer> TrackedPlayers::create(TrackedPlayerProfile profile)
{
    MediaPlayerOptions options;
    options.demuxerBufferBytes = demuxerBufferBytes(profile);
    auto player = std::make_shared<MediaPlayer>(std::move(options));
    m_state->players.push_back(player);
    // Multi-view tiles configure their player themselves, once their stream lease is granted.
    if (profile != TrackedPlayerProfile::quadView)
        runDetached(configure(player, profile), [](const QString &why) {
            qWarning("media engine: configuring a player failed: %s", qPrintable(why));
        });
    return player;
}

QCoro::Task<> TrackedPlayers::configure(std::shared_ptr<MediaPlayer> player, TrackedPlayerProfile profile)
{
    // All requests go out at once: the engine applies them in order, and before any later open, so one
    // wait for the replies does instead of a turn of the event loop per property.
    std::vector<QCoro::Task<>> replies;
    for (const auto &[name, value] : profileProperties(profile))
        replies.push_back(setProperty(player, name, value));
    for (QCoro::Task<> &reply : replies)
        co_await std::move(reply);
}

QCoro::Task<> TrackedPlayers::setProperty(std::shared_ptr<MediaPlayer> player, QByteArray name, QString value)
{
    try {
        co_await player->setProperty(std::move(name), std::move(value));
    } catch (...) {
        // A refused or late-failing property never stops playback.
    }
}

QCoro::Task<> TrackedPlayers::disposeUntracked(std::shared_ptr<MediaPlayer> player)
{
    try {
        co_await player->stop();
    } catch (...) {
    }
    try {
        co_await player->release();
    } catch (...) {
    }
}

QFuture<void> TrackedPlayers::startDisposal(std::shared_ptr<MediaPlayer> player)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    (void)runToPromise(disposeUntracked(std::move(player)), std::move(promise));
    return done;
}

// Both use only the shared state after their first co_await: the registry may be gone by then.
QCoro::Task<> TrackedPlayers::dispose(std::shared_ptr<MediaPlayer> player)
{
    const std::shared_ptr<State> state = m_state;
    auto &registered = state->players;
    const auto it = std::find(registered.begin(), registered.end(), player);
    if (!player || it == registered.end())
        co_return;
    registered.erase(it);
    const std::uint64_t key = ++state->lastDisposal;
    QFuture<void> done = startDisposal(std::move(player));
    state->pendingDisposals.emplace(key, done);
    co_await done;
    state->pendingDisposals.erase(key);
}

QCoro::Task<> TrackedPlayers::disposeAll()
{
    const std::shared_ptr<State> state = m_state;
    const auto taken = std::exchange(state->players, {});
    std::vector<QFuture<void>> operations;
    for (const auto &[key, done] : state->pendingDisposals)
        operations.push_back(done);
    for (const auto &player : taken)
        operations.push_back(startDisposal(player));
    for (QFuture<void> &done : operations)
        co_await done;
}

const Provider<std::shared_ptr<TrackedPlayers>> trackedPlayersProvider(
    [](Ref) { return std::make_shared<TrackedPlayers>(); }, {.name = "trackedPlayersProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<TrackedPlayers>);

}  // namespace velmora
