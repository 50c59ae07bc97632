#pragma once

// Tonight's rows, one programme each in the list's order: its start time in a circle ("21" over "05"),
// the title, the channel under it and a play icon at the end, 1 px rules between rows. A click, Enter
// or Space on a row asks to play its channel.

#include "data/guide/tonight_provider.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>

namespace velmora {

namespace tonight_row {

// The start's hour and minute, two digits each, on two lines.
[[nodiscard]] QString clock(const QDateTime &start);

}  // namespace tonight_row

class TonightListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { ChannelRole = Qt::UserRole + 1, ClockRole };

    explicit TonightListModel(QObject *parent = nullptr);

    void setItems(QList<TonightItem> items);
    [[nodiscard]] const QList<TonightItem> &items() const { return m_items; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TonightItem> m_items;
};

class TonightRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TonightList : public QListView
{
    Q_OBJECT
public:
    explicit TonightList(QWidget *parent = nullptr);

Q_SIGNALS:
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace velmora
