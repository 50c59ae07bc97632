#include "ui/models/channel_filters.h"

#include "ui/models/channel_list_model.h"

namespace velmora {

ChannelColumnFilter::ChannelColumnFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Connected before any layer above connects, so the map is stale before that layer asks again.
    const auto stale = [this] { m_mapped = false; };
    connect(this, &QAbstractItemModel::rowsInserted, this, stale);
    connect(this, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(this, &QAbstractItemModel::rowsMoved, this, stale);
    connect(this, &QAbstractItemModel::modelReset, this, stale);
    connect(this, &QAbstractItemModel::layoutChanged, this, stale);
}

void ChannelColumnFilter::stackOn(const ChannelListModel *columns, ChannelColumnFilter *below)
{
    m_columns = columns;
    m_below = below;
    m_mapped = false;
    if (below)
        setSourceModel(below);
    else
        setSourceModel(const_cast<ChannelListModel *>(columns));
}

int ChannelColumnFilter::modelRow(int row) const
{
    if (passesAll())
        return belowModelRow(row);
    if (m_mapped)
        return m_modelRows.at(size_t(row));
    return belowModelRow(mapToSource(index(row, 0)).row());
}

int ChannelColumnFilter::mappedRow(int row) const
{
    if (passesAll())
        return belowModelRow(row);
    if (!m_mapped) {
        const int rows = rowCount();
        m_modelRows.resize(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_modelRows[size_t(r)] = belowModelRow(mapToSource(index(r, 0)).row());
        m_mapped = true;
    }
    return m_modelRows.at(size_t(row));
}

void ChannelFavouriteFilter::setFavouritesOnly(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    invalidate();
}

bool ChannelFavouriteFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    return !m_on || columns().isFavourite(belowModelRow(row));
}

void ChannelGroupFilter::setGroup(std::optional<QString> group)
{
    if (group == m_group)
        return;
    m_group = std::move(group);
    invalidate();
}

bool ChannelGroupFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    return !m_group || columns().groupOf(belowModelRow(row)) == *m_group;
}

void ChannelSearchFilter::setQuery(const QString &query)
{
    const QString key = query.trimmed().toLower();
    if (key == m_key)
        return;
    m_key = key;
    m_matcher.setPattern(m_key);
    m_holdingFor.reset();
    // A whole new filter, not an incremental one: over 50,000 rows the row-by-row removal of scattered
    // ranges costs tens of milliseconds per key press.
    invalidate();
}

bool ChannelSearchFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    if (m_key.isEmpty())
        return true;
    const int at = belowModelRow(row);
    // A pass over the rows below begins at their first.
    if (row == 0)
        m_scan = qsizetype(sourceModel()->rowCount()) * 8 >= qsizetype(columns().rowCount());
    if (!m_scan)
        return m_matcher.indexIn(columns().nameKey(at)) >= 0 || m_matcher.indexIn(columns().groupKey(at)) >= 0;
    if (m_holdingFor != columns().keysVersion()) {
        m_holding = columns().rowsHolding(m_key);
        m_holdingFor = columns().keysVersion();
    }
    return m_holding[size_t(at)] != 0;
}

ChannelFilters::ChannelFilters(ChannelListModel *source, QObject *parent)
    : QObject(parent)
{
    m_favourites.stackOn(source, nullptr);
    m_groups.stackOn(source, &m_favourites);
    m_search.stackOn(source, &m_groups);
}

int ChannelFilters::sourceRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < m_search.rowCount() ? m_search.modelRow(viewRow) : -1;
}

}  // namespace velmora
