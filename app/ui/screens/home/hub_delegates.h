#pragma once

// The hub's own tile looks over the one tile model and view: the "My Media" shortcut tiles with their poster
// collages, the continue-watching frames and the recent channels' logo cards. Each leaves room around the
// picture for the focus ring.

#include "ui/widgets/line_glyphs.h"
#include "ui/theme/hub_look.h"

#include <QStringList>
#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;

// The room each hub delegate keeps around its picture for the focus ring's glow.
[[nodiscard]] int hubTileMargin();

struct MediaTileLook
{
    LineGlyph glyph;
    hub_look::MediaColours colours;
    QStringList posters;  // the collage's first four are used
};

class MediaTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MediaTileDelegate(ImageSource *images, QObject *parent = nullptr);
    // One look per row, in the model's order.
    void setLooks(QList<MediaTileLook> looks) { m_looks = std::move(looks); }
    [[nodiscard]] const QList<MediaTileLook> &looks() const { return m_looks; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintCollage(QPainter &painter, const QRectF &box, const QStringList &posters, const QWidget *view) const;

    ImageSource *m_images;
    QList<MediaTileLook> m_looks;
};

// A 16:9 frame with a shade, the progress bar and a play glyph, the title and subtitle under it.
class ContinueTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ContinueTileDelegate(ImageSource *images, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ImageSource *m_images;
};

// A card with the channel's logo fitted inside (a television glyph without one) and the name under it.
class RecentChannelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RecentChannelDelegate(ImageSource *images, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ImageSource *m_images;
};

}  // namespace velmora
