#pragma once

// The hub's own tile looks over the one tile model and view: the "My Media" shortcut tiles with their poster
// collages, the continue-watching frames and the recent channels' logo cards. Each leaves room around the
// picture for the focus ring.

#include "ui/models/image_tile_delegate.h"
#include "ui/theme/hub_look.h"
#include "ui/widgets/line_glyphs.h"

#include <QStringList>

namespace velmora {

// The room each hub delegate keeps around its picture for the focus ring's glow.
[[nodiscard]] int hubTileMargin();

struct MediaTileLook
{
    LineGlyph glyph;
    hub_look::MediaColours colours;
    QStringList posters;  // the collage's first four are used
};

class MediaTileDelegate : public ImageTileDelegate
{
    Q_OBJECT
public:
    using ImageTileDelegate::ImageTileDelegate;
    // One look per row, in the model's order.
    void setLooks(QList<MediaTileLook> looks) { m_looks = std::move(looks); }
    [[nodiscard]] const QList<MediaTileLook> &looks() const { return m_looks; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintCollage(QPainter &painter, const QRectF &box, const QStringList &posters, const QWidget *view) const;

    QList<MediaTileLook> m_looks;
};

// A 16:9 frame with a shade, the progress bar and a play glyph, the title and subtitle under it.
class ContinueTileDelegate : public ImageTileDelegate
{
    Q_OBJECT
public:
    using ImageTileDelegate::ImageTileDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A card with the channel's logo fitted inside (a television glyph without one) and the name under it.
class RecentChannelDelegate : public ImageTileDelegate
{
    Q_OBJECT
public:
    using ImageTileDelegate::ImageTileDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace velmora
