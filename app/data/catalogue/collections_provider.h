#pragma once

// The media servers' collections, and the films of one collection. Both stay cached while the container
// lives and are computed again when the source list changes.

#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_records.h"
#include "platform/state/state.h"

#include <QList>

namespace velmora {

// Every collection of every Emby, Jellyfin and Plex source, by name (by code unit, so "Zoo" comes before
// "apple"). A Plex server whose section list fails fails the whole list.
extern const FutureProvider<QList<CollectionEntry>> allCollectionsProvider;
// The collection's films in the server's order; fails with "Provider not found" for a source that is gone.
extern const FutureProviderFamily<CollectionItemsKey, QList<MovieEntry>> collectionItemsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<CollectionEntry>);
VELMORA_DECLARE_ELEMENTS(FUTURE, QList<MovieEntry>);

}  // namespace velmora
