#pragma once

// Sizes of the continue-watching, tonight and Plex watchlist pages, beside the shared ones of
// theme_tokens.h, and the watchlist tile's marks, which sit on the picture and look the same in both themes.

#include <QRgb>

namespace velmora::tokens {

// The watchlist grid: as many columns as fit tiles of at most this width.
inline constexpr int watchlistTileMaxWidth = 160;
inline constexpr double watchlistCellAspect = 0.55;  // width / height, the title under the poster included
inline constexpr int watchlistRowGap = 12;
inline constexpr int watchlistColumnGap = 10;
inline constexpr int watchlistPadding = 12;
inline constexpr int watchlistYearGap = 2;

// "In library" and the remove button on a watchlist poster.
inline constexpr int watchlistBadgeInset = 6;
inline constexpr int watchlistBadgeRadius = 4;
inline constexpr int watchlistBadgePadX = 6;
inline constexpr int watchlistBadgePadY = 2;
inline constexpr int watchlistBadgeText = 10;
inline constexpr QRgb watchlistBadgeInk = 0xFF000000;
inline constexpr int watchlistRemoveInset = 4;
inline constexpr int watchlistRemoveIcon = 18;
inline constexpr int watchlistRemovePad = 4;  // around the icon inside its circle
inline constexpr QRgb watchlistRemoveFill = 0x8C000000;  // 55 % black
inline constexpr QRgb watchlistRemoveInk = 0xFFFFFFFF;

// Tonight's rows: the start time in a circle, the title and channel beside it, a play icon at the end.
inline constexpr int tonightClock = 44;
inline constexpr int tonightClockText = 11;
inline constexpr int tonightPlayIcon = 22;

// The continue-watching page's rail, clear of the bar above it.
inline constexpr int continuePageTop = 8;

}  // namespace velmora::tokens
