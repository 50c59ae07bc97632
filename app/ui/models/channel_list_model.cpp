/*
 * Serves a line-up of channels as a flat Qt list and keeps lower-cased search text beside it.
 * Setting new items swaps the line-up inside a model reset and rebuilds what is derived from it:
 * the group keys, the joined name text with its start offsets, and the favourite flags. A search
 * scans the joined text and turns match offsets back into rows, so text, offsets and line-up must
 * describe the same rows. Changes to favourites or now/next text leave the rows in place and are
 * announced for the whole list under one role.
 */
#include "ui/models/channel_list_model.h"

#include "platform/substring_search.h"

#include <QStringEncoder>
#include <QUrl>

#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

constexpr char kEnd = '\xff';

// UTF-8 uses bytes from 0x80 up only inside multi-byte characters, so one such byte settles it.
// Empty text counts as ASCII.
bool isAscii(QUtf8StringView text)
{
    for (const char c : QByteArrayView(text.data(), text.size())) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

ChannelListModel::ChannelListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ChannelListModel::setItems(LineUp channels)
{
    beginResetModel();
    m_channels = std::move(channels);
    m_groupKeys.clear();
    m_groupKeys.reserve(m_channels.groupCount());
    for (qsizetype g = 0; g < m_channels.groupCount(); ++g)
        m_groupKeys << m_channels.groupText(g).toLower();
    joinKeys();
    // The favourite ids outlive the old rows, so their flags are worked out again for the new
    // ones.
    markFavourites();
    endResetModel();
}

void ChannelListModel::joinKeys()
{
    // Lower-cased once here, not on every keystroke of a search over a million rows.
    const qsizetype rows = m_channels.size();
    // One byte more per name for kEnd. Lower-casing can change the byte length of a non-ASCII
    // name, so this is an estimate that saves regrowth, not a limit.
    qsizetype room = 0;
    for (qsizetype row = 0; row < rows; ++row)
        room += m_channels.nameUtf8(row).size() + 1;
    m_keyText.clear();
    m_keyText.reserve(room);
    m_keyStarts.clear();
    m_keyStarts.reserve(size_t(rows) + 1);
    // Stateless: a lone surrogate at the end of one key must not pair with the start of the next.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    for (qsizetype row = 0; row < rows; ++row) {
        if (m_keyText.size() >= qsizetype(std::numeric_limits<quint32>::max()))
            throw std::length_error("channel names too large");
        m_keyStarts.push_back(quint32(m_keyText.size()));
        const QUtf8StringView name = m_channels.nameUtf8(row);
        if (isAscii(name)) {
            const qsizetype at = m_keyText.size();
            m_keyText.append(name.data(), name.size());
            // The pointers are taken after the append, which may move the buffer, and cover just
            // the bytes added for this row.
            for (char *c = m_keyText.data() + at, *end = m_keyText.data() + m_keyText.size(); c != end; ++c) {
                if (*c >= 'A' && *c <= 'Z')
                    *c = char(*c - 'A' + 'a');
            }
        } else {
            m_keyText.append(QByteArray(utf8.encode(name.toString().toLower())));
        }
        m_keyText.append(kEnd);
    }
    // The extra entry lets row + 1 be read for the last row too: the names "A" and "BC" give
    // starts 0, 2 and 5.
    m_keyStarts.push_back(quint32(m_keyText.size()));
    m_keyText.squeeze();
    ++m_keysVersion;
}

QString ChannelListModel::nameKey(int row) const
{
    return m_channels.name(row).toLower();
}

const QString &ChannelListModel::groupKey(int row) const
{
    // A reference is returned, so the case without a group needs a string that outlives the call.
    static const QString none;
    const qsizetype group = m_channels.groupIndex(row);
    return group >= 0 ? m_groupKeys.at(group) : none;
}

std::vector<char> ChannelListModel::rowsHolding(const QString &key) const
{
    const size_t rows = size_t(m_channels.size());
    if (key.isEmpty())
        return std::vector<char>(rows, 1);
    std::vector<char> holding(rows, 0);
    if (rows == 0)
        return holding;
    // A group's text is tested once and the answer handed to its rows through their group index.
    std::vector<char> groupHolds(size_t(m_groupKeys.size()), 0);
    bool anyGroup = false;
    for (qsizetype g = 0; g < m_groupKeys.size(); ++g) {
        if (m_groupKeys.at(g).contains(key)) {
            groupHolds[size_t(g)] = 1;
            anyGroup = true;
        }
    }
    if (anyGroup) {
        for (size_t row = 0; row < rows; ++row) {
            const qsizetype group = m_channels.groupIndex(qsizetype(row));
            if (group >= 0 && groupHolds[size_t(group)])
                holding[row] = 1;
        }
    }
    const QByteArray needle = key.toUtf8();
    const std::string_view text(m_keyText.constData(), size_t(m_keyText.size()));
    const std::string_view wanted(needle.constData(), size_t(needle.size()));
    size_t at = findSubstring(text, wanted);
    // With "news", "sport" and "newsline" the starts are 0, 5, 11 and 20. Looking for "news" hits
    // 0 and marks row 0, goes on from 5, hits 11 and walks to row 2. Going on from the next key's
    // start skips further hits in a marked row, and the final entry, the text's end, stops the
    // walk.
    for (size_t row = 0; at != std::string_view::npos;) {
        // The matches come in order: the key holding one is found by walking on, not by a search.
        while (size_t(m_keyStarts[row + 1]) <= at)
            ++row;
        holding[row] = 1;
        if (++row >= rows)
            break;
        at = findSubstring(text, wanted, size_t(m_keyStarts[row]));
    }
    return holding;
}

qsizetype ChannelListModel::heldBytes() const
{
    qsizetype bytes = m_keyText.capacity() + qsizetype(m_keyStarts.capacity() * sizeof(quint32))
        + qsizetype(m_favouriteFlags.capacity());
    // QString stores UTF-16, two bytes for each unit of capacity.
    for (const QString &key : m_groupKeys)
        bytes += qsizetype(sizeof(QString)) + key.capacity() * 2;
    return bytes;
}

std::optional<Channel> ChannelListModel::channelAt(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return std::nullopt;
    return m_channels.at(row);
}

QString ChannelListModel::idAt(int row) const
{
    return row >= 0 && row < m_channels.size() ? m_channels.id(row) : QString();
}

void ChannelListModel::setFavourites(QSet<QString> ids)
{
    if (ids == m_favourites)
        return;
    m_favourites = std::move(ids);
    // The flags come first, because views answer the signal by reading FavouriteRole, which is
    // served from them.
    markFavourites();
    changedAll(FavouriteRole);
}

void ChannelListModel::markFavourites()
{
    // Sized to the rows even without favourites, since isFavourite indexes it by row.
    m_favouriteFlags.assign(size_t(m_channels.size()), 0);
    if (m_favourites.isEmpty())
        return;
    // The (short) favourites looked up as UTF-8 ids, not every row's id made into a QString.
    QSet<QByteArray> wanted;
    wanted.reserve(m_favourites.size());
    for (const QString &id : std::as_const(m_favourites))
        wanted.insert(id.toUtf8());
    for (qsizetype row = 0; row < m_channels.size(); ++row) {
        const QByteArrayView id = m_channels.idUtf8(row);
        // fromRawData borrows the line-up's bytes without a copy, which is enough for a lookup
        // that keeps nothing.
        m_favouriteFlags[size_t(row)] = wanted.contains(QByteArray::fromRawData(id.data(), id.size())) ? 1 : 0;
    }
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
    // An empty list has no first or last index to put in the signal.
    if (!m_channels.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_channels.size()) - 1), {role});
}

int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_channels.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return m_channels.name(row);
    case IdRole: return m_channels.id(row);
    case GroupRole: return m_channels.group(row);
    case LogoRole: {
        const std::optional<QString> logo = m_channels.logo(row);
        return logo ? QUrl(*logo) : QUrl();
    }
    case FavouriteRole: return isFavourite(row);
    // The function runs anew on each request, so nothing here goes stale; without one the text is
    // empty.
    case NowNextRole: return m_nowNext ? m_nowNext(m_channels.at(row)) : QString();
    case NameKeyRole: return nameKey(row);
    case GroupKeyRole: return groupKey(row);
    default: return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    // Starts from Qt's own names so that the standard roles keep theirs. The two key roles get no
    // name and are reached by number.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "channelId");
    names.insert(GroupRole, "group");
    names.insert(LogoRole, "logo");
    names.insert(FavouriteRole, "favourite");
    names.insert(NowNextRole, "nowNext");
    return names;
}

}  // namespace velmora
