#pragma once

// The television hub's own sizes, timings and colours: a near-black page seen from a sofa, the same in
// both themes, with its own accent (kTvAccentColor).

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QSize>

namespace velmora::tv_look {

inline constexpr QRgb accent = kTvAccentColor;
inline constexpr QRgb page = 0xFF07070B;           // near-black
inline constexpr QRgb surface = 0xFF16161E;        // a tile's placeholder, the banner's box
inline constexpr QRgb onPage = 0xFFFFFFFF;
inline constexpr QRgb onAccent = 0xFF14110F;       // dark text and icons on the accent
inline constexpr QRgb dimText = 0xB3FFFFFF;        // 70 % white: subtitles, the empty state's text
inline constexpr QRgb faintFill = 0x33FFFFFF;      // a secondary hero button's translucent white
inline constexpr QRgb thinBorder = 0x29FFFFFF;     // an unfocused channel tile's light border
inline constexpr QRgb glow = 0x8CFF9B6A;           // the accent's glow round a focused tile
inline constexpr QRgb dropShadow = 0x99000000;
inline constexpr QRgb heroShade = 0xF207070B;      // where the hero's shades are thickest
inline constexpr QRgb chromeShade = 0xD9000000;    // the top bar's band at its top edge
inline constexpr QRgb progressTrack = 0x66000000;
inline constexpr QRgb slideBar = 0x66FFFFFF;

// Page.
inline constexpr int pageMarginX = 48;
inline constexpr int heroHeight = 540;
inline constexpr int heroEmptyHeight = 320;        // the hero's place when there is nothing to show
inline constexpr int heroGap = 24;                 // between the hero and the first rail
inline constexpr int railGap = 16;                 // between rails
inline constexpr int chromeHeight = 96;            // the top bar's shaded band
inline constexpr int chromeTop = 20;
inline constexpr int textBrand = 22;
inline constexpr int brandLetterSpacing = 2;
inline constexpr int textHeroTitle = 44;
inline constexpr int textHeroSubtitle = 17;
inline constexpr int textRailTitle = 20;
inline constexpr int textTileTitle = 14;
inline constexpr int textTileSubtitle = 12;
inline constexpr int textButton = 15;
inline constexpr int textEmptyTitle = 28;
inline constexpr int textEmptyBody = 16;

// Hero.
inline constexpr int heroRotationMs = 9000;
inline constexpr int heroFadeMs = 700;
inline constexpr int heroBarsMs = 200;
inline constexpr int heroTextWidth = 640;          // the title column at the lower left
inline constexpr int heroBottom = 56;              // the buttons above the hero's bottom edge
inline constexpr int slideBarWidth = 14;
inline constexpr int slideBarCurrentWidth = 36;
inline constexpr int slideBarHeight = 4;
inline constexpr int slideBarGap = 6;

// Buttons.
inline constexpr int buttonHeight = 48;
inline constexpr int buttonPadX = 22;
inline constexpr int buttonIcon = 22;
inline constexpr int buttonGap = 10;               // between a button's icon and its label
inline constexpr int chromeButton = 44;            // a top-bar pill's height (and its width unfocused)
inline constexpr int heroButtonMs = 140;
inline constexpr int chromeButtonMs = 160;
inline constexpr int buttonGlow = 10;

// Tiles and rails.
inline constexpr QSize wideTile{320, 180};         // continue watching
inline constexpr QSize posterTile{160, 230};       // recently added films and series
inline constexpr QSize channelTile{200, 120};
inline constexpr int wideRailList = 220;
inline constexpr int posterRailList = 260;
inline constexpr int channelRailList = 150;
inline constexpr int tileTextBand = 40;            // the focused tile's title and subtitle under it
inline constexpr int tileGap = 20;                 // between two tiles of a rail
inline constexpr int tileRadius = 12;
inline constexpr int ringWidth = 3;
inline constexpr int ringGlow = 12;
inline constexpr double focusScale = 1.08;
inline constexpr int tileLift = 6;
inline constexpr int channelLift = 4;
inline constexpr int tileProgress = 4;
inline constexpr int channelLogoInset = 18;
inline constexpr int focusMs = 160;
inline constexpr int centringMs = 240;

// Empty state and update banner.
inline constexpr int emptyMaxWidth = 720;
inline constexpr int bannerTop = 84;               // just below the top bar
inline constexpr int bannerPad = 16;
inline constexpr int bannerBorder = 2;
inline constexpr int bannerRadius = 14;

}  // namespace velmora::tv_look
