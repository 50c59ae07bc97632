#pragma once

// The live home's channel list view: a tap plays, a long press opens the mini player, the star toggles
// the favourite, Enter plays the current row, and resting the pointer on a row for 400 ms shows its guide
// tooltip above it. The star has a tip of its own, "Favorite" or "Unfavorite".

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

#include <functional>

namespace velmora {

class LiveChannelList : public QListView
{
    Q_OBJECT
public:
    static constexpr int kTooltipDelayMs = 400;

    explicit LiveChannelList(QWidget *parent = nullptr);

    // The tooltip text of a row.
    void setTooltipText(std::function<QString(const QModelIndex &)> text) { m_tipText = std::move(text); }
    void setStarRect(std::function<QRect(const QRect &row)> starRect) { m_starRect = std::move(starRect); }
    // What the star's tip says for a favourite and for any other channel.
    [[nodiscard]] static QString starTip(bool favourite);

Q_SIGNALS:
    void playRequested(const QModelIndex &index);
    void longPressed(const QModelIndex &index);
    void starClicked(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void showTip();
    [[nodiscard]] bool isOnStar(const QModelIndex &index, const QPoint &pos) const;

    QTimer m_hold;
    QTimer m_tip;
    QPersistentModelIndex m_pressed;
    QPersistentModelIndex m_hovered;
    bool m_held = false;
    bool m_onStar = false;
    std::function<QString(const QModelIndex &)> m_tipText;
    std::function<QRect(const QRect &)> m_starRect;
};

}  // namespace velmora
