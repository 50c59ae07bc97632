#pragma once

// Sizes of the search page, the command palette and the history page, beside the shared ones of
// theme_tokens.h.

namespace velmora::tokens {

// A search result's poster-shaped thumbnail.
inline constexpr int resultThumbWidth = 40;
inline constexpr int resultThumbHeight = 56;

// The command palette's box over the routed pages.
inline constexpr int paletteMaxWidth = 560;
inline constexpr int paletteMaxHeight = 540;
inline constexpr int paletteTop = 96;
inline constexpr double paletteScrimOpacity = 0.54;

// The history page's chart and rows.
inline constexpr int chartRowHeight = 80;
inline constexpr int chartBarMax = 64;
inline constexpr int chartBarMin = 2;
inline constexpr int chartBarRadius = 3;
inline constexpr int chartColumnGap = 3;  // either side of a bar's column
inline constexpr int chartAnimationMs = 280;
inline constexpr int historyProgressWidth = 56;
inline constexpr int historyIcon = 20;

}  // namespace velmora::tokens
