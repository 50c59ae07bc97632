#include "ui/widgets/balanced_label.h"

#include <QPainter>
#include <QStyle>

namespace velmora {

BalancedLabel::BalancedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int BalancedLabel::wrapWidth(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString shown = text();
    const auto height = [&](int w) {
        return metrics.boundingRect(QRect(0, 0, w, QWIDGETSIZE_MAX), Qt::TextWordWrap, shown).height();
    };
    if (width <= 0 || shown.isEmpty())
        return width;
    // Narrower never means fewer lines: the narrowest width of the same height is found by halving.
    const int lines = height(width);
    int low = 1;
    int high = width;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (height(mid) <= lines)
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

// The same height as QLabel's own wrapping, in a narrower box centred where the alignment puts it.
void BalancedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect box = contentsRect();
    const int width = wrapWidth(box.width());
    QRect inner(box.topLeft(), QSize(width, box.height()));
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        inner.moveLeft(box.left() + (box.width() - width) / 2);
    else if (horizontal & Qt::AlignRight)
        inner.moveRight(box.right());
    style()->drawItemText(&painter, inner, int(alignment()) | Qt::TextWordWrap, palette(), isEnabled(), text(),
                          foregroundRole());
}

}  // namespace velmora
