#pragma once

#include "data/channel.h"
#include "data/live/m3u_channel.h"

#include <QList>
#include <QString>

namespace velmora {

// The channels of an M3U source: the entry at position i becomes "<provider id>:<i>", without catch-up.
// The entries' texts move into the channels, so the two lists are not held whole at once.
[[nodiscard]] QList<Channel> channelsFromPlaylist(QList<M3uChannel> entries, const QString &providerId);

}  // namespace velmora
