#pragma once

// Paints one tile of a grid: the image, the glyph or a placeholder, a loading shade while its content is
// coming, the title under it, and the focus ring (animated by TileGridView). Tiles are never widgets.

#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;
class PosterSource;
struct Tile;

class TileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // imageSize is the picture's part of the tile (2:3 for posters, square for profiles); the title
    // goes below it. images may be null (placeholders only) and must outlive the delegate.
    explicit TileDelegate(QSize imageSize, ImageSource *images = nullptr, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    [[nodiscard]] QSize imageSize() const { return m_imageSize; }
    // Grids whose columns follow the width change the picture's size as they resize.
    void setImageSize(QSize size) { m_imageSize = size; }

    // The poster card of the library pages: the picture from posters (which must outlive the delegate), a
    // shade, the source badge, the unwatched count, the rating pill, the watched bar, and a subtitle under
    // the title. The card grows while the pointer is over it.
    void setPosterLook(PosterSource *posters);
    [[nodiscard]] bool isPosterLook() const { return m_posterLook; }
    // Room kept inside the tile beside and above the poster card, where its focus glow reaches (a grid's
    // cells clip what a tile paints outside them).
    void setPosterRoom(int room) { m_posterRoom = room; }

private:
    void paintPoster(QPainter *painter, const QStyleOptionViewItem &option, const Tile &tile) const;
    [[nodiscard]] int posterTextHeight(const QFont &base) const;

    QSize m_imageSize;
    ImageSource *m_images;
    PosterSource *m_posters = nullptr;
    bool m_posterLook = false;
    int m_posterRoom = 0;
};

}  // namespace velmora
