#pragma once

// The one model of channel lists (the live home, the live guide sheet, the multi-view pickers): channels in
// their given order, with the favourite mark and the now/next line the screen supplies. Filters stack on
// top of it (ui/models/channel_filters.h); a delegate paints the rows (ui/models/channel_row_delegate.h).

#include "data/channel.h"
#include "data/line_up.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>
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

    // The rows share the line-up's texts: a row's Channel and QStrings are made when it is asked for.
    void setItems(LineUp channels);
    [[nodiscard]] const LineUp &channels() const { return m_channels; }
    [[nodiscard]] std::optional<Channel> channelAt(int row) const;
    [[nodiscard]] QString idAt(int row) const;

    void setFavourites(QSet<QString> ids);
    // Asked only for rows that are painted; call refreshNowNext() when the guide moves on.
    void setNowNext(NowNext nowNext);
    void refreshNowNext();

    // Columns for the filter layers, read by row without a QVariant or a Channel copy. The group texts
    // are the line-up's own (lower-cased once per group); the name keys are kept only as UTF-8.
    [[nodiscard]] QString nameKey(int row) const;
    [[nodiscard]] const QString &groupKey(int row) const;
    [[nodiscard]] const QString &groupOf(int row) const { return m_channels.group(row); }
    [[nodiscard]] bool hasGroup(int row) const { return m_channels.hasGroup(row); }
    [[nodiscard]] bool isFavourite(int row) const { return m_favouriteFlags.at(size_t(row)) != 0; }
    // Per row, whether its name key or group key holds key (already trimmed and lower-cased): one scan over
    // the name keys of every row and one over the groups instead of a search per row.
    [[nodiscard]] std::vector<char> rowsHolding(const QString &key) const;
    // Changes whenever the rows, and so their keys, do.
    [[nodiscard]] quint64 keysVersion() const { return m_keysVersion; }

    // Bytes the model holds beside the line-up, for the benchmarks.
    [[nodiscard]] qsizetype heldBytes() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void changedAll(int role);
    void markFavourites();
    void joinKeys();

    LineUp m_channels;
    // The line-up's groups lower-cased, by the line-up's group index.
    QStringList m_groupKeys;
    // The name keys as UTF-8, each ended by a byte that UTF-8 never holds, so no match runs from one key
    // into the next; where each begins, and the text's end.
    QByteArray m_keyText;
    std::vector<quint32> m_keyStarts;
    quint64 m_keysVersion = 0;
    std::vector<char> m_favouriteFlags;
    QSet<QString> m_favourites;
    NowNext m_nowNext;
};

}  // namespace velmora
