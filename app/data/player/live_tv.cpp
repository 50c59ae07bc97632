/*
 * Works out where a zap or a step back goes in the visible line-up, and how far a programme has
 * run. The pending zap is the one piece of state: it stays until it is replaced or until a caller
 * with the matching id takes it. The rest depends on the arguments alone.
 */
#include "data/player/live_tv.h"

#include <algorithm>

namespace velmora {

namespace {

std::optional<QString> &pendingZap()
{
    static std::optional<QString> value;
    return value;
}

}  // namespace

std::optional<Channel> neighborChannel(const LineUp &visible, const QString &currentId, int delta)
{
    const qsizetype count = visible.size();
    if (count == 0)
        return std::nullopt;
    const qsizetype index = visible.indexOfId(currentId);
    if (index < 0)
        return std::nullopt;
    // The remainder keeps the sign of its left side, hence the added count: with 5 channels, index
    // 0 and delta -1 give -1, then 4.
    const qsizetype next = ((index + delta) % count + count) % count;
    return visible.at(next);
}

std::optional<Channel> zapTarget(const LineUp &visible, const QString &currentId, int delta)
{
    std::optional<Channel> neighbour = neighborChannel(visible, currentId, delta);
    if (neighbour && neighbour->id == currentId)
        return std::nullopt;
    return neighbour;
}

void setPendingZapChannelId(const QString &id)
{
    pendingZap() = id;
}

std::optional<QString> pendingZapChannelId()
{
    return pendingZap();
}

bool takePendingZap(const QString &channelId)
{
    // With nothing pending this differs from any id, the empty one included.
    if (pendingZap() != channelId)
        return false;
    pendingZap().reset();
    return true;
}

std::optional<Channel> previousRecentChannel(const QStringList &recents, const LineUp &visible,
                                             const QString &currentId)
{
    for (const QString &id : recents) {
        if (id == currentId)
            continue;
        if (const qsizetype at = visible.indexOfId(id); at >= 0)
            return visible.at(at);
    }
    return std::nullopt;
}

std::optional<double> programmeProgress(const QDateTime &start, const QDateTime &stop, const QDateTime &now)
{
    const qint64 length = start.secsTo(stop);
    if (length <= 0)
        return std::nullopt;
    const double elapsed = double(start.secsTo(now));
    // A 3600 s programme 900 s in gives 0.25; a time before the start gives 0, one after the stop
    // 1.
    return std::clamp(elapsed / double(length), 0.0, 1.0);
}

}  // namespace velmora
