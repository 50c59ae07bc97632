#pragma once

// The programme guide's fixed geometry and the plain functions that place programmes and scroll the grid.
// Nothing here depends on the window size.

#include "data/guide/epg_index.h"
#include "ui/theme/theme_tokens.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace velmora::guide {

inline constexpr int kWindowMinutes = 30 * 60;
inline constexpr int kPxPerMinute = 4;
inline constexpr int kGridWidth = kWindowMinutes * kPxPerMinute;
inline constexpr int kChannelColumn = tokens::guideChannelColumn;
inline constexpr int kRowHeight = tokens::guideRowHeight;
inline constexpr int kBlockInset = tokens::guideBlockInset;
inline constexpr int kBlockGap = tokens::guideBlockGap;
inline constexpr int kMaxBlockMinutes = 24 * 60;
inline constexpr int kRulerHeight = tokens::guideRulerHeight;
inline constexpr int kTickMinutes = 30;
inline constexpr int kNowLead = tokens::guideNowLead;
inline constexpr int kNowRefreshMs = 30'000;
inline constexpr int kScrollToNowMs = 400;
inline constexpr int kStepMs = 220;
inline constexpr int kStepMinutes = 30;
inline constexpr int kPageMinutes = 120;
inline constexpr int kToolbarOneRowWidth = tokens::guideToolbarOneRow;

// Today at the current local hour, minus 2 hours.
[[nodiscard]] QDateTime gridStartFor(const QDateTime &now);
[[nodiscard]] QDateTime windowEnd(const QDateTime &gridStart);

// Whole minutes from a to b, truncated toward zero.
[[nodiscard]] qint64 wholeMinutes(qint64 fromMs, qint64 toMs);
[[nodiscard]] qint64 wholeMinutes(const QDateTime &from, const QDateTime &to);

// Where a block sits in the programme area of its row, in px from the grid start.
struct BlockSpan
{
    int left = 0;
    int width = 0;
    bool operator==(const BlockSpan &) const = default;
};

// What a row's loop does with one programme.
enum class Placement { Skip, Place, Stop };

[[nodiscard]] Placement placementOf(qint64 startMs, qint64 stopMs, qint64 gridStartMs);
// The span of a programme that placementOf puts in the row.
[[nodiscard]] BlockSpan spanOf(qint64 startMs, qint64 stopMs, qint64 gridStartMs);

// Calls place(index, span) for each programme of the row that the grid shows and that overlaps the px
// range [fromX, toX), in start order; stops at the first programme at or after the window end. Guides
// overlap (two feeds merged, a special over the schedule): each block ends where the next one begins, so
// none covers another, and a block with no room left is not placed.
template<typename F>
void forEachBlock(const EpgIndex::Programmes &programmes, qint64 gridStartMs, int fromX, int toX, F place)
{
    qsizetype pending = -1;
    BlockSpan held;
    const auto flush = [&](int limit) {
        held.width = std::min(held.width, limit - kBlockGap - held.left);
        if (held.width > 0 && held.left + held.width > fromX)
            place(pending, held);
    };
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        const qint64 start = programmes.startMs(i);
        const qint64 stop = programmes.stopMs(i);
        const Placement p = placementOf(start, stop, gridStartMs);
        if (p == Placement::Stop)
            break;
        if (p == Placement::Skip)
            continue;
        const BlockSpan span = spanOf(start, stop, gridStartMs);
        if (pending >= 0) {
            if (held.left >= toX)
                return;  // blocks now run left to right without overlap
            flush(span.left);
        }
        pending = i;
        held = span;
    }
    if (pending >= 0 && held.left < toX)
        flush(kGridWidth + kBlockGap);
}

// The span a programme's block takes in its row, or none when it is not placed.
[[nodiscard]] std::optional<BlockSpan> blockSpanOf(const EpgIndex::Programmes &programmes, qint64 gridStartMs,
                                                   qsizetype programme);

// The x of the now marker.
[[nodiscard]] int nowX(const QDateTime &gridStart, const QDateTime &now);
// The offset that puts now 80 px from the left edge, clamped.
[[nodiscard]] int scrollToNowTarget(const QDateTime &gridStart, const QDateTime &now, int maxOffset);
// The offset moved by whole minutes, clamped.
[[nodiscard]] int moveTarget(int offset, qint64 deltaMinutes, int maxOffset);

}  // namespace velmora::guide

namespace velmora::guide {

// The guide's own type sizes and the catch-up border (the accent is the theme's).
inline constexpr int kBlockTextPx = 11;
inline constexpr int kRulerTimePx = 11;
inline constexpr int kRulerDatePx = 9;
inline constexpr int kRulerTimeTop = 16;
inline constexpr int kRulerDateTop = 2;
inline constexpr int kChannelNamePx = 12;
inline constexpr int kHeaderCountPx = 11;
inline constexpr double kHeaderLetterSpacing = 0.8;
inline constexpr int kLogoSize = 32;
inline constexpr int kLogoRadius = 4;
inline constexpr int kTvIcon = 20;
inline constexpr int kBlockRadius = 4;
inline constexpr double kLiveBorder = 1.2;
inline constexpr double kLiveFillOpacity = 0.15;
inline constexpr double kFocusLayerOpacity = 0.12;  // the focused block's state layer
inline constexpr int kReplayIcon = 10;
inline constexpr int kNowLineWidth = 2;
inline constexpr int kNowDot = 10;
inline constexpr int kTooltipDelayMs = 400;

}  // namespace velmora::guide
