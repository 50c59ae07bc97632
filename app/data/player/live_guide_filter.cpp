/*
 * Picks and labels what the live guide lists, working on row numbers of the visible line-up.
 * Favourites and recents are turned from ids into rows by one shared look-up, while a group is
 * matched row by row on its trimmed name. The group chips are trimmed the same way, so a chip's
 * text finds its channels again. Nothing is kept between calls.
 */
#include "data/player/live_guide_filter.h"

#include "data/line_up_ids.h"

#include <algorithm>

namespace velmora {

namespace {

// The rows follow the order of ids, not that of the line-up, and an id without a row is skipped.
LineUp lookedUp(const QStringList &ids, const LineUp &visible)
{
    // A later duplicate id wins, as in the line-up's own map.
    const LineUpIds byId(visible, LineUpIds::Repeated::last);
    std::vector<qsizetype> rows;
    for (const QString &id : ids) {
        if (const qsizetype row = byId.indexOf(id); row >= 0)
            rows.push_back(row);
    }
    return visible.picked(rows);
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

QStringList liveGuideGroups(const LineUp &visible)
{
    // Each of the line-up's groups once, in the order first met.
    std::vector<char> seen(size_t(visible.groupCount()), 0);
    QStringList groups;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const qsizetype group = visible.groupIndex(i);
        // A negative index means no group and must be ruled out before the cast that indexes seen.
        if (group < 0 || seen[size_t(group)])
            continue;
        seen[size_t(group)] = 1;
        const QString trimmed = visible.groupText(group).trimmed();
        if (!trimmed.isEmpty())
            groups.append(trimmed);
    }
    // Two groups with different indexes can trim to the same text, which seen cannot tell.
    groups.removeDuplicates();
    // Stable, so names that differ only in case, such as "News" and "news", stay in the order met.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    return groups;
}

LineUp liveGuideChannels(LiveGuideTab tab, const LineUp &visible, const QStringList &favorites,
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
        // Judged once per group; a channel without one has the empty group.
        std::vector<signed char> matches(size_t(visible.groupCount()) + 1, -1);
        return visible.filtered([&](qsizetype i) {
            const qsizetype at = visible.groupIndex(i);
            // A slot is -1 until its group is judged, then 0 or 1. With 3 groups there are 4
            // slots: 0 to 2 for the groups, 3 for channels without one.
            signed char &match = matches[at >= 0 ? size_t(at) : matches.size() - 1];
            if (match < 0)
                match = visible.group(i).trimmed() == *group ? 1 : 0;
            return match != 0;
        });
    }
    }
    return visible;
}

LiveGuideRowLines liveGuideRowLines(const std::optional<EpgProgramme> &now, const std::optional<EpgProgramme> &next,
                                    const QString &group)
{
    LiveGuideRowLines lines;
    if (now)
        lines.now = QStringLiteral("NOW  ") + now->title;
    if (next)
        lines.next = QStringLiteral("NEXT  ") + next->title;
    if (!now && !next) {
        const QString trimmed = group.trimmed();
        lines.fallback = trimmed.isEmpty() ? QStringLiteral("No guide data") : trimmed;
    }
    return lines;
}

}  // namespace velmora
