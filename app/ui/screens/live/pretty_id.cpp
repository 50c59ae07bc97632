/*
 * Turns colon-separated item ids and track overrides into the texts and the order a list of
 * overrides shows. The functions work on their arguments alone and keep no state.
 */
#include "ui/screens/live/pretty_id.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace velmora {

PrettyId prettyId(const QString &id)
{
    const QStringList parts = id.split(u':');
    // An id with fewer than three parts is shown unchanged and counts as live.
    if (parts.size() < 3)
        return {id, QStringLiteral("live")};
    // Colons after the second belong to the item's own id: "x:vod:a:b" becomes "Movie #a:b".
    const QString rest = parts.mid(2).join(u':');
    const QString &kind = parts[1];
    if (kind == QLatin1String("vod"))
        return {QStringLiteral("Movie #") + rest, QStringLiteral("vod")};
    if (kind == QLatin1String("episode"))
        return {QStringLiteral("Episode #") + rest, QStringLiteral("episode")};
    // A series shares the kind "episode" and differs only in its label.
    if (kind == QLatin1String("series"))
        return {QStringLiteral("Series #") + rest, QStringLiteral("episode")};
    return {QStringLiteral("Channel #") + rest, QStringLiteral("live")};
}

QString overrideSubtitle(const ChannelTrackOverride &override)
{
    QStringList parts;
    if (override.a && !override.a->isEmpty())
        parts << QStringLiteral("Audio · ") + *override.a;
    if (override.s && !override.s->isEmpty())
        parts << QStringLiteral("Subs · ") + *override.s;
    return parts.join(QStringLiteral("   "));
}

ChannelTrackOverrides sortedOverrides(ChannelTrackOverrides overrides)
{
    // Sorting positions, not the entries: GCC 12 misreads moves of the optional texts inside the sort.
    std::vector<qsizetype> order(size_t(overrides.size()));
    for (qsizetype i = 0; i < overrides.size(); ++i)
        order[size_t(i)] = i;
    // The stable sort keeps entries with equal ids in their incoming order.
    std::stable_sort(order.begin(), order.end(),
                     [&overrides](qsizetype a, qsizetype b) { return overrides[a].first < overrides[b].first; });
    ChannelTrackOverrides sorted;
    sorted.reserve(overrides.size());
    for (qsizetype i : order)
        sorted.append(overrides[i]);
    return sorted;
}

}  // namespace velmora
