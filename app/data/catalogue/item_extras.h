#pragma once

// A film's trailers and extras, and the films or series a media server finds similar to an item. Each is
// asked when a page watches it and dropped when none does; Xtream and M3U sources have none.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_records.h"
#include "platform/state/state.h"

#include <QList>

namespace velmora {

// Emby and Jellyfin: the local trailers, then the special features; Plex: the item's extras.
extern const FutureProviderFamily<ItemRefKey, QList<ExtraItem>> extrasProvider;
extern const FutureProviderFamily<ItemRefKey, QList<VodItem>> similarMoviesProvider;
extern const FutureProviderFamily<ItemRefKey, QList<SeriesItem>> similarSeriesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<ExtraItem>);

}  // namespace velmora
