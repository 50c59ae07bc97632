#pragma once

// The history page's rows: one watching event each, painted by HistoryRowDelegate: the action's icon in
// a tinted circle, the title, "Stop · 4:05 / 1:30:00 · 5m ago", and how far it got when the length is known.

#include <QAbstractListModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStyledItemDelegate>

namespace velmora {

class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ActionRole, ProgressRole };

    explicit HistoryListModel(QObject *parent = nullptr);

    // now is what "5m ago" counts from.
    void setRecords(QList<QJsonObject> records, QDateTime now);
    [[nodiscard]] const QList<QJsonObject> &records() const { return m_records; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<QJsonObject> m_records;
    QDateTime m_now;
};

class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace velmora
