#pragma once

// The one model of tile grids and rails (profiles, posters): each tile a title, and a glyph, an image or
// both, with a loading flag for tiles whose content is still coming. Poster tiles add a subtitle, the
// watched part, an unwatched count, the source's kind, a rating and the look-up for a missing poster.
// A TileDelegate paints them.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QUrl>

#include "data/sources/provider_kind.h"
#include "data/tmdb/tmdb_records.h"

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
    QString subtitle = {};
    double progress = 0.0;                      // 0..1; 0 draws no bar
    std::optional<qint64> count = {};           // unwatched episodes; a badge from 1
    std::optional<ProviderKind> source = {};    // the badge of the item's source
    std::optional<double> rating = {};          // a pill above 0
    std::optional<TmdbQuery> lookup = {};       // asked when image is empty

    bool operator==(const Tile &) const = default;
};

class TileListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        GlyphRole,
        ImageRole,
        TintRole,
        LoadingRole,
        SubtitleRole,
        ProgressRole,
        CountRole,
        SourceRole,
        RatingRole,
    };

    explicit TileListModel(QObject *parent = nullptr);

    // Replaces the tiles; unchanged lists cost nothing, so a feed may call it on every change.
    void setItems(QList<Tile> tiles);
    [[nodiscard]] const QList<Tile> &items() const { return m_tiles; }
    // The row of the tile with that id, or -1.
    [[nodiscard]] int rowOf(const QString &id) const;
    [[nodiscard]] const Tile *tileAt(const QModelIndex &index) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Tile> m_tiles;
};

}  // namespace velmora
