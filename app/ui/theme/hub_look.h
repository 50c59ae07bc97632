#pragma once

// The library hub's own sizes and the colours that sit on pictures (the same in both themes).

#include <QColor>

namespace velmora::hub_look {

// The hero carousel.
inline constexpr double heroAspect = 7.0 / 3.0;  // width / height
inline constexpr int heroRotationMs = 7000;
inline constexpr int heroFadeMs = 700;
inline constexpr int heroDotMs = 240;
inline constexpr int heroDotWide = 18;
inline constexpr int heroDotNarrow = 8;
inline constexpr int heroDotHeight = 6;
inline constexpr int heroDotGap = 6;
inline constexpr QRgb heroDotIdle = 0x8CFFFFFF;      // white at 55 %
inline constexpr QRgb heroShade = 0xCC000000;        // 80 % black at the gradients' dark ends
inline constexpr double heroShadeTop = 0.45;         // the bottom gradient starts here
inline constexpr double heroShadeRight = 0.70;       // the left gradient ends here
inline constexpr QRgb heroBarTrack = 0x3DFFFFFF;     // white at 24 %
inline constexpr int heroTitle = 32;
inline constexpr int heroPadding = 32;
inline constexpr int heroTextWidth = 560;

// Rails.
inline constexpr int posterTileWidth = 140;
inline constexpr int posterRailHeight = 290;
inline constexpr int skeletonHeight = 200;
inline constexpr int channelTileWidth = 132;
inline constexpr int channelLogoHeight = 84;
inline constexpr int channelRailHeight = 140;
inline constexpr int channelGlyph = 32;
inline constexpr int continueTileWidth = 240;
inline constexpr int continueRailHeight = 200;
inline constexpr QRgb continueShade = 0x99000000;    // 60 % black at the frame's bottom
inline constexpr int playIcon = 28;
inline constexpr int railGap = 14;

// "My Media".
inline constexpr int mediaTileWidth = 230;
inline constexpr int mediaTileHeight = 130;
inline constexpr int mediaRailHeight = 150;
inline constexpr double collageOpacity = 0.55;
inline constexpr QRgb mediaShade = 0xCC000000;       // 80 % black at the bottom left
inline constexpr int mediaBar = 3;
inline constexpr int mediaIcon = 90;
inline constexpr QRgb mediaIconColor = 0x2EFFFFFF;   // white at 18 %
inline constexpr int mediaDot = 8;
inline constexpr int mediaLabel = 18;
// One hue per tile: the gradient's two stops and the accent, in the row's order.
struct MediaColours
{
    QRgb from;
    QRgb to;
    QRgb accent;
};
inline constexpr MediaColours mediaColours[] = {
    {0xFF3A0F12, 0xFF120607, 0xFFFF4D5E},  // Live TV
    {0xFF2A1740, 0xFF0D0716, 0xFFB07CFF},  // Movies
    {0xFF0E2A3F, 0xFF060F17, 0xFF4DB5FF},  // TV Shows
    {0xFF1B1F45, 0xFF080A1A, 0xFF8A9BFF},  // Tonight
    {0xFF0F3326, 0xFF05120D, 0xFF3DDC97},  // Downloads
    {0xFF3D2A0C, 0xFF140E04, 0xFFFFB547},  // History
};

// The AI card.
inline constexpr int sparkleBox = 36;
inline constexpr double sparkleTint = 0.16;

}  // namespace velmora::hub_look
