/*
 * Shares two look-ups among tile delegates: the Tile behind an index, and how strongly its focus
 * ring is to be drawn.
 */
#include "ui/models/image_tile_delegate.h"

#include "ui/models/tile_grid_view.h"
#include "ui/models/tile_list_model.h"

namespace velmora {

ImageTileDelegate::ImageTileDelegate(ImageSource *images, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
{
}

const Tile *ImageTileDelegate::tileOf(const QModelIndex &index)
{
    // An index from a proxy model also gives null, as the cast sees the proxy and not its source.
    const auto *model = qobject_cast<const TileListModel *>(index.model());
    return model ? model->tileAt(index) : nullptr;
}

qreal ImageTileDelegate::focusEmphasisOf(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return 0.0;
    const auto *view = qobject_cast<const TileGridView *>(option.widget);
    return view ? view->focusEmphasis() : 1.0;
}

}  // namespace velmora
