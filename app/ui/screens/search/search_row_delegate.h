#pragma once

// Paints the search page's rows: a 40 x 56 thumbnail (a channel's logo fitted inside, a poster cropped to
// fill, the kind's glyph on a plain fill while loading or without a picture), the title, the kind line and
// the kind's icon; headings in capitals, dividers, and recent searches with a history icon. The focused
// row carries the focus ring.

#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;
class PosterSource;

class SearchRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // images may be null (glyphs only); posters, when given, finds the pictures of films and series that
    // have none of their own. Both must outlive the delegate.
    explicit SearchRowDelegate(ImageSource *images, PosterSource *posters = nullptr, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintHit(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintThumb(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QRectF &thumb) const;
    [[nodiscard]] QImage thumbImage(const QStyleOptionViewItem &option, const QModelIndex &index, QSize size) const;

    ImageSource *m_images;
    PosterSource *m_posters;
};

}  // namespace velmora
