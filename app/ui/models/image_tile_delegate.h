#pragma once

// The base of the delegates that paint the Tiles of a TileListModel with pictures from an ImageSource: the
// tile at an index and how far the view's focus emphasis has grown on it.

#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;
struct Tile;

class ImageTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // images may be null and must outlive the delegate.
    explicit ImageTileDelegate(ImageSource *images, QObject *parent = nullptr);

protected:
    [[nodiscard]] ImageSource *images() const { return m_images; }
    // None when index is not of a TileListModel.
    [[nodiscard]] static const Tile *tileOf(const QModelIndex &index);
    // 0 without the focus; with it, the view's animated emphasis (1 outside a TileGridView).
    [[nodiscard]] static qreal focusEmphasisOf(const QStyleOptionViewItem &option);

private:
    ImageSource *m_images;
};

}  // namespace velmora
