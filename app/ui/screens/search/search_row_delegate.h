#pragma once

// Paints the search page's rows: a 40 x 56 thumbnail (a channel's logo fitted inside, a poster cropped to
// fill, the kind's glyph on a plain fill while loading or without a picture), the title, the kind line and
// the kind's icon; headings in capitals, dividers, and recent searches with a history icon. The focused
// row carries the focus ring.

#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;

class SearchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // images may be null (glyphs only); it must outlive the delegate.
    explicit SearchRowDelegate(ImageSource *images, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintHit(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Where a poster source with a look-up of its own would plug in: the thumbnail of one hit.
    void paintThumb(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QRectF &thumb) const;

    ImageSource *m_images;
};

}  // namespace velmora
