#pragma once

// The channel list of one source, loaded once per source record: a new record for the same source (after
// an edit or a rebuild of the list) is a new key and loads again.

#include "data/line_up.h"
#include "data/sources/iptv_provider.h"
#include "platform/state/state.h"

#include <QCoroTask>
#include <QList>

namespace velmora {

// Xtream: categories, then live streams. M3U: the playlist, one channel per entry. Other kinds: none.
// A missing server, user name, password or playlist URL, or a reply of the wrong shape, throws
// ProgrammingError; network failures and malformed JSON throw Exception (only time-outs, failed connections
// and 5xx replies are tried again), and so does a line-up of more than kMaxLineupEntries entries
// (TooManyEntries, naming the source). No message carries a credential.
[[nodiscard]] QCoro::Task<LineUp> loadChannels(IptvProviderPtr source);

extern const FutureProviderFamily<IptvProviderPtr, LineUp> channelsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, LineUp);

}  // namespace velmora
