#include "ui/screens/guide/guide_filters.h"

#include <QHash>

#include <algorithm>

namespace velmora::guide {

QList<Channel> guideChannels(const LineUp &channels, const EpgIndex &index)
{
    const EpgIndex::ChannelMap map = index.byChannel();
    QList<Channel> out;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const std::optional<QString> guideId = channels.epgChannelId(i);
        if (guideId && map.contains(*guideId))
            out.append(channels.at(i));
    }
    return out;
}

void GuideLineUp::update(const LineUp &channels, const EpgIndex &index)
{
    if (m_derived && m_lineUp.isSharedWith(channels) && m_index.sharesStorageWith(index))
        return;
    m_lineUp = channels;
    m_index = index;
    m_guideChannels = guideChannels(channels, index);
    m_groups = guide::groups(m_guideChannels);
    m_derived = true;
}

QList<Channel> filterChannels(const QList<Channel> &guideChannels, EpgFilterKind filter,
                              const std::optional<QString> &group, const QStringList &favorites,
                              const QStringList &recents)
{
    switch (filter) {
    case EpgFilterKind::all:
        return guideChannels;
    case EpgFilterKind::favorites: {
        const QSet<QString> ids(favorites.begin(), favorites.end());
        QList<Channel> out;
        for (const Channel &c : guideChannels)
            if (ids.contains(c.id))
                out.append(c);
        return out;
    }
    case EpgFilterKind::recent: {
        QHash<QString, qsizetype> byId;
        for (qsizetype i = 0; i < guideChannels.size(); ++i)
            byId.insert(guideChannels[i].id, i);
        QList<Channel> out;
        for (const QString &id : recents) {
            const auto it = byId.constFind(id);
            if (it != byId.cend())
                out.append(guideChannels[*it]);
        }
        return out;
    }
    case EpgFilterKind::group: {
        if (!group)
            return guideChannels;
        QList<Channel> out;
        for (const Channel &c : guideChannels)
            if (c.group && c.group->trimmed() == *group)
                out.append(c);
        return out;
    }
    }
    return guideChannels;
}

QStringList groups(const QList<Channel> &channels)
{
    QStringList names;
    QSet<QString> seen;
    for (const Channel &c : channels) {
        if (!c.group)
            continue;
        const QString name = c.group->trimmed();
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        names.append(name);
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return names;
}

bool matchesSearch(const Channel &channel, const EpgIndex &index, const QString &query, const QDateTime &now)
{
    return GuideSearch(query, index, now).matches(channel);
}

GuideSearch::GuideSearch(const QString &query, const EpgIndex &index, const QDateTime &now)
    : m_key(query.trimmed().toLower())
    , m_matcher(m_key, Qt::CaseInsensitive)
    , m_byChannel(index.byChannel())
    , m_nowMs(now.toMSecsSinceEpoch())
{
}

bool GuideSearch::matches(const Channel &channel) const
{
    if (m_key.isEmpty())
        return true;
    if (m_matcher.indexIn(channel.name) >= 0)
        return true;
    if (channel.group && m_matcher.indexIn(*channel.group) >= 0)
        return true;
    if (!channel.epgChannelId)
        return false;
    // The titles of what nowFor and nextFor give, read without making whole programmes.
    const EpgIndex::Programmes list = m_byChannel.value(*channel.epgChannelId);
    if (const auto on = list.indexOnAt(m_nowMs); on && m_matcher.indexIn(list.title(*on)) >= 0)
        return true;
    if (const auto next = list.indexNextAfter(m_nowMs); next && m_matcher.indexIn(list.title(*next)) >= 0)
        return true;
    return false;
}

}  // namespace velmora::guide
