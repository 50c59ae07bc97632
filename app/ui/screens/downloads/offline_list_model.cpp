/*
 * Holds the rows a list view shows and decides how soon new ones replace them. setItems() compares
 * the new rows with those on screen: a pure progress change is parked in m_pending until the timer
 * calls flush(), anything else is applied at once. Both ways end in apply(), which tells the view
 * either of a full reset or of single changed rows.
 */
#include "ui/screens/downloads/offline_list_model.h"

#include <algorithm>

namespace velmora {

namespace {

// Order counts too, and lists of different length are unequal.
bool sameIds(const QList<OfflineRow> &a, const QList<OfflineRow> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const OfflineRow &x, const OfflineRow &y) { return x.id == y.id; });
}

// Gives the copy the old progress, so any difference left lies in another field. A fraction going
// from 0.40 to 0.41 passes; a bar that appears or vanishes does not.
bool onlyProgressMoved(const OfflineRow &before, OfflineRow after)
{
    if (!before.progress || !after.progress)
        return false;
    after.progress = before.progress;
    return after == before;
}

}  // namespace

OfflineListModel::OfflineListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(kProgressRedraw);
    connect(&m_redraw, &QTimer::timeout, this, &OfflineListModel::flush);
}

void OfflineListModel::setItems(QList<OfflineRow> rows)
{
    bool progressOnly = sameIds(m_rows, rows);
    // Indexing both lists by i relies on sameIds() having proved equal length.
    for (qsizetype i = 0; progressOnly && i < rows.size(); ++i)
        progressOnly = m_rows[i] == rows[i] || onlyProgressMoved(m_rows[i], rows[i]);
    if (!progressOnly) {
        // Parked rows are older than these; left in place, the timer would put them back over the
        // new ones.
        m_redraw.stop();
        m_pending.reset();
        apply(std::move(rows));
        return;
    }
    // Newer rows replace parked ones, but a running timer isn't restarted, or steady publishes
    // would put off the redraw for good. Publishes at 0, 30 and 60 ms give one redraw at 100 ms,
    // with the rows of 60 ms.
    m_pending = std::move(rows);
    if (!m_redraw.isActive())
        m_redraw.start();
}

void OfflineListModel::flush()
{
    m_redraw.stop();
    if (m_pending)
        apply(*std::exchange(m_pending, std::nullopt));
}

void OfflineListModel::apply(QList<OfflineRow> rows)
{
    // A reset costs the view its current index, so it is kept for changed ids or order; otherwise
    // only rows that differ are announced.
    if (!sameIds(m_rows, rows)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (m_rows[i] == rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

const OfflineRow *OfflineListModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

bool OfflineListModel::hasMovingBar() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const OfflineRow &r) { return r.progress && !r.progress->fraction; });
}

int OfflineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OfflineListModel::data(const QModelIndex &index, int role) const
{
    const OfflineRow *row = rowAt(index.row());
    if (!row || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return row->title;
    case IdRole: return row->id;
    default: return {};
    }
}

}  // namespace velmora
