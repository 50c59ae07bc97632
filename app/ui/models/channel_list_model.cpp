#include "ui/models/channel_list_model.h"

#include "platform/substring_search.h"

#include <QStringEncoder>
#include <QUrl>

namespace velmora {

ChannelListModel::ChannelListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ChannelListModel::setItems(QList<Channel> channels)
{
    beginResetModel();
    m_channels = std::move(channels);
    m_nameKeys.clear();
    m_groupKeys.clear();
    m_groups.clear();
    m_nameKeys.reserve(m_channels.size());
    m_groupKeys.reserve(m_channels.size());
    m_groups.reserve(m_channels.size());
    // Lower-cased once here, not on every keystroke of a search over 50,000 rows.
    for (const Channel &channel : std::as_const(m_channels)) {
        m_nameKeys << channel.name.toLower();
        m_groups << channel.group.value_or(QString());
        m_groupKeys << m_groups.constLast().toLower();
    }
    joinKeys();
    markFavourites();
    endResetModel();
}

void ChannelListModel::joinKeys()
{
    constexpr char kEnd = '\xff';
    // Stateless: a lone surrogate at the end of one key must not pair with the start of the next.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype room = 0;
    for (qsizetype row = 0; row < m_channels.size(); ++row)
        room += utf8.requiredSpace(m_nameKeys.at(row).size()) + utf8.requiredSpace(m_groupKeys.at(row).size()) + 2;
    m_keyText.resize(room);
    m_keyStarts.clear();
    m_keyStarts.reserve(size_t(m_channels.size()) * 2 + 1);
    char *const begin = m_keyText.data();
    char *end = begin;
    for (qsizetype row = 0; row < m_channels.size(); ++row) {
        for (const QString *key : {&m_nameKeys.at(row), &m_groupKeys.at(row)}) {
            m_keyStarts.push_back(end - begin);
            end = utf8.appendToBuffer(end, *key);
            *end++ = kEnd;
        }
    }
    m_keyStarts.push_back(end - begin);
    m_keyText.resize(end - begin);
    ++m_keysVersion;
}

std::vector<char> ChannelListModel::rowsHolding(const QString &key) const
{
    if (key.isEmpty())
        return std::vector<char>(size_t(m_channels.size()), 1);
    std::vector<char> holding(size_t(m_channels.size()), 0);
    const QByteArray needle = key.toUtf8();
    const std::string_view text(m_keyText.constData(), size_t(m_keyText.size()));
    const std::string_view wanted(needle.constData(), size_t(needle.size()));
    const size_t keys = m_keyStarts.size() - 1;
    size_t at = findSubstring(text, wanted);
    for (size_t line = 0; at != std::string_view::npos;) {
        // The matches come in order: the key holding one is found by walking on, not by a search.
        while (size_t(m_keyStarts[line + 1]) <= at)
            ++line;
        const size_t row = line / 2;
        holding[row] = 1;
        line = 2 * (row + 1);
        if (line >= keys)
            break;
        at = findSubstring(text, wanted, size_t(m_keyStarts[line]));
    }
    return holding;
}

const Channel *ChannelListModel::channelAt(int row) const
{
    return row >= 0 && row < m_channels.size() ? &m_channels[row] : nullptr;
}

void ChannelListModel::setFavourites(QSet<QString> ids)
{
    if (ids == m_favourites)
        return;
    m_favourites = std::move(ids);
    markFavourites();
    changedAll(FavouriteRole);
}

void ChannelListModel::markFavourites()
{
    m_favouriteFlags.assign(size_t(m_channels.size()), 0);
    for (qsizetype row = 0; row < m_channels.size(); ++row)
        m_favouriteFlags[size_t(row)] = m_favourites.contains(m_channels[row].id) ? 1 : 0;
}

void ChannelListModel::setNowNext(NowNext nowNext)
{
    m_nowNext = std::move(nowNext);
    refreshNowNext();
}

void ChannelListModel::refreshNowNext()
{
    changedAll(NowNextRole);
}

void ChannelListModel::changedAll(int role)
{
    if (!m_channels.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_channels.size()) - 1), {role});
}

int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    const Channel *channel = index.isValid() ? channelAt(index.row()) : nullptr;
    if (!channel)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return channel->name;
    case IdRole: return channel->id;
    case GroupRole: return m_groups[index.row()];
    case LogoRole: return channel->logo ? QUrl(*channel->logo) : QUrl();
    case FavouriteRole: return isFavourite(index.row());
    case NowNextRole: return m_nowNext ? m_nowNext(*channel) : QString();
    case NameKeyRole: return m_nameKeys[index.row()];
    case GroupKeyRole: return m_groupKeys[index.row()];
    default: return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "channelId");
    names.insert(GroupRole, "group");
    names.insert(LogoRole, "logo");
    names.insert(FavouriteRole, "favourite");
    names.insert(NowNextRole, "nowNext");
    return names;
}

}  // namespace velmora
