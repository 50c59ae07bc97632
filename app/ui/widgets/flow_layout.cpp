/*
 * Places items left to right and starts a new line when the next one would pass the right edge.
 * The height query and the real placement both go through arrange, which moves items only when its
 * flag is set, so the height given for a width agrees with what setGeometry then does. The layout
 * owns the items in its list and deletes those still there when it is destroyed.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

namespace velmora {

FlowLayout::FlowLayout(int horizontalGap, int verticalGap, QWidget *parent)
    : QLayout(parent)
    , m_horizontalGap(horizontalGap)
    , m_verticalGap(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        // Hidden widgets report themselves empty; they take neither width nor a gap, here as in
        // arrange.
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? m_horizontalGap : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed
    {
        QLayoutItem *item;
        QSize size;
        int x;
    };
    QList<Placed> line;
    int y = area.top();
    int x = area.left();
    int lineHeight = 0;
    const auto flush = [&] {
        if (apply)
            for (const Placed &placed : line)
                placed.item->setGeometry(QRect(QPoint(placed.x, y + (lineHeight - placed.size.height()) / 2), placed.size));
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), QWIDGETSIZE_MAX));
        // QRect::right() is left + width - 1, hence the + 1. With an area 100 wide and a gap of 8,
        // an item of 40 followed by one of 52 ends at 48 + 52 = 100 and stays, while one of 53
        // wraps. The first item of a line never wraps, so no empty line is made.
        if (!line.isEmpty() && x + size.width() > area.right() + 1) {
            flush();
            y += lineHeight + m_verticalGap;
            x = area.left();
            lineHeight = 0;
        }
        line.append({item, size, x});
        x += size.width() + m_horizontalGap;
        lineHeight = std::max(lineHeight, size.height());
    }
    flush();
    const QMargins margins = contentsMargins();
    return y + lineHeight - rect.top() + margins.bottom();
}

}  // namespace velmora
