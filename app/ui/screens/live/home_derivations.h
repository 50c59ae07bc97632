#pragma once

// What the live-TV home shows, derived from its sources, line-up and selection. Plain functions, so the
// rules are tested without a window; the screen re-derives them on every change.

#include "data/channel.h"
#include "data/live/channel_prefs.h"
#include "data/sources/iptv_provider.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

enum class CategoryKind { all, favorites, recent, group };

struct CategorySelection
{
    CategoryKind kind = CategoryKind::all;
    std::optional<QString> group;  // only for the group kind

    [[nodiscard]] static CategorySelection all() { return {}; }
    [[nodiscard]] static CategorySelection favorites() { return {CategoryKind::favorites, std::nullopt}; }
    [[nodiscard]] static CategorySelection recent() { return {CategoryKind::recent, std::nullopt}; }
    [[nodiscard]] static CategorySelection ofGroup(QString name) { return {CategoryKind::group, std::move(name)}; }

    bool operator==(const CategorySelection &) const = default;
};

struct LiveProviderOption
{
    IptvProviderPtr provider;
    QString label;
};

struct GroupSummary
{
    int count = 0;
    QString name;

    bool operator==(const GroupSummary &) const = default;
};

// The sources that can be picked, in their order; shared Xtream accounts of one server pool into one
// "Live TV" option (then "Live TV 2", ...); library sources give none.
[[nodiscard]] QList<LiveProviderOption> liveProviderOptions(const QList<IptvProviderPtr> &providers);
// The server address trimmed, without trailing slashes, lower-cased.
[[nodiscard]] QString sharedLivePoolKey(const IptvProvider &provider);
// options must not be empty.
[[nodiscard]] IptvProviderPtr resolveSelectedProvider(const IptvProviderPtr &stored,
                                                      const QList<LiveProviderOption> &options);
// Counts per non-empty group name, sorted by the lower-cased name.
[[nodiscard]] QList<GroupSummary> deriveGroups(const QList<Channel> &channels);


// The line-up through its preferences: only when they hold a filter, never reordered.
[[nodiscard]] QList<Channel> visibleLineUp(const QList<Channel> &channels, const ChannelPrefs &prefs);

// The channels of a category, then narrowed by the query (lower-cased, trimmed) on name or group.
[[nodiscard]] QList<Channel> categoryChannels(const QList<Channel> &visible, const CategorySelection &category,
                                              const QStringList &favourites, const QStringList &recents);
// The same with the visible channels' map by id (channelsById) that the screen already holds.
[[nodiscard]] QList<Channel> categoryChannels(const QList<Channel> &visible, const QHash<QString, const Channel *> &byId,
                                              const CategorySelection &category, const QStringList &favourites,
                                              const QStringList &recents);
[[nodiscard]] QList<Channel> matchQuery(const QList<Channel> &channels, const QString &query);
[[nodiscard]] QList<Channel> shownChannels(const QList<Channel> &visible, const CategorySelection &category,
                                           const QStringList &favourites, const QStringList &recents,
                                           const QString &query);

// "All channels", "Favorites", "Recent" or the group's name ("—" without one).
[[nodiscard]] QString categoryLabel(const CategorySelection &category);
[[nodiscard]] QString searchHint(const CategorySelection &category);
// What the panel says when the category shows nothing.
[[nodiscard]] QString emptyListText(const CategorySelection &category);

// A repeated id maps to its first channel.
[[nodiscard]] QHash<QString, const Channel *> channelsById(const QList<Channel> &channels);

}  // namespace velmora
