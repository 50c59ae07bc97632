#include "ui/screens/live/home_derivations.h"

#include "data/live/channel_taxonomy.h"

#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// How many channels ahead a pass over a line-up asks for the text it is about to read.
constexpr qsizetype kAhead = 8;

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
    // Each channel's group text lies elsewhere on the heap: over 50,000 channels waiting for it, one
    // channel at a time, costs more than the counting, so it is asked for a few channels ahead.
    const qsizetype size = channels.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (i + kAhead < size) {
            if (const std::optional<QString> &ahead = channels[i + kAhead].group)
                __builtin_prefetch(ahead->constData());
        }
        const std::optional<QString> &group = channels[i].group;
        if (!group || group->isEmpty())
            continue;
        if (!runGroup || !(*runGroup == *group)) {
            flush();
            runGroup = &*group;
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
    // From the end, so a repeated id keeps its first channel, the one the categories pick; each id's text
    // is asked for a few channels ahead, as in deriveGroups.
    for (qsizetype i = channels.size() - 1; i >= 0; --i) {
        if (i >= kAhead)
            __builtin_prefetch(channels[i - kAhead].id.constData());
        byId.insert(channels[i].id, &channels[i]);
    }
    return byId;
}

QList<Channel> categoryChannels(const QList<Channel> &visible, const CategorySelection &category,
                                const QStringList &favourites, const QStringList &recents)
{
    const bool byList = category.kind == CategoryKind::favorites || category.kind == CategoryKind::recent;
    return categoryChannels(visible, byList ? channelsById(visible) : QHash<QString, const Channel *>(), category,
                            favourites, recents);
}

QList<Channel> categoryChannels(const QList<Channel> &visible, const QHash<QString, const Channel *> &byId,
                                const CategorySelection &category, const QStringList &favourites,
                                const QStringList &recents)
{
    // The (short) id list looked up in the map, not every channel of the line-up in the list.
    const auto pick = [&byId](const QStringList &ids) {
        QList<Channel> picked;
        QSet<const Channel *> taken;
        for (const QString &id : ids) {
            const Channel *channel = byId.value(id);
            if (channel && !taken.contains(channel)) {
                taken.insert(channel);
                picked.append(*channel);
            }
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

bool HomeLineUp::sameFilters(const ChannelPrefs &prefs) const
{
    // Only what visibleLineUp reads; marking the setup done changes nothing shown.
    return prefs.languages == m_filters.languages && prefs.categories == m_filters.categories
        && prefs.hiddenGroups == m_filters.hiddenGroups && prefs.hiddenChannels == m_filters.hiddenChannels;
}

void HomeLineUp::update(const LineUp &all, const ChannelPrefs &prefs)
{
    if (m_derived && all.isSharedWith(m_all) && sameFilters(prefs))
        return;
    clear();
    m_all = all;
    m_filters = prefs;
    m_visible = visibleLineUp(m_all.toList(), m_filters);
    m_byId = channelsById(m_visible);
    m_groups = deriveGroups(m_visible);
    m_derived = true;
}

void HomeLineUp::clear()
{
    m_derived = false;
    m_byId.clear();
    m_picked.clear();
    m_pickedCategory.reset();
    m_groups.clear();
    m_visible.clear();
    m_all.clear();
    m_filters = ChannelPrefs{};
}

QList<Channel> HomeLineUp::channelsOf(const CategorySelection &category, const QStringList &favourites,
                                      const QStringList &recents)
{
    if (category.kind != CategoryKind::group)
        return categoryChannels(m_visible, m_byId, category, favourites, recents);
    if (m_pickedCategory != category) {
        m_picked = categoryChannels(m_visible, m_byId, category, favourites, recents);
        m_pickedCategory = category;
    }
    return m_picked;
}

}  // namespace velmora
