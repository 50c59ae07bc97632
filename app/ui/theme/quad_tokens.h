#pragma once

// Sizes of the multi-view: its tiles and channel pickers (the shared scale is in theme_tokens.h).

#include "ui/theme/theme_tokens.h"

namespace velmora::tokens {

inline constexpr int quadSlotCard = 190;      // a slot's card in the picker's strip
inline constexpr int quadSlotStrip = 64;      // the strip's height
// The four-channel picker: its four cards side by side, with the sheet's margins, inside the 960 px minimum.
inline constexpr int quadPickerWidth = 4 * quadSlotCard + 3 * space2 + 2 * space6;
inline constexpr int quadTileLogo = 28;       // the logo in a tile's bottom bar
inline constexpr int quadTileLogoLarge = 38;  // the same in the focus layout's big tile
inline constexpr int quadTileInset = 2;       // the video inside the widest frame
inline constexpr int quadErrorWidth = 280;    // a failed tile's message, at most

}  // namespace velmora::tokens

namespace velmora::tokens {

inline constexpr int quadGap = 10;            // between tiles and around the grid
inline constexpr int quadFocusColumn = 280;   // the focus layout's column of small tiles
inline constexpr int quadChromeFadeMs = 180;

}  // namespace velmora::tokens
