#pragma once

// The media-engine settings of each kind of playback.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

namespace velmora {

enum class TrackedPlayerProfile {
    standard,  // films, episodes and other on-demand playback
    liveTv,    // live channels and catch-up, in the full player and the mini player
    quadView,  // multi-view tiles
};

// Applied to the demuxer's forward and backward limits when the player is created.
[[nodiscard]] qint64 demuxerBufferBytes(TrackedPlayerProfile profile);

// How long a stream that plays may deliver nothing before it counts as stopped.
[[nodiscard]] std::chrono::milliseconds stallTimeout(TrackedPlayerProfile profile);
// How long a stream may take to show its first picture before it counts as not answering.
[[nodiscard]] std::chrono::milliseconds openTimeout(TrackedPlayerProfile profile);
// The properties `configure` sets, in order.
[[nodiscard]] QList<QPair<QByteArray, QString>> profileProperties(TrackedPlayerProfile profile);

}  // namespace velmora
