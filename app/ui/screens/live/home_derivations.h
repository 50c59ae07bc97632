#pragma once

// What the live-TV home shows, derived from its sources, line-up and selection. Plain functions, so the
// rules are tested without a window; the screen re-derives them on every change, the line-up's own
// structures once per line-up (HomeLineUp).

#include "data/channel.h"
#include "data/line_up.h"
#include "data/line_up_ids.h"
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
[[nodiscard]] QList<GroupSummary> deriveGroups(const LineUp &channels);


// The line-up through its preferences: only when they hold a filter, never reordered; the rows share the
// line-up's texts.
[[nodiscard]] LineUp visibleLineUp(const LineUp &channels, const ChannelPrefs &prefs);

// The channels of a category, then narrowed by the query (lower-cased, trimmed) on name or group.
[[nodiscard]] LineUp categoryChannels(const LineUp &visible, const CategorySelection &category,
                                      const QStringList &favourites, const QStringList &recents);
// The same with the visible channels' ids (byId.lineUp() is the visible line-up) that the screen holds.
[[nodiscard]] LineUp categoryChannels(const LineUpIds &byId, const CategorySelection &category,
                                      const QStringList &favourites, const QStringList &recents);
[[nodiscard]] LineUp matchQuery(const LineUp &channels, const QString &query);
[[nodiscard]] LineUp shownChannels(const LineUp &visible, const CategorySelection &category,
                                   const QStringList &favourites, const QStringList &recents, const QString &query);

// "All channels", "Favorites", "Recent" or the group's name ("—" without one).
[[nodiscard]] QString categoryLabel(const CategorySelection &category);
[[nodiscard]] QString searchHint(const CategorySelection &category);
// What the panel says when the category shows nothing.
[[nodiscard]] QString emptyListText(const CategorySelection &category);

// What the home derives from one line-up through its filters: the visible channels, their map by id, their
// groups and the chosen group's channels. Derived once per line-up and kept while the line-up (the
// provider's value, by identity) and the filters stay the same, so showing the home again after a
// favourite, a recent, a position or the guide changed costs next to nothing on a million channels.
class HomeLineUp
{
public:
    // Derives everything again when the line-up is another value or the filters differ; else keeps it.
    void update(const LineUp &all, const ChannelPrefs &prefs);
    // Drops what was derived (the line-up failed or went).
    void clear();

    [[nodiscard]] const LineUp &visible() const { return m_byId.lineUp(); }
    // A repeated id maps to its first channel.
    [[nodiscard]] const LineUpIds &byId() const { return m_byId; }
    [[nodiscard]] const QList<GroupSummary> &groups() const { return m_groups; }
    [[nodiscard]] qsizetype allCount() const { return m_all.size(); }
    [[nodiscard]] qsizetype hiddenCount() const { return m_all.size() - visible().size(); }

    // As categoryChannels over visible(); a group's channels are picked once per line-up and group.
    [[nodiscard]] LineUp channelsOf(const CategorySelection &category, const QStringList &favourites,
                                    const QStringList &recents);

private:
    [[nodiscard]] bool sameFilters(const ChannelPrefs &prefs) const;

    bool m_derived = false;
    // Held, so no other line-up can take its place in memory and pass for it.
    LineUp m_all;
    ChannelPrefs m_filters;
    LineUpIds m_byId;  // over the visible channels
    QList<GroupSummary> m_groups;
    std::optional<CategorySelection> m_pickedCategory;
    LineUp m_picked;
};

}  // namespace velmora
