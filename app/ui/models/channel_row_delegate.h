#pragma once

// Paints one channel row: logo (or its placeholder), name, group and the now/next line, and the favourite
// star. One delegate for every channel list; rows are never widgets.

#include <QStyledItemDelegate>

namespace velmora {

class ImageSource;

class ChannelRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // images may be null (placeholders only); it must outlive the delegate.
    explicit ChannelRowDelegate(ImageSource *images = nullptr, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the star is drawn in a row of this rect, for the view's click handling.
    [[nodiscard]] static QRect starRect(const QRect &row);

private:
    ImageSource *m_images;
};

}  // namespace velmora
