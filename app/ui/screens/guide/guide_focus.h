#pragma once

// Where the guide's keyboard focus goes: from one programme block to its neighbour in the row, and to the
// block of another row at the same place in time. Plain functions over a row's laid-out blocks.

#include "ui/screens/guide/guide_layout.h"

#include <QList>

#include <optional>
#include <utility>

namespace velmora::guide {

using PlacedBlock = std::pair<qsizetype, BlockSpan>;

// The blocks the row shows, left to right.
[[nodiscard]] QList<PlacedBlock> placedBlocks(const EpgIndex::Programmes &programmes, qint64 gridStartMs);
// The block under x px, else the first one after x, else the last one before it; none in an empty row.
[[nodiscard]] std::optional<qsizetype> blockNear(const EpgIndex::Programmes &programmes, qint64 gridStartMs, int x);
// The block step places away from programme (-1 the one before, +1 the one after); none past either end.
[[nodiscard]] std::optional<qsizetype> blockBeside(const EpgIndex::Programmes &programmes, qint64 gridStartMs,
                                                   qsizetype programme, int step);
// The offset that brings [left, left + width) into a view of viewWidth px, moving as little as it can.
[[nodiscard]] int revealTarget(int offset, int viewWidth, const BlockSpan &span, int maxOffset);

}  // namespace velmora::guide
