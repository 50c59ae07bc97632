#pragma once

// The sizes every screen takes its spacing, corners and text from. A screen names a token, never a number.

namespace velmora::tokens {

// A 4 px grid.
inline constexpr int space1 = 4;
inline constexpr int space2 = 8;
inline constexpr int space3 = 12;
inline constexpr int space4 = 16;
inline constexpr int space6 = 24;
inline constexpr int space8 = 32;

inline constexpr int radiusSmall = 6;   // fields, skeleton bars
inline constexpr int radiusMedium = 8;  // snack bars, posters
inline constexpr int radiusCard = 12;   // cards and tiles
inline constexpr int radiusPill = 18;   // buttons

// Text sizes in px.
inline constexpr int textCaption = 12;
inline constexpr int textBody = 14;
inline constexpr int textHeading = 16;
inline constexpr int textTitle = 18;
inline constexpr int textIcon = 22;
inline constexpr int textDisplay = 24;
inline constexpr int textHeroIcon = 48;
inline constexpr int iconSize = 22;       // line icons in bars and cards
inline constexpr int iconSmall = 18;      // icons beside a card's text

// Widths of content columns.
inline constexpr int columnNarrow = 320;
inline constexpr int columnMessage = 360;

// Tile pictures.
inline constexpr int profileTile = 120;

// Shared views: bottom sheets, dialogs, images.
inline constexpr int sheetRadius = 16;
inline constexpr int sheetHandleWidth = 36;
inline constexpr int sheetHandleHeight = 4;
inline constexpr int sheetHandleArea = 24;  // the strip that takes the drag
inline constexpr int sheetMaxWidth = 720;   // wider windows centre the sheet
inline constexpr double scrimOpacity = 0.5;
inline constexpr int dialogWidth = 400;
inline constexpr int imageFadeMs = 150;

// Live TV over the player: the zap banner and the floating mini player.
inline constexpr int zapBannerTop = 76;
inline constexpr int zapBannerMaxWidth = 560;
inline constexpr int miniHeaderHeight = 34;
inline constexpr int miniFooterHeight = 36;
inline constexpr int miniIconButton = 26;
inline constexpr int miniTimeWidth = 42;

inline constexpr int focusRingWidth = 2;
inline constexpr int focusGlow = 6;
inline constexpr int focusAnimationMs = 140;

// The home hub.
inline constexpr int hubMaxWidth = 1180;      // the banners' column on wide windows
inline constexpr int thinBar = 4;             // a determinate progress line inside a card
inline constexpr int buttonSpinner = 16;      // a spinner standing in for a button's label
inline constexpr int pageSpinner = 36;        // a page's short wait
inline constexpr int chipHeight = 28;         // a status pill; its radius is half of it

}  // namespace velmora::tokens
