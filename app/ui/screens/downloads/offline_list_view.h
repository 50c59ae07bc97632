#pragma once

// The list of the downloads and recordings pages: its rows' buttons answer the pointer (hover, click,
// tooltip) and the keyboard (Left and Right pick a button of the current row, Enter or Space presses it,
// Delete deletes), and bars without a total keep moving while such a row is there. A row's keyboard focus
// starts on its first button that is not Delete, or on none, so a stray key never deletes.

#include "ui/screens/downloads/offline_list_model.h"

#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

namespace velmora {

class OfflineListView : public QListView
{
    Q_OBJECT
public:
    struct Hit
    {
        int row = -1;
        int action = -1;
        bool operator==(const Hit &) const = default;
    };

    explicit OfflineListView(QWidget *parent = nullptr);

    void setOfflineModel(OfflineListModel *model);
    [[nodiscard]] OfflineListModel *offlineModel() const { return m_model; }

    // The button at a point of the viewport; row -1 when there is none.
    [[nodiscard]] Hit hitAt(const QPoint &point) const;
    [[nodiscard]] Hit hoveredAction() const { return m_hovered; }
    // The button of the current row that Enter presses; -1 for none.
    [[nodiscard]] int focusedAction() const { return m_focusedAction; }
    // How far a moving bar is through its sweep, 0..1.
    [[nodiscard]] double movingPhase() const;
    // Presses the row's button, as a click on it does.
    void press(int row, int action);

Q_SIGNALS:
    void actionTriggered(const QString &id, velmora::OfflineAction action);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void setHovered(Hit hit);
    void updateMoving();
    [[nodiscard]] qsizetype actionCount(int row) const;
    [[nodiscard]] int firstSafeAction(int row) const;

    OfflineListModel *m_model = nullptr;
    Hit m_hovered;
    Hit m_pressed;
    int m_focusedAction = 0;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

}  // namespace velmora
