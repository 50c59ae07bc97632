#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Who holds a stream, as the lease record names it: the full player's live channel or catch-up
// programme, a film or episode, a multi-view tile, the mini player. Stored by name on the account server.
enum class StreamKind { live, vod, quad, mini };

[[nodiscard]] QString streamKindName(StreamKind kind);

// What a player opens, and whether a lease record on the account server backs it. Only a brokered lease
// is kept alive by heartbeats and needs releasing.
struct StreamLease
{
    std::optional<QString> id;   // the lease record; none when no record was made
    QString url;
    bool brokered = false;
};

}  // namespace velmora
