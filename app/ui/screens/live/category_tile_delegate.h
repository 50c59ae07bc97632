#pragma once

// Paints a category of the live home's sidebar on one line as wide as the list: the name, elided when it
// does not fit, then its count, which always shows. Rows take no width of their own, so a long name never
// widens the list. The style sheet's item look (padding, hover, selection) is drawn by the style.

#include <QStyledItemDelegate>

namespace velmora {

class CategoryTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // A row's name and count text (none for the tiles without a count); rows without a name are painted as
    // the style paints them (the dividers).
    static constexpr int NameRole = Qt::UserRole + 1;
    static constexpr int CountRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text a row of this name and count shows in width pixels of metrics.
    [[nodiscard]] static QString shownText(const QString &name, const QString &count, const QFontMetrics &metrics,
                                           int width);
};

}  // namespace velmora
