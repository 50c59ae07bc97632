#include "ui/screens/live/category_tile_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

namespace velmora {

namespace {

// What a row ever needs of a name to fill its width: eliding a name of any length costs as much as laying
// it out whole.
constexpr qsizetype kLongestShownName = 512;

const QString kCountJoin = QStringLiteral("  ·  ");

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

QString CategoryTileDelegate::shownText(const QString &name, const QString &count, const QFontMetrics &metrics,
                                        int width)
{
    const QString tail = count.isEmpty() ? QString() : kCountJoin + count;
    const int room = std::max(0, width - metrics.horizontalAdvance(tail));
    return metrics.elidedText(name.left(kLongestShownName), Qt::ElideRight, room) + tail;
}

void CategoryTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString name = index.data(NameRole).toString();
    if (!name.isEmpty()) {
        QStyle *style = styleOf(item);
        // The style keeps a margin each side of the text; what is left holds the whole shown text.
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, item.widget) + 1);
        item.text = QStringLiteral("X");  // the text's room is the row's, whatever the text
        const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).width() - margin;
        item.text = shownText(name, index.data(CountRole).toString(), QFontMetrics(item.font), width);
    }
    styleOf(item)->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

QSize CategoryTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (const QVariant fixed = index.data(Qt::SizeHintRole); fixed.isValid())
        return fixed.toSize();
    // One line's height, measured on a short text: the name's length is no business of the size.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    item.text = QStringLiteral("X");
    return {0, styleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget).height()};
}

}  // namespace velmora
