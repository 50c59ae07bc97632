#include "ui/screens/guide/guide_layout.h"

#include <algorithm>

namespace velmora::guide {

QDateTime gridStartFor(const QDateTime &now)
{
    const QTime hour(now.time().hour(), 0);
    return QDateTime(now.date(), hour, now.timeSpec()).addSecs(-2 * 3600);
}

QDateTime windowEnd(const QDateTime &gridStart)
{
    return gridStart.addSecs(qint64(kWindowMinutes) * 60);
}

qint64 wholeMinutes(qint64 fromMs, qint64 toMs)
{
    return (toMs - fromMs) / 60'000;
}

qint64 wholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return wholeMinutes(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
}

Placement placementOf(qint64 startMs, qint64 stopMs, qint64 gridStartMs)
{
    const qint64 endMs = gridStartMs + qint64(kWindowMinutes) * 60'000;
    if (gridStartMs >= stopMs)
        return Placement::Skip;
    if (startMs >= endMs)
        return Placement::Stop;
    return Placement::Place;
}

BlockSpan spanOf(qint64 startMs, qint64 stopMs, qint64 gridStartMs)
{
    const qint64 endMs = gridStartMs + qint64(kWindowMinutes) * 60'000;
    const qint64 from = std::max(startMs, gridStartMs);
    const qint64 to = std::min(stopMs, endMs);
    const qint64 minutes = std::clamp<qint64>(wholeMinutes(from, to), 1, kMaxBlockMinutes);
    return {int(wholeMinutes(gridStartMs, from) * kPxPerMinute), int(minutes * kPxPerMinute - kBlockGap)};
}

std::optional<BlockSpan> blockSpanOf(const EpgIndex::Programmes &programmes, qint64 gridStartMs,
                                     qsizetype programme)
{
    std::optional<BlockSpan> found;
    forEachBlock(programmes, gridStartMs, 0, kGridWidth, [&](qsizetype i, const BlockSpan &span) {
        if (i == programme)
            found = span;
    });
    return found;
}

int nowX(const QDateTime &gridStart, const QDateTime &now)
{
    return int(wholeMinutes(gridStart, now) * kPxPerMinute);
}

int scrollToNowTarget(const QDateTime &gridStart, const QDateTime &now, int maxOffset)
{
    const qint64 target = wholeMinutes(gridStart, now) * kPxPerMinute - kNowLead;
    return int(std::clamp<qint64>(target, 0, std::max(0, maxOffset)));
}

int moveTarget(int offset, qint64 deltaMinutes, int maxOffset)
{
    return int(std::clamp<qint64>(offset + deltaMinutes * kPxPerMinute, 0, std::max(0, maxOffset)));
}

}  // namespace velmora::guide
