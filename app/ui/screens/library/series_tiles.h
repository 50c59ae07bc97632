#pragma once

// The poster tiles of series on the library pages, and the plain film and series tiles of the bucket,
// collection and person pages (no progress, no rating pill).

#include "data/catalogue/catalogue_records.h"
#include "ui/models/tile_list_model.h"

namespace velmora {

// Title, year text, poster (looked up by title and year as a tv series when missing), unplayed count, source.
[[nodiscard]] Tile seriesRailTile(const SeriesEntry &entry);
// The rail tile with the rating pill.
[[nodiscard]] Tile seriesGridTile(const SeriesEntry &entry);

// A film's title, year, poster (looked up by title and year) and source.
[[nodiscard]] Tile plainFilmTile(const MovieEntry &entry);
// A series' title, year, poster (looked up by the title alone), unplayed count and source.
[[nodiscard]] Tile plainSeriesTile(const SeriesEntry &entry);

}  // namespace velmora
