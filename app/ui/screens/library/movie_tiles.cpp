/*
 * Turns films and collections into tiles by filling a PosterTileInputs and handing it to
 * posterTile. The grid tile starts from the rail tile and adds the rating, so a change to the rail
 * tile shows in both. An entry without a provider leaves the source unset.
 */
#include "ui/screens/library/movie_tiles.h"

#include "data/library/library_engine.h"
#include "ui/screens/library/poster_tile.h"

namespace velmora {

Tile filmRailTile(const MovieEntry &entry)
{
    const VodItem &film = entry.item;
    PosterTileInputs inputs;
    inputs.id = film.id;
    inputs.title = film.title;
    inputs.subtitle = film.year;
    inputs.posterUrl = film.poster;
    inputs.lookupYear = film.year;
    inputs.kind = TmdbKind::movie;
    inputs.progress = frac(film.viewOffsetMs, film.durationMs);
    if (entry.provider)
        inputs.source = entry.provider->kind;
    return posterTile(inputs);
}

Tile filmGridTile(const MovieEntry &entry)
{
    Tile tile = filmRailTile(entry);
    tile.rating = decimalNumber(entry.item.rating);
    return tile;
}

Tile collectionTile(const CollectionEntry &entry)
{
    PosterTileInputs inputs;
    inputs.id = entry.item.id;
    inputs.title = entry.item.name;
    // A known count of 0 still reads "0 items"; only an unknown count leaves the subtitle empty.
    if (entry.item.childCount)
        inputs.subtitle = QString::number(*entry.item.childCount) + QStringLiteral(" items");
    inputs.posterUrl = entry.item.thumb;
    inputs.kind = TmdbKind::movie;
    if (entry.provider)
        inputs.source = entry.provider->kind;
    return posterTile(inputs);
}

}  // namespace velmora
