#pragma once

// Paints one row of the downloads or recordings list inside the page's centred column: the status icon
// (boxed for a recording), the title, the subtitle or progress block, a recording's note, and the icon
// buttons at the end, with the one under the pointer or the keyboard marked. Where the buttons lie is
// shared with the view, which takes their clicks and keys.

#include "ui/screens/downloads/offline_rows.h"

#include <QStyledItemDelegate>

namespace velmora {

// The row's part of the page's centred column.
[[nodiscard]] QRect offlineColumn(const QRect &row);
// The i-th of count buttons at the end of the row, left to right.
[[nodiscard]] QRect offlineActionRect(const QRect &row, qsizetype count, qsizetype i);

class OfflineRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintLines(QPainter &painter, const QStyleOptionViewItem &option, const OfflineRow &row, QRect text) const;
    void paintActions(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                      const OfflineRow &row) const;
};

}  // namespace velmora
