#pragma once

// The television hub's tiles, painted on the shared tile model and view: the wide and poster tiles
// (`_TvTile`: picture or titled placeholder, progress bar, and when focused the accent ring with its glow
// and shadow, grown by 8 % and lifted, the title and subtitle under it) and the channel tile (`_ChannelTile`:
// the logo contained, else the name). The view's focus emphasis drives the animation.

#include "ui/models/image_tile_delegate.h"

#include <QSize>

namespace velmora {

class TvTileDelegate : public ImageTileDelegate
{
    Q_OBJECT
public:
    // listHeight is the rail's list height the tile stands in; the focused tile's texts go below it.
    // images may be null and must outlive the delegate.
    TvTileDelegate(QSize tileSize, int listHeight, ImageSource *images, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the tile's box stands inside an item's rectangle, before it grows.
    [[nodiscard]] QRectF boxIn(const QRect &item) const;

private:
    QSize m_tile;
    int m_listHeight;
};

class ChannelTileDelegate : public ImageTileDelegate
{
    Q_OBJECT
public:
    using ImageTileDelegate::ImageTileDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace velmora
