#pragma once

// The poster tiles of films and collections on the library pages.

#include "data/catalogue/catalogue_records.h"
#include "ui/models/tile_list_model.h"

namespace velmora {

// Title, year, poster (looked up by title and year when missing), watched part and source.
[[nodiscard]] Tile filmRailTile(const MovieEntry &entry);
// The rail tile with the rating pill.
[[nodiscard]] Tile filmGridTile(const MovieEntry &entry);
// Name, "<n> items" when known, thumbnail (looked up by name) and source.
[[nodiscard]] Tile collectionTile(const CollectionEntry &entry);

}  // namespace velmora
