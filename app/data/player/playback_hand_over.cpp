/*
 * Holds at most one stream and gives it to the taker with the matching channel id, or else lets it
 * go. Parking, taking and dropping all raise the generation, which is how a timer left from an
 * earlier park knows it is out of date.
 */
#include "data/player/playback_hand_over.h"

#include "data/player/tracked_players.h"

#include <QTimer>

namespace velmora {

PlaybackHandOver::~PlaybackHandOver()
{
    drop();
}

void PlaybackHandOver::park(std::optional<PlayingStream> stream)
{
    drop();
    if (!stream)
        return;
    m_parked = std::move(stream);
    // A first park gives 2, as drop has already counted 1; a second gives 4, so the first timer
    // does nothing.
    const quint64 generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            drop();
    });
}

std::optional<PlayingStream> PlaybackHandOver::take(const QString &channelId)
{
    if (!m_parked || m_parked->channel.id != channelId)
        return std::nullopt;
    ++m_generation;
    return std::exchange(m_parked, std::nullopt);
}

void PlaybackHandOver::drop()
{
    ++m_generation;
    // Emptied before the release, so a nested call finds nothing to let go of twice.
    std::optional<PlayingStream> stream = std::exchange(m_parked, std::nullopt);
    if (!stream)
        return;
    if (stream->lease && stream->lease->broker)
        [[maybe_unused]] auto released = stream->lease->broker->release(stream->lease->lease);
    if (stream->players)
        [[maybe_unused]] auto disposing = stream->players->dispose(std::move(stream->player));
}

const Provider<std::shared_ptr<PlaybackHandOver>> playbackHandOverProvider(
    [](Ref) { return std::make_shared<PlaybackHandOver>(); }, {.name = "playbackHandOverProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, std::shared_ptr<PlaybackHandOver>);

}  // namespace velmora
