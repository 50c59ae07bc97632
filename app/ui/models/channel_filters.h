#pragma once

// The filter layers over a ChannelListModel, each a proxy of its own so that a keystroke re-filters only
// the search layer: favourites, then group, then search. None of them reorders channels. The layers test
// the model's columns by model row (no QVariant, no Channel copy): each knows the model row behind its
// own rows, so the one above maps a row in one step. The search layer asks the model once per key press
// which rows hold the query.

#include <QSortFilterProxyModel>
#include <QStringMatcher>

#include <optional>
#include <vector>

namespace velmora {

class ChannelListModel;

class ChannelColumnFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ChannelColumnFilter(QObject *parent = nullptr);

    // below is the layer this one filters, or none when it filters the model itself.
    void stackOn(const ChannelListModel *columns, ChannelColumnFilter *below);
    // The model row behind a row of this layer.
    [[nodiscard]] int modelRow(int row) const;

protected:
    [[nodiscard]] const ChannelListModel &columns() const { return *m_columns; }
    // The model row behind a row of the layer below.
    [[nodiscard]] int belowModelRow(int sourceRow) const { return m_below ? m_below->mappedRow(sourceRow) : sourceRow; }
    // True while the layer keeps every row: its rows are then the rows below, one for one.
    [[nodiscard]] virtual bool passesAll() const = 0;

private:
    // modelRow through a map built once per change of the layer's rows, for the layer above that asks
    // for every row.
    [[nodiscard]] int mappedRow(int row) const;

    const ChannelListModel *m_columns = nullptr;
    const ChannelColumnFilter *m_below = nullptr;
    // Built on first use after the layer's rows change.
    mutable std::vector<int> m_modelRows;
    mutable bool m_mapped = false;
};

class ChannelFavouriteFilter : public ChannelColumnFilter
{
    Q_OBJECT
public:
    using ChannelColumnFilter::ChannelColumnFilter;
    void setFavouritesOnly(bool on);
    [[nodiscard]] bool favouritesOnly() const { return m_on; }

protected:
    [[nodiscard]] bool passesAll() const override { return !m_on; }
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    bool m_on = false;
};

// Keeps the channels whose group equals the chosen name exactly; no group chosen keeps all.
class ChannelGroupFilter : public ChannelColumnFilter
{
    Q_OBJECT
public:
    using ChannelColumnFilter::ChannelColumnFilter;
    void setGroup(std::optional<QString> group);
    [[nodiscard]] const std::optional<QString> &group() const { return m_group; }

protected:
    [[nodiscard]] bool passesAll() const override { return !m_group; }
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    std::optional<QString> m_group;
};

// Keeps the channels whose lower-cased name or group contains the lower-cased, trimmed query.
class ChannelSearchFilter : public ChannelColumnFilter
{
    Q_OBJECT
public:
    using ChannelColumnFilter::ChannelColumnFilter;
    void setQuery(const QString &query);
    [[nodiscard]] const QString &query() const { return m_key; }

protected:
    [[nodiscard]] bool passesAll() const override { return m_key.isEmpty(); }
    [[nodiscard]] bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_key;
    // Over many rows: the model's rows that hold m_key, found in one scan of all its keys when the rows are
    // first filtered after the query or the rows change. Over the few rows a layer below keeps: each tested
    // alone.
    mutable bool m_scan = true;
    mutable std::vector<char> m_holding;
    mutable std::optional<quint64> m_holdingFor;
    QStringMatcher m_matcher;  // of m_key
};

// The three layers stacked over a source model; view() is what a list view shows.
class ChannelFilters : public QObject
{
    Q_OBJECT
public:
    explicit ChannelFilters(ChannelListModel *source, QObject *parent = nullptr);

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
