#pragma once

// Where a playing stream waits while it moves between the full player and the mini player: the surface
// that lets go parks it, the one that takes over picks it up on the same turn. A stream nobody takes by
// the next turn of the event loop is stopped and its lease released, as the surface would have done.
//
//   handOver->park(m_playback.handOff());                    // before the other surface is shown
//   if (auto stream = handOver->take(channel.id)) m_playback.adopt(std::move(*stream));

#include "data/player/playback_session.h"
#include "platform/state/instantiate.h"
#include "platform/state/state.h"

#include <QObject>

#include <optional>

namespace velmora {

class PlaybackHandOver : public QObject
{
    Q_OBJECT
public:
    ~PlaybackHandOver() override;

    // Replaces (and lets go of) a stream parked before; none parks nothing.
    void park(std::optional<PlayingStream> stream);
    // The parked stream when it plays that channel.
    [[nodiscard]] std::optional<PlayingStream> take(const QString &channelId);
    [[nodiscard]] bool holds() const { return m_parked.has_value(); }

private:
    void drop();

    std::optional<PlayingStream> m_parked;
    quint64 m_generation = 0;
};

extern const Provider<std::shared_ptr<PlaybackHandOver>> playbackHandOverProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, std::shared_ptr<PlaybackHandOver>);

}  // namespace velmora
