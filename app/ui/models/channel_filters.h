#pragma once

// The filter layers over a ChannelListModel, each a proxy of its own so that a keystroke re-filters only
// the search layer: favourites, then group, then search. None of them reorders channels.

#include <QSortFilterProxyModel>

#include <optional>

namespace velmora {

class ChannelFavouriteFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFavouritesOnly(bool on);
    [[nodiscard]] bool favouritesOnly() const { return m_on; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    bool m_on = false;
};

// Keeps the channels whose group equals the chosen name exactly; no group chosen keeps all.
class ChannelGroupFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setGroup(std::optional<QString> group);
    [[nodiscard]] const std::optional<QString> &group() const { return m_group; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    std::optional<QString> m_group;
};

// Keeps the channels whose lower-cased name or group contains the lower-cased, trimmed query.
class ChannelSearchFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setQuery(const QString &query);
    [[nodiscard]] const QString &query() const { return m_key; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_key;
};

// The three layers stacked over a source model; view() is what a list view shows.
class ChannelFilters : public QObject
{
    Q_OBJECT
public:
    explicit ChannelFilters(QAbstractItemModel *source, QObject *parent = nullptr);

    [[nodiscard]] QAbstractItemModel *view() { return &m_search; }
    ChannelFavouriteFilter &favourites() { return m_favourites; }
    ChannelGroupFilter &groups() { return m_groups; }
    ChannelSearchFilter &search() { return m_search; }
    // The source row behind a row of view().
    [[nodiscard]] int sourceRow(int viewRow) const;

private:
    ChannelFavouriteFilter m_favourites;
    ChannelGroupFilter m_groups;
    ChannelSearchFilter m_search;
};

}  // namespace velmora
