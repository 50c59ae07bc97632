#pragma once

// The one model of tile grids (profiles, posters): each tile a title, and a glyph, an image or both, with a
// loading flag for tiles whose content is still coming. A TileDelegate paints them.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QUrl>

#include <optional>

namespace velmora {

struct Tile
{
    QString id = {};
    QString title = {};
    QString glyph = {};               // drawn large in the middle when there is no image (a profile's emoji)
    QUrl image = {};                  // a poster or an avatar
    std::optional<QColor> tint = {};  // the tile's own colour (a profile's), else the theme's surface
    bool loading = false;

    bool operator==(const Tile &) const = default;
};

class TileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, GlyphRole, ImageRole, TintRole, LoadingRole };

    explicit TileListModel(QObject *parent = nullptr);

    // Replaces the tiles; unchanged lists cost nothing, so a feed may call it on every change.
    void setItems(QList<Tile> tiles);
    [[nodiscard]] const QList<Tile> &items() const { return m_tiles; }
    // The row of the tile with that id, or -1.
    [[nodiscard]] int rowOf(const QString &id) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Tile> m_tiles;
};

}  // namespace velmora
