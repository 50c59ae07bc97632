#include "ui/screens/library/poster_tile.h"

namespace velmora {

namespace {

QSize pictureOf(int width)
{
    return QSize(width, width * 3 / 2);
}

}  // namespace

PosterTile::PosterTile(int width, PosterSource *posters, QObject *parent)
    : TileDelegate(pictureOf(width), nullptr, parent)
{
    setPosterLook(posters);
}

void PosterTile::setWidth(int width)
{
    setImageSize(pictureOf(width));
}

Tile posterTile(const PosterTileInputs &inputs)
{
    Tile tile;
    tile.id = inputs.id;
    tile.title = inputs.title;
    tile.subtitle = inputs.subtitle.value_or(QString());
    if (inputs.posterUrl && !inputs.posterUrl->isEmpty())
        tile.image = QUrl(*inputs.posterUrl);
    // Kept with a picture too: the placeholder's icon follows its kind, and only a tile without one asks.
    tile.lookup = TmdbQuery{inputs.lookupTitle.value_or(inputs.title), inputs.lookupYear, inputs.kind};
    tile.progress = std::clamp(inputs.progress, 0.0, 1.0);
    tile.count = inputs.count;
    tile.source = inputs.source;
    tile.rating = inputs.rating;
    return tile;
}

}  // namespace velmora
