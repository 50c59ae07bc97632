/*
 * Maps catalogue entries to poster tiles: the series variants start from one shared set of inputs
 * and add a lookup year or a rating, while the plain film tile is the rail tile with its progress
 * taken away.
 */
#include "ui/screens/library/series_tiles.h"

#include "data/library/library_engine.h"
#include "ui/screens/library/movie_tiles.h"
#include "ui/screens/library/poster_tile.h"

namespace velmora {

namespace {

PosterTileInputs seriesInputs(const SeriesEntry &entry)
{
    const SeriesItem &series = entry.item;
    PosterTileInputs inputs;
    inputs.id = series.id;
    inputs.title = series.title;
    inputs.subtitle = series.year;
    inputs.posterUrl = series.poster;
    inputs.kind = TmdbKind::tv;
    inputs.count = series.unplayedCount;
    if (entry.provider)
        inputs.source = entry.provider->kind;
    return inputs;
}

}  // namespace

Tile seriesRailTile(const SeriesEntry &entry)
{
    PosterTileInputs inputs = seriesInputs(entry);
    // Added here and not in seriesInputs, so that plainSeriesTile searches without a year.
    inputs.lookupYear = entry.item.year;
    return posterTile(inputs);
}

Tile seriesGridTile(const SeriesEntry &entry)
{
    Tile tile = seriesRailTile(entry);
    tile.rating = decimalNumber(entry.item.rating);
    return tile;
}

Tile plainFilmTile(const MovieEntry &entry)
{
    Tile tile = filmRailTile(entry);
    // Overrides whatever progress filmRailTile set.
    tile.progress = 0.0;
    return tile;
}

Tile plainSeriesTile(const SeriesEntry &entry)
{
    return posterTile(seriesInputs(entry));
}

}  // namespace velmora
