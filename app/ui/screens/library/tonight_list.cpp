/*
 * Shows programmes as a flat list of rows, each with a start time in a circle, a title over the
 * channel name and a play icon. setItems replaces the model's items, the delegate paints what data
 * returns for the roles, and the list reports a choice by mouse or key as rowChosen. The signal
 * carries only a row number, which refers to the model's items as they stand at that moment.
 */
#include "ui/screens/library/tonight_list.h"

#include "ui/models/delegate_painting.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/list_pages_tokens.h"
#include "ui/theme/theme_tokens.h"
#include "ui/widgets/line_icons.h"

#include <QKeyEvent>
#include <QPainter>

namespace velmora {

using namespace tokens;

namespace {

constexpr int kTonightRowHeight = tonightClock + space3 * 2;

}  // namespace

// Gives local time as two lines of two digits: 7:05 becomes 07 above 05, which suits the round
// clock of the row.
QString tonight_row::clock(const QDateTime &start)
{
    const QTime time = start.toLocalTime().time();
    return QStringLiteral("%1\n%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

TonightListModel::TonightListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TonightListModel::setItems(QList<TonightItem> items)
{
    // A full reset makes an attached view drop its current row, so keys choose nothing until a row
    // is current again.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int TonightListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TonightListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const TonightItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return item.programme.title;
    case Qt::ToolTipRole: return item.programme.title + u'\n' + item.channel.name;
    case Qt::AccessibleTextRole: return item.programme.title + QStringLiteral(", ") + item.channel.name;
    case ChannelRole: return item.channel.name;
    case ClockRole: return tonight_row::clock(item.programme.start);
    default: return {};
    }
}

QSize TonightRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is the same for all rows, which setUniformItemSizes in TonightList relies on; the
    // width falls back to columnNarrow while the option has no width.
    return QSize(option.rect.width() > 0 ? option.rect.width() : columnNarrow, kTonightRowHeight);
}

void TonightRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = windowThemeOf(option.widget);
    const AppColors colors = AppColors::fromScheme(theme.scheme);
    const QRect row = option.rect;
    // The view reuses the painter for other rows, so pen, brush, font and render hint are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0) {
        painter->setPen(QPen(colors.subtleBorder, 1));
        // Half a pixel down, a line one pixel wide fills one pixel row instead of blurring over
        // two.
        painter->drawLine(QPointF(row.left(), row.top() + 0.5), QPointF(row.right(), row.top() + 0.5));
    }
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    const QRectF card = paintRowCard(*painter, theme, row, false, (option.state & QStyle::State_MouseOver) != 0);
    if (focused)
        paintFocusRing(*painter, theme, card, radiusMedium, 1.0);

    const QRectF circle(row.left() + space4, row.center().y() - tonightClock / 2.0, tonightClock, tonightClock);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.subtleSurface);
    painter->drawEllipse(circle);
    painter->setFont(pixelFont(option.font, tonightClockText, QFont::DemiBold));
    painter->setPen(colors.primaryText);
    painter->drawText(circle, Qt::AlignCenter, index.data(TonightListModel::ClockRole).toString());

    const QRectF play(row.right() - space4 - tonightPlayIcon, row.center().y() - tonightPlayIcon / 2.0,
                      tonightPlayIcon, tonightPlayIcon);
    lineIcon(LineGlyph::play, focused ? theme.accent : colors.secondaryText).paint(painter, play.toAlignedRect());

    const int left = int(circle.right()) + space3;
    // What is left between circle and play icon, less a gap of space3 on either side; both texts
    // are cut to it.
    const int width = int(play.left()) - space3 - left;
    const QFont titleFont = pixelFont(option.font, textBody, QFont::DemiBold);
    const QFont lineFont = pixelFont(option.font, textCaption);
    const QFontMetrics titleMetrics(titleFont), lineMetrics(lineFont);
    // Centres the two lines as one block: with heights of 20 and 16 the title starts 18 above the
    // centre and the channel 2 below it.
    const int top = row.center().y() - (titleMetrics.height() + lineMetrics.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(colors.primaryText);
    painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
    painter->setFont(lineFont);
    painter->setPen(colors.secondaryText);
    painter->drawText(QRect(left, top + titleMetrics.height(), width, lineMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      lineMetrics.elidedText(index.data(TonightListModel::ChannelRole).toString(), Qt::ElideRight, width));
    painter->restore();
}

TonightList::TonightList(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("tonightList"));
    setFrameShape(QFrame::NoFrame);
    // Rows can't be selected, but the current row still moves with the arrows, and paint marks it
    // with the focus ring.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    // Hover events let the view repaint the row under the pointer with State_MouseOver, which
    // paint hands to the card.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { Q_EMIT rowChosen(index.row()); });
}

void TonightList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        // A held key chooses once; its repeats are still accepted below, so they don't travel on
        // to a parent widget.
        if (!event->isAutoRepeat() && currentIndex().isValid())
            Q_EMIT rowChosen(currentIndex().row());
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

}  // namespace velmora
