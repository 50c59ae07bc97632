#include "ui/models/channel_filters.h"

#include "ui/models/channel_list_model.h"

namespace velmora {

namespace {

QString text(const QAbstractItemModel *model, int row, const QModelIndex &parent, int role)
{
    return model->data(model->index(row, 0, parent), role).toString();
}

}  // namespace

void ChannelFavouriteFilter::setFavouritesOnly(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    invalidateFilter();
}

bool ChannelFavouriteFilter::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    if (!m_on)
        return true;
    return sourceModel()->data(sourceModel()->index(row, 0, parent), ChannelListModel::FavouriteRole).toBool();
}

void ChannelGroupFilter::setGroup(std::optional<QString> group)
{
    if (group == m_group)
        return;
    m_group = std::move(group);
    invalidateFilter();
}

bool ChannelGroupFilter::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    return !m_group || text(sourceModel(), row, parent, ChannelListModel::GroupRole) == *m_group;
}

void ChannelSearchFilter::setQuery(const QString &query)
{
    const QString key = query.trimmed().toLower();
    if (key == m_key)
        return;
    m_key = key;
    // A whole new filter, not an incremental one: over 50,000 rows the row-by-row removal of scattered
    // ranges costs tens of milliseconds per key press.
    invalidate();
}

bool ChannelSearchFilter::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    if (m_key.isEmpty())
        return true;
    return text(sourceModel(), row, parent, ChannelListModel::NameKeyRole).contains(m_key)
        || text(sourceModel(), row, parent, ChannelListModel::GroupKeyRole).contains(m_key);
}

ChannelFilters::ChannelFilters(QAbstractItemModel *source, QObject *parent)
    : QObject(parent)
{
    m_favourites.setSourceModel(source);
    m_groups.setSourceModel(&m_favourites);
    m_search.setSourceModel(&m_groups);
}

int ChannelFilters::sourceRow(int viewRow) const
{
    const QModelIndex atSearch = m_search.index(viewRow, 0);
    return m_favourites.mapToSource(m_groups.mapToSource(m_search.mapToSource(atSearch))).row();
}

}  // namespace velmora
