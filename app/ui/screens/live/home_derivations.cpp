#include "ui/screens/live/home_derivations.h"

#include "data/live/channel_taxonomy.h"

#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

bool isSharedXtream(const IptvProvider &provider)
{
    return provider.kind == ProviderKind::xtream && provider.shared;
}

}  // namespace

QString sharedLivePoolKey(const IptvProvider &provider)
{
    QString key = provider.server.value_or(QString()).trimmed();
    while (key.endsWith(u'/'))
        key.chop(1);
    return key.toLower();
}

QList<LiveProviderOption> liveProviderOptions(const QList<IptvProviderPtr> &providers)
{
    QList<LiveProviderOption> options;
    QSet<QString> pools;
    int pooled = 0;
    for (const IptvProviderPtr &provider : providers) {
        if (!provider)
            continue;
        switch (provider->kind) {
        case ProviderKind::xtream:
            if (provider->shared) {
                const QString key = sharedLivePoolKey(*provider);
                if (key.isEmpty() || pools.contains(key))
                    break;
                pools.insert(key);
                options.append({provider, pooled == 0 ? QStringLiteral("Live TV")
                                                      : QStringLiteral("Live TV %1").arg(pooled + 1)});
                ++pooled;
                break;
            }
            options.append({provider, provider->name});
            break;
        case ProviderKind::m3u: options.append({provider, provider->name}); break;
        case ProviderKind::emby:
        case ProviderKind::jellyfin:
        case ProviderKind::plex: break;
        }
    }
    return options;
}

IptvProviderPtr resolveSelectedProvider(const IptvProviderPtr &stored, const QList<LiveProviderOption> &options)
{
    if (options.isEmpty())
        return nullptr;
    if (!stored)
        return options.first().provider;
    for (const LiveProviderOption &option : options) {
        if (option.provider->id == stored->id)
            return option.provider;
    }
    if (isSharedXtream(*stored)) {
        const QString key = sharedLivePoolKey(*stored);
        for (const LiveProviderOption &option : options) {
            if (isSharedXtream(*option.provider) && sharedLivePoolKey(*option.provider) == key)
                return option.provider;
        }
    }
    return options.first().provider;
}

QList<GroupSummary> deriveGroups(const QList<Channel> &channels)
{
    QHash<QString, int> counts;
    // Line-ups come mostly in runs of one group: a run costs one lookup.
    const QString *runGroup = nullptr;
    int run = 0;
    const auto flush = [&] {
        if (runGroup && run > 0)
            counts[*runGroup] += run;
        run = 0;
    };
    for (const Channel &channel : channels) {
        if (!channel.group || channel.group->isEmpty())
            continue;
        if (!runGroup || *runGroup != *channel.group) {
            flush();
            runGroup = &*channel.group;
        }
        ++run;
    }
    flush();
    struct Keyed
    {
        QString key;
        GroupSummary summary;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        keyed.push_back({it.key().toLower(), {it.value(), it.key()}});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    QList<GroupSummary> groups;
    groups.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed)
        groups.append(std::move(k.summary));
    return groups;
}

QList<Channel> visibleLineUp(const QList<Channel> &channels, const ChannelPrefs &prefs)
{
    if (!prefs.hasAnyFilter())
        return channels;
    QList<Channel> visible;
    visible.reserve(channels.size());
    for (const Channel &channel : channels) {
        if (channelMatches(channel, prefs.categories, prefs.hiddenChannels, prefs.hiddenGroups, prefs.languages))
            visible.append(channel);
    }
    return visible;
}

QHash<QString, const Channel *> channelsById(const QList<Channel> &channels)
{
    QHash<QString, const Channel *> byId;
    byId.reserve(channels.size());
    for (const Channel &channel : channels)
        byId.insert(channel.id, &channel);
    return byId;
}

QList<Channel> categoryChannels(const QList<Channel> &visible, const CategorySelection &category,
                                const QStringList &favourites, const QStringList &recents)
{
    // One pass over the line-up with a lookup in the (short) id list, then the list's order.
    const auto pick = [&visible](const QStringList &ids) {
        QHash<QString, qsizetype> slotOf;
        slotOf.reserve(ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i)
            slotOf.insert(ids[i], i);
        std::vector<const Channel *> slots(size_t(ids.size()), nullptr);
        for (const Channel &channel : visible) {
            const auto it = slotOf.constFind(channel.id);
            if (it != slotOf.cend() && !slots[size_t(*it)])
                slots[size_t(*it)] = &channel;
        }
        QList<Channel> picked;
        for (const Channel *channel : slots) {
            if (channel)
                picked.append(*channel);
        }
        return picked;
    };
    switch (category.kind) {
    case CategoryKind::all: return visible;
    case CategoryKind::favorites: return pick(favourites);
    case CategoryKind::recent: return pick(recents);
    case CategoryKind::group: break;
    }
    QList<Channel> inGroup;
    for (const Channel &channel : visible) {
        if (channel.group && category.group && *channel.group == *category.group)
            inGroup.append(channel);
    }
    return inGroup;
}

QList<Channel> matchQuery(const QList<Channel> &channels, const QString &query)
{
    const QString key = query.trimmed().toLower();
    if (key.isEmpty())
        return channels;
    const QStringMatcher matcher(key, Qt::CaseInsensitive);
    QList<Channel> matching;
    matching.reserve(channels.size());
    for (const Channel &channel : channels) {
        if (matcher.indexIn(channel.name) >= 0 || (channel.group && matcher.indexIn(*channel.group) >= 0))
            matching.append(channel);
    }
    return matching;
}

QList<Channel> shownChannels(const QList<Channel> &visible, const CategorySelection &category,
                             const QStringList &favourites, const QStringList &recents, const QString &query)
{
    return matchQuery(categoryChannels(visible, category, favourites, recents), query);
}

QString categoryLabel(const CategorySelection &category)
{
    switch (category.kind) {
    case CategoryKind::all: return QStringLiteral("All channels");
    case CategoryKind::favorites: return QStringLiteral("Favorites");
    case CategoryKind::recent: return QStringLiteral("Recent");
    case CategoryKind::group: break;
    }
    return category.group.value_or(QStringLiteral("—"));
}

QString searchHint(const CategorySelection &category)
{
    return QStringLiteral("Search ") + categoryLabel(category) + QStringLiteral("…");
}

QString emptyListText(const CategorySelection &category)
{
    switch (category.kind) {
    case CategoryKind::favorites: return QStringLiteral("No favorites yet — tap the star on any channel.");
    case CategoryKind::recent: return QStringLiteral("No recently played channels.");
    default: return QStringLiteral("No channels match.");
    }
}

}  // namespace velmora
