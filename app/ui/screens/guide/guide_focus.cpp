#include "ui/screens/guide/guide_focus.h"

#include <algorithm>

namespace velmora::guide {

QList<PlacedBlock> placedBlocks(const EpgIndex::Programmes &programmes, qint64 gridStartMs)
{
    QList<PlacedBlock> out;
    forEachBlock(programmes, gridStartMs, 0, kGridWidth,
                 [&](qsizetype i, const BlockSpan &span) { out.append({i, span}); });
    return out;
}

std::optional<qsizetype> blockNear(const EpgIndex::Programmes &programmes, qint64 gridStartMs, int x)
{
    const QList<PlacedBlock> blocks = placedBlocks(programmes, gridStartMs);
    if (blocks.isEmpty())
        return std::nullopt;
    for (const auto &[i, span] : blocks) {
        if (x < span.left + span.width + kBlockGap)
            return i;
    }
    return blocks.last().first;
}

std::optional<qsizetype> blockBeside(const EpgIndex::Programmes &programmes, qint64 gridStartMs,
                                     qsizetype programme, int step)
{
    const QList<PlacedBlock> blocks = placedBlocks(programmes, gridStartMs);
    const auto at = std::find_if(blocks.cbegin(), blocks.cend(),
                                 [programme](const PlacedBlock &b) { return b.first == programme; });
    if (at == blocks.cend())
        return std::nullopt;
    const qsizetype to = (at - blocks.cbegin()) + step;
    if (to < 0 || to >= blocks.size())
        return std::nullopt;
    return blocks[to].first;
}

int revealTarget(int offset, int viewWidth, const BlockSpan &span, int maxOffset)
{
    int target = offset;
    if (span.left + span.width > offset + viewWidth)
        target = span.left + span.width - viewWidth + kBlockGap;
    if (span.left < target)
        target = span.left - kBlockGap;  // a block wider than the view shows its start
    return std::clamp(target, 0, std::max(0, maxOffset));
}

}  // namespace velmora::guide
