#pragma once

// The poster card of the library's grids and rails: a look of the one tile delegate over the one tile
// model, with its picture from a TmdbPoster. posterTile() fills a Tile with the card's inputs.

#include "data/sources/provider_kind.h"
#include "data/tmdb/tmdb_records.h"
#include "ui/models/tile_delegate.h"
#include "ui/models/tile_list_model.h"

#include <optional>

namespace velmora {

class PosterSource;

class PosterTile : public TileDelegate
{
    Q_OBJECT
public:
    // width is the card's; the picture is 2:3 under it.
    PosterTile(int width, PosterSource *posters, QObject *parent = nullptr);
    void setWidth(int width);
};

struct PosterTileInputs
{
    QString id = {};
    QString title = {};
    std::optional<QString> subtitle = {};
    std::optional<QString> posterUrl = {};  // empty or absent: looked up
    std::optional<QString> lookupTitle = {};
    std::optional<QString> lookupYear = {};
    TmdbKind kind = TmdbKind::movie;
    double progress = 0.0;
    std::optional<qint64> count = {};
    std::optional<ProviderKind> source = {};
    std::optional<double> rating = {};
};

[[nodiscard]] Tile posterTile(const PosterTileInputs &inputs);

}  // namespace velmora
