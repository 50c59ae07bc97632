#pragma once

// How the track overrides list names an item id, and what its rows say.

#include "data/player/channel_track_overrides_notifier.h"

#include <QString>

namespace velmora {

struct PrettyId
{
    QString label;
    QString kind;  // "live", "vod" or "episode"

    bool operator==(const PrettyId &) const = default;
};

[[nodiscard]] PrettyId prettyId(const QString &id);
// "Audio · eng   Subs · off"; each part only when its language is not empty.
[[nodiscard]] QString overrideSubtitle(const ChannelTrackOverride &override);
// The entries sorted by id in code-unit order.
[[nodiscard]] ChannelTrackOverrides sortedOverrides(ChannelTrackOverrides overrides);

}  // namespace velmora
