/*
 * Holds a flat list of tiles and hands each out by role to a view, or whole through tileAt.
 */
#include "ui/models/tile_list_model.h"

namespace velmora {

TileListModel::TileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TileListModel::setItems(QList<Tile> tiles)
{
    // A reset makes views drop their current tile and persistent indexes, so an equal list must
    // not cause one.
    if (tiles == m_tiles)
        return;
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

int TileListModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_tiles.size(); ++row)
        if (m_tiles[row].id == id)
            return row;
    return -1;
}

// Null for an index of another model, such as a proxy's. The pointer is good only until setItems
// next replaces the list.
const Tile *TileListModel::tileAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_tiles.size())
        return nullptr;
    return &m_tiles[index.row()];
}

int TileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant TileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const Tile &tile = m_tiles[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return tile.title;
    case IdRole: return tile.id;
    case GlyphRole: return tile.glyph;
    case ImageRole: return tile.image;
    case TintRole: return tile.tint ? QVariant(*tile.tint) : QVariant();
    case LoadingRole: return tile.loading;
    case SubtitleRole: return tile.subtitle;
    case ProgressRole: return tile.progress;
    // An unset optional becomes an invalid QVariant, so a reader can tell a missing count from a
    // count of 0.
    case CountRole: return tile.count ? QVariant(*tile.count) : QVariant();
    case SourceRole: return tile.source ? QVariant(int(*tile.source)) : QVariant();
    case RatingRole: return tile.rating ? QVariant(*tile.rating) : QVariant();
    default: return {};
    }
}

}  // namespace velmora
