#pragma once

// Sizes of the shared views (sheets, dialogs, image placeholders), in logical pixels on the 4 px grid.
// Colours come from the active theme's scheme.

namespace velmora::kit {

inline constexpr int kSheetRadius = 16;
inline constexpr int kSheetHandleWidth = 36;
inline constexpr int kSheetHandleHeight = 4;
inline constexpr int kSheetHandleArea = 24;      // the strip that takes the drag
inline constexpr int kSheetMaxWidth = 720;       // wider windows centre the sheet
inline constexpr double kScrimOpacity = 0.5;
inline constexpr int kDialogWidth = 400;
inline constexpr int kDialogPadding = 24;
inline constexpr int kGap = 12;
inline constexpr int kImageRadius = 8;
inline constexpr int kImageFadeMs = 150;

}  // namespace velmora::kit
