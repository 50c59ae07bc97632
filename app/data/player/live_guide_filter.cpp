#include "data/player/live_guide_filter.h"

#include <QHash>

#include <algorithm>

namespace velmora {

namespace {

QString trimmedGroup(const Channel &channel)
{
    return channel.group.value_or(QString()).trimmed();
}

QList<Channel> lookedUp(const QStringList &ids, const QList<Channel> &visible)
{
    // A later duplicate id wins, as in the line-up's own map.
    QHash<QString, qsizetype> byId;
    byId.reserve(visible.size());
    for (qsizetype i = 0; i < visible.size(); ++i)
        byId.insert(visible[i].id, i);
    QList<Channel> channels;
    for (const QString &id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.cend())
            channels.append(visible[*found]);
    }
    return channels;
}

}  // namespace

QString liveGuideTabLabel(LiveGuideTab tab)
{
    switch (tab) {
    case LiveGuideTab::all:
        return QStringLiteral("All");
    case LiveGuideTab::favorites:
        return QStringLiteral("Favorites");
    case LiveGuideTab::recent:
        return QStringLiteral("Recent");
    case LiveGuideTab::group:
        return QStringLiteral("Group");
    }
    return {};
}

QStringList liveGuideGroups(const QList<Channel> &visible)
{
    QStringList groups;
    for (const Channel &channel : visible) {
        const QString group = trimmedGroup(channel);
        if (!group.isEmpty())
            groups.append(group);
    }
    groups.removeDuplicates();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return groups;
}

QList<Channel> liveGuideChannels(LiveGuideTab tab, const QList<Channel> &visible, const QStringList &favorites,
                                 const QStringList &recents, const std::optional<QString> &group)
{
    switch (tab) {
    case LiveGuideTab::all:
        return visible;
    case LiveGuideTab::favorites:
        return lookedUp(favorites, visible);
    case LiveGuideTab::recent:
        return lookedUp(recents, visible);
    case LiveGuideTab::group: {
        if (!group)
            return visible;
        QList<Channel> channels;
        for (const Channel &channel : visible)
            if (trimmedGroup(channel) == *group)
                channels.append(channel);
        return channels;
    }
    }
    return visible;
}

}  // namespace velmora
