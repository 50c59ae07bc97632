#pragma once

// Sizes and the fixed colours of the film and series pages, beside the shared ones of theme_tokens.h. The
// header's colours sit on the artwork, so they are the same in both themes.

#include <QColor>

namespace velmora::tokens {

inline constexpr int detailHeaderHeight = 320;  // the film page's header, expanded
inline constexpr int detailBarHeight = 56;      // the bar it collapses to
inline constexpr int detailPosterWidth = 160;   // the film's poster, 2:3
inline constexpr int detailPosterBar = 4;       // the resume bar along its bottom edge
inline constexpr int detailTitleLines = 2;
inline constexpr int seriesHeaderHeight = 260;
inline constexpr int seriesPosterWidth = 120;
inline constexpr int seriesPosterHeight = 180;
inline constexpr int seriesTitleLines = 2;
inline constexpr int seriesOverviewLines = 4;
inline constexpr int seasonChipsHeight = 48;
inline constexpr int episodeBadge = 36;         // the round number badge of an episode row
inline constexpr int episodePlotLines = 2;
inline constexpr int extraTileWidth = 200;      // a trailer's tile, 16:9
inline constexpr int detailRailGap = 10;

inline constexpr QRgb detailBackdropFill = 0xFF14161A;  // behind the artwork, and without one
inline constexpr QRgb detailOnArtwork = 0xFFFFFFFF;
inline constexpr QRgb detailArtworkShade = 0xB0000000;  // the bar over the artwork once collapsed

}  // namespace velmora::tokens
