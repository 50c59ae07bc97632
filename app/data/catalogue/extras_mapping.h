#pragma once

// Media-server collections and extras as catalogue records. An item without an id (or, for a Plex extra,
// without a media part to play) maps to nothing.
//
// Plex thumbs and extra URLs carry the server token: they go to the image loader and the player only.

#include "data/catalogue/catalogue_records.h"
#include "data/servers/emby_items.h"
#include "data/servers/plex_client.h"

#include <optional>

namespace velmora {

class EmbyJellyfinClient;

namespace extras_mapping {

enum class EmbyExtraKind { trailer, specialFeature };

[[nodiscard]] std::optional<CollectionItem> embyCollection(const EmbyJellyfinClient &client, const EmbyItem &item);
[[nodiscard]] std::optional<CollectionItem> plexCollection(const PlexClient &client, const PlexItem &item);
[[nodiscard]] std::optional<ExtraItem> embyExtra(const EmbyJellyfinClient &client, const EmbyItem &item,
                                                 EmbyExtraKind kind);
[[nodiscard]] std::optional<ExtraItem> plexExtra(const PlexClient &client, const PlexItem &item);

}  // namespace extras_mapping

}  // namespace velmora
