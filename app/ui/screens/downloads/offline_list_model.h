#pragma once

// The rows of the downloads or the recordings list. A transfer publishes its progress many times a
// second; rows that only moved on are redrawn at most every kProgressRedraw, while a row that comes, goes
// or moves shows at once.

#include "ui/screens/downloads/offline_rows.h"

#include <QAbstractListModel>
#include <QTimer>

#include <chrono>
#include <optional>

namespace velmora {

inline constexpr std::chrono::milliseconds kProgressRedraw{100};

class OfflineListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit OfflineListModel(QObject *parent = nullptr);

    void setItems(QList<OfflineRow> rows);
    [[nodiscard]] const QList<OfflineRow> &rows() const { return m_rows; }
    [[nodiscard]] const OfflineRow *rowAt(int row) const;
    // Some row shows a bar without a total, which the view keeps moving.
    [[nodiscard]] bool hasMovingBar() const;
    // Rows waiting for the next redraw; tests apply them at once.
    void flush();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    void apply(QList<OfflineRow> rows);

    QList<OfflineRow> m_rows;
    std::optional<QList<OfflineRow>> m_pending;
    QTimer m_redraw;
};

}  // namespace velmora
