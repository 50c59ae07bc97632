#pragma once

// The continue-watching row: what the media servers keep as resumable (Emby/Jellyfin resume items, the Plex
// on-deck list) and the local resume positions of library films and episodes no server lists, one episode
// per series, the last played first, without the rows the profile hid.

#include "data/catalogue/catalogue_records.h"
#include "platform/state/state.h"

#include <QList>

namespace velmora {

using ContinueItems = QList<ContinueItem>;

// A server that fails adds no rows; unreadable resume positions leave the server rows only.
extern const FutureProvider<ContinueItems> continueWatchingProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ContinueItems);

}  // namespace velmora
