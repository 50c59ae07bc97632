/*
 * Turns the providers, the line-up and the user's filters into what the live home lists. The
 * options come from liveProviderOptions, and resolveSelectedProvider maps a stored choice onto one
 * of them. A line-up goes through visibleLineUp, is summed up by deriveGroups, is cut to one
 * category by categoryChannels and last narrowed by matchQuery. HomeLineUp holds the slow results
 * of that path between calls: update() has to run before its accessors and channelsOf() have
 * anything to give, and it drops the picked group together with the line-up it came from.
 */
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
    // A provider without a server gives an empty key, which liveProviderOptions takes as no pool
    // at all. " Host/TV// " becomes "host/tv", so different spellings of one server meet in the
    // same key.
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
                // The first account of a server stands for its whole pool; later ones, and
                // accounts with an empty key, add nothing. The break leaves the switch, so the
                // loop goes on with the next provider.
                if (key.isEmpty() || pools.contains(key))
                    break;
                pools.insert(key);
                // The number counts pools, not accounts: the first is plain "Live TV", and with
                // pooled at 1 the second becomes "Live TV 2".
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
    // A stored shared account may have no option of its own because another account of its server
    // came first in the list. The pool key finds the option that stands for both, before the
    // fallback to the first option.
    if (isSharedXtream(*stored)) {
        const QString key = sharedLivePoolKey(*stored);
        for (const LiveProviderOption &option : options) {
            if (isSharedXtream(*option.provider) && sharedLivePoolKey(*option.provider) == key)
                return option.provider;
        }
    }
    return options.first().provider;
}

QList<GroupSummary> deriveGroups(const LineUp &channels)
{
    // By the line-up's group index: one text per group, counted without a lookup per channel.
    std::vector<int> counts(size_t(channels.groupCount()), 0);
    for (qsizetype i = 0; i < channels.size(); ++i) {
        // A negative index is a channel without a group, which counts nowhere.
        if (const qsizetype group = channels.groupIndex(i); group >= 0)
            ++counts[size_t(group)];
    }
    // Keeps the lower-cased name beside the summary, so the sort doesn't fold both names again at
    // every comparison.
    struct Keyed
    {
        QString key;
        GroupSummary summary;
    };
    std::vector<Keyed> keyed;
    for (qsizetype group = 0; group < channels.groupCount(); ++group) {
        const QString &name = channels.groupText(group);
        if (counts[size_t(group)] > 0 && !name.isEmpty())
            keyed.push_back({name.toLower(), {counts[size_t(group)], name}});
    }
    // Names that differ only in case have equal keys: they stay separate entries but end up next
    // to each other.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    QList<GroupSummary> groups;
    groups.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed)
        groups.append(std::move(k.summary));
    return groups;
}

LineUp visibleLineUp(const LineUp &channels, const ChannelPrefs &prefs)
{
    if (!prefs.hasAnyFilter())
        return channels;
    // What the filters say of a group is the same for each of its channels: judged once per group (the
    // last slot for channels without one), with no hidden id, which is then looked up per channel.
    std::vector<signed char> groupPasses(size_t(channels.groupCount()) + 1, -1);
    const QSet<QString> noIds;
    QSet<QByteArray> hiddenIds;
    for (const QString &id : prefs.hiddenChannels)
        hiddenIds.insert(id.toUtf8());
    return channels.filtered([&](qsizetype i) {
        const qsizetype group = channels.groupIndex(i);
        // -1 means not judged yet, 0 hidden, 1 passed. With three groups there are four slots, and
        // a channel without a group uses slot 3. Being a reference, it stores the verdict for the
        // later channels of the group.
        signed char &passes = groupPasses[group >= 0 ? size_t(group) : groupPasses.size() - 1];
        // The empty id and the empty set keep individually hidden channels out of this verdict;
        // otherwise one channel's answer would be reused for its whole group.
        if (passes < 0)
            passes = channelMatches(QString(), channels.group(i), prefs.categories, noIds, prefs.hiddenGroups,
                                    prefs.languages)
                ? 1
                : 0;
        if (!passes)
            return false;
        if (hiddenIds.isEmpty())
            return true;
        const QByteArrayView id = channels.idUtf8(i);
        // The id's bytes are wrapped without a copy, which works because the key is needed only
        // during this lookup.
        return !hiddenIds.contains(QByteArray::fromRawData(id.data(), id.size()));
    });
}

LineUp categoryChannels(const LineUp &visible, const CategorySelection &category, const QStringList &favourites,
                        const QStringList &recents)
{
    // Only favourites and recents look channels up by id. The other kinds return or scan the
    // line-up, so they skip building the index.
    const bool byList = category.kind == CategoryKind::favorites || category.kind == CategoryKind::recent;
    return categoryChannels(byList ? LineUpIds(visible) : LineUpIds::unindexed(visible), category, favourites,
                            recents);
}

LineUp categoryChannels(const LineUpIds &byId, const CategorySelection &category, const QStringList &favourites,
                        const QStringList &recents)
{
    const LineUp &visible = byId.lineUp();
    // The (short) id list looked up in the ids, not every channel of the line-up in the list.
    const auto pick = [&](const QStringList &ids) {
        std::vector<qsizetype> picked;
        QSet<qsizetype> taken;
        for (const QString &id : ids) {
            const qsizetype row = byId.indexOf(id);
            // Rows follow the order of the id list, not of the line-up. The ids b, x, b, a with x
            // unknown give the rows of b and a: unknown ids are skipped and a repeat keeps its
            // first place.
            if (row >= 0 && !taken.contains(row)) {
                taken.insert(row);
                picked.push_back(row);
            }
        }
        return visible.picked(picked);
    };
    switch (category.kind) {
    case CategoryKind::all: return visible;
    case CategoryKind::favorites: return pick(favourites);
    case CategoryKind::recent: return pick(recents);
    case CategoryKind::group: break;
    }
    // A group selection without a name matches no channel.
    return visible.filtered(
        [&](qsizetype i) { return visible.hasGroup(i) && category.group && visible.group(i) == *category.group; });
}

LineUp matchQuery(const LineUp &channels, const QString &query)
{
    const QString key = query.trimmed().toLower();
    if (key.isEmpty())
        return channels;
    const QStringMatcher matcher(key, Qt::CaseInsensitive);
    // Each group is matched once.
    std::vector<signed char> groupMatches(size_t(channels.groupCount()), -1);
    return channels.filtered([&](qsizetype i) {
        if (const qsizetype group = channels.groupIndex(i); group >= 0) {
            signed char &matches = groupMatches[size_t(group)];
            if (matches < 0)
                matches = matcher.indexIn(channels.groupText(group)) >= 0 ? 1 : 0;
            // A hit on the group shows all its channels, whatever their names; the name is
            // searched only when the group misses.
            if (matches)
                return true;
        }
        return matcher.indexIn(channels.name(i)) >= 0;
    });
}

LineUp shownChannels(const LineUp &visible, const CategorySelection &category, const QStringList &favourites,
                     const QStringList &recents, const QString &query)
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
    // The flag tells a derived state from the defaults clear() leaves behind, which an empty
    // line-up without filters could otherwise equal.
    if (m_derived && all.isSharedWith(m_all) && sameFilters(prefs))
        return;
    clear();
    m_all = all;
    m_filters = prefs;
    // The id map comes before the groups, since visible() reads the line-up out of it.
    m_byId = LineUpIds(visibleLineUp(m_all, m_filters));
    m_groups = deriveGroups(visible());
    m_derived = true;
}

void HomeLineUp::clear()
{
    m_derived = false;
    m_byId = LineUpIds();
    m_picked.clear();
    m_pickedCategory.reset();
    m_groups.clear();
    m_all.clear();
    m_filters = ChannelPrefs{};
}

LineUp HomeLineUp::channelsOf(const CategorySelection &category, const QStringList &favourites,
                                      const QStringList &recents)
{
    // Favourites and recents come in with each call and may have changed, so their picks aren't
    // kept; with the id map they cost one lookup per listed id.
    if (category.kind != CategoryKind::group)
        return categoryChannels(m_byId, category, favourites, recents);
    // An empty m_pickedCategory differs from every category, so the first group asked for after
    // clear() is scanned. Only the last group is held: going to another and back scans again.
    if (m_pickedCategory != category) {
        m_picked = categoryChannels(m_byId, category, favourites, recents);
        m_pickedCategory = category;
    }
    return m_picked;
}

}  // namespace velmora
