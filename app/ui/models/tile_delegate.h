#pragma once

// Paints one tile of a grid: the image, the glyph or a placeholder, a loading shade while its content is
// coming, the title under it, and the focus ring (animated by TileGridView). Tiles are never widgets.

#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;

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

private:
    QSize m_imageSize;
    ImageSource *m_images;
};

}  // namespace velmora
