#pragma once

// The one model of channel lists (the live home, the live guide sheet, the multi-view pickers): channels in
// their given order, with the favourite mark and the now/next line the screen supplies. Filters stack on
// top of it (ui/models/channel_filters.h); a delegate paints the rows (ui/models/channel_row_delegate.h).

#include "data/channel.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include <vector>

#include <functional>
#include <vector>

namespace velmora {

class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        GroupRole,
        LogoRole,       // QUrl, empty when the channel has none
        FavouriteRole,  // bool
        NowNextRole,    // the programme line under the name; empty when there is none
        NameKeyRole,    // the name lower-cased, for filters
        GroupKeyRole,   // the group lower-cased, empty without a group
    };
    using NowNext = std::function<QString(const Channel &channel)>;

    explicit ChannelListModel(QObject *parent = nullptr);

    void setItems(QList<Channel> channels);
    [[nodiscard]] const QList<Channel> &channels() const { return m_channels; }
    [[nodiscard]] const Channel *channelAt(int row) const;

    void setFavourites(QSet<QString> ids);
    // Asked only for rows that are painted; call refreshNowNext() when the guide moves on.
    void setNowNext(NowNext nowNext);
    void refreshNowNext();

    // Columns for the filter layers, read by row without a QVariant or a Channel copy; built once per
    // line-up (the favourite flags once per favourites change).
    [[nodiscard]] const QString &nameKey(int row) const { return m_nameKeys.at(row); }
    [[nodiscard]] const QString &groupKey(int row) const { return m_groupKeys.at(row); }
    [[nodiscard]] const QString &groupOf(int row) const { return m_groups.at(row); }
    [[nodiscard]] bool hasGroup(int row) const { return m_channels.at(row).group.has_value(); }
    [[nodiscard]] bool isFavourite(int row) const { return m_favouriteFlags.at(size_t(row)) != 0; }
    // Per row, whether its name key or group key holds key (already trimmed and lower-cased): one scan over
    // the keys of every row instead of a search per row.
    [[nodiscard]] std::vector<char> rowsHolding(const QString &key) const;
    // Changes whenever the rows, and so their keys, do.
    [[nodiscard]] quint64 keysVersion() const { return m_keysVersion; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void changedAll(int role);
    void markFavourites();
    void joinKeys();

    QList<Channel> m_channels;
    QStringList m_nameKeys;
    QStringList m_groupKeys;
    QStringList m_groups;
    // The name and group keys as UTF-8, each ended by a byte that UTF-8 never holds, so no match runs from
    // one key into the next; where each begins (two per row), and the text's end.
    QByteArray m_keyText;
    std::vector<qsizetype> m_keyStarts;
    quint64 m_keysVersion = 0;
    std::vector<char> m_favouriteFlags;
    QSet<QString> m_favourites;
    NowNext m_nowNext;
};

}  // namespace velmora
