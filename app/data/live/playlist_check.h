#pragma once

// The check of a playlist address before its source is saved: it answers with a playlist that has an
// entry. Only the start is read, so a playlist of any size costs a few kilobytes and a moment; the channel
// loader fetches the whole list later.

#include "platform/net/cancel_token.h"

#include <QCoroTask>
#include <QString>

namespace velmora {

// True when the playlist at url begins an entry within its first kPlaylistStartBytes. Fails as the
// playlist's own fetch would (a web page, a refused status, a time-out), within the account calls' deadline;
// cancel stops it with HttpFailure::Cancelled and closes its connection.
[[nodiscard]] QCoro::Task<bool> playlistHasEntries(QString url, CancelToken cancel = {});

// Where a playlist's first entry must have come: past it, the address is not a playlist's.
inline constexpr qint64 kPlaylistStartBytes = 1'048'576;

}  // namespace velmora
