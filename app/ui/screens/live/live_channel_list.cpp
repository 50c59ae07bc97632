/*
 * Tells taps, long presses, star clicks and hovering apart on a list of rows. A press records its
 * row and starts the hold timer; the release then chooses between star and play, unless that timer
 * has already reported a long press. Moves track the hovered row and whether the pointer is on its
 * star, and a change in that pair starts or stops the tip timer. Two callbacks supply the star's
 * place and the row's tip text; without them no star is hit and no row tip appears.
 */
#include "ui/screens/live/live_channel_list.h"

#include "ui/models/channel_list_model.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QToolTip>

namespace velmora {

LiveChannelList::LiveChannelList(QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("channelList"));
    // Without tracking, moves arrive only while a button is down, and the hover tip would not
    // start.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_Hover);
    m_hold.setSingleShot(true);
    m_hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // The row can leave the model during the hold, which makes the persistent index invalid.
        if (!m_pressed.isValid())
            return;
        // Set before the signal, so the release that follows does not also play the row.
        m_held = true;
        Q_EMIT longPressed(m_pressed);
    });
    m_tip.setSingleShot(true);
    m_tip.setInterval(kTooltipDelayMs);
    connect(&m_tip, &QTimer::timeout, this, &LiveChannelList::showTip);
}

void LiveChannelList::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    m_held = false;
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                  : QPersistentModelIndex();
    if (m_pressed.isValid())
        m_hold.start();
}

void LiveChannelList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    m_hold.stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    // Two invalid indexes compare equal, so a press and release on empty space needs the validity
    // check.
    const bool same = index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    if (m_held || !same)
        return;
    if (m_starRect && m_starRect(visualRect(index)).contains(event->position().toPoint()))
        Q_EMIT starClicked(index);
    else
        Q_EMIT playRequested(index);
}

QString LiveChannelList::starTip(bool favourite)
{
    return favourite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite");
}

bool LiveChannelList::isOnStar(const QModelIndex &index, const QPoint &pos) const
{
    return index.isValid() && m_starRect && m_starRect(visualRect(index)).contains(pos);
}

void LiveChannelList::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool onStar = isOnStar(index, pos);
    // Moves within the same zone leave the timer alone: enter a row at 0 ms, move at 300 ms, and
    // the tip still comes at 400 ms.
    if (index != m_hovered || onStar != m_onStar) {
        m_hovered = index;
        m_onStar = onStar;
        QToolTip::hideText();
        // The star's own tip comes with the style's tooltip event; the row's guide tip stays off it.
        if (index.isValid() && !onStar)
            m_tip.start();
        else
            m_tip.stop();
    }
}

void LiveChannelList::leaveEvent(QEvent *event)
{
    QListView::leaveEvent(event);
    m_tip.stop();
    // Forgetting the row makes a return to it count as a change, which starts the timer again.
    m_hovered = QPersistentModelIndex();
    m_onStar = false;
}

bool LiveChannelList::viewportEvent(QEvent *event)
{
    // The row tooltip comes from our own 400 ms timer, not the style's wake-up delay; the star's does not.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (isOnStar(index, help->pos())) {
            m_tip.stop();
            const QRect star = m_starRect(visualRect(index));
            QToolTip::showText(help->globalPos(), starTip(index.data(ChannelListModel::FavouriteRole).toBool()),
                               viewport(), star);
        }
        // Reported as handled off the star too, so the base class shows no tip of its own.
        return true;
    }
    return QListView::viewportEvent(event);
}

void LiveChannelList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT playRequested(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void LiveChannelList::showTip()
{
    if (!m_hovered.isValid() || !m_tipText || m_onStar)
        return;
    const QRect rect = visualRect(m_hovered);
    const QString text = m_tipText(m_hovered);
    // Above the row: the tip's bottom edge meets the row's top.
    const QFontMetrics metrics(QToolTip::font());
    // Only explicit line breaks count: two lines of 16 px for a row whose top is 200 put the point
    // at 200 - 32 - 16 = 152.
    const int lines = int(text.count(u'\n')) + 1;
    const QPoint above(rect.left() + rect.width() / 4, rect.top() - lines * metrics.height() - metrics.height());
    QToolTip::showText(viewport()->mapToGlobal(above), text, viewport(), rect);
}

}  // namespace velmora
