#pragma once

// The player page's picture-in-picture rules that do not depend on the page: which streams the host's
// player can take, and the texts the page shows.

#include <QString>

#include <chrono>

namespace velmora::pip {

// HLS and MP4-family URLs (by their lower-cased form): what the macOS host's system player takes.
[[nodiscard]] bool acceptsUrl(const QString &url);
// Whether this build's host can show url in its floating window. Elsewhere than on macOS the window plays
// through libmpv, which takes every stream the full player does.
[[nodiscard]] bool hostPlays(const QString &url);


[[nodiscard]] QString unsupportedStreamText();
// "PiP failed: " and the detail as given (an empty detail stays empty).
[[nodiscard]] QString failedText(const QString &detail);
[[nodiscard]] QString buttonLabel(bool active);

inline constexpr std::chrono::milliseconds kMessageDuration{4000};

}  // namespace velmora::pip
