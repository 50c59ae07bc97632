#pragma once

// Sizes of the downloads and recordings lists (the shared scale is in theme_tokens.h).

namespace velmora::tokens {

inline constexpr int offlineListWidth = 760;    // the rows' centred column
inline constexpr int offlineRowButton = 36;     // an icon button painted at a row's end
inline constexpr int recordingBox = 44;         // a recording's icon box
inline constexpr int recordingProgressGap = 6;  // between a recording's line and its progress block
inline constexpr int movingBarMs = 1400;        // one sweep of a progress bar without a total
inline constexpr int movingBarFrameMs = 33;

}  // namespace velmora::tokens
