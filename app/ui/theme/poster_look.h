#pragma once

// The poster card's own colours and sizes: the same on both themes, since they sit on the picture.

#include <QColor>

namespace velmora::poster_look {

inline constexpr QRgb shade = 0x66000000;          // the bottom of the shade over the picture
inline constexpr double shadeStart = 0.7;          // the shade is clear above this part of the height
inline constexpr QRgb badgeText = 0xFF000000;      // on the accent count badge
inline constexpr QRgb sourceBadge = 0x8C000000;    // 55 % black
inline constexpr QRgb ratingPill = 0xA6000000;     // 65 % black
inline constexpr QRgb progressTrack = 0x8A000000;  // 54 % black
inline constexpr QRgb star = 0xFFFFB400;
inline constexpr QRgb onPicture = 0xFFFFFFFF;
inline constexpr QRgb countShadow = 0x3C000000;

inline constexpr int radius = 8;            // the poster box
inline constexpr int inset = 6;             // badges from the edges
inline constexpr int countRadius = 8;
inline constexpr int countPadX = 6;
inline constexpr int countPadY = 2;
inline constexpr int sourceRadius = 6;
inline constexpr int sourcePad = 3;
inline constexpr int sourceIcon = 12;
inline constexpr int pillRadius = 6;
inline constexpr int pillPadX = 6;
inline constexpr int pillPadY = 3;
inline constexpr int starSize = 11;
inline constexpr int starGap = 2;
inline constexpr int ratingText = 10;
inline constexpr int titleGap = 6;
inline constexpr int subtitleGap = 2;
inline constexpr int placeholderIcon = 32;
inline constexpr int progress = 3;
inline constexpr double hoverScale = 1.04;
inline constexpr int hoverMs = 160;
inline constexpr int longPressMs = 500;

// Rails and grids of the library pages.
inline constexpr int railTileWidth = 130;
inline constexpr int railHeight = 250;
inline constexpr int railGap = 10;
inline constexpr int gridRowGap = 14;
inline constexpr int gridColumnGap = 10;
inline constexpr double gridCellAspect = 0.55;  // width / height
inline constexpr int titleGridGap = 8;          // the bucket, collection and person grids, both ways

}  // namespace velmora::poster_look
