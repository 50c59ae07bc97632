#pragma once

// Chapters for the demo library's episodes, fitted to the demo clip so that one playback shows the whole
// run: "Skip Intro" at the start, then the credits' UP NEXT card counting down to the next episode.

#include "fake_emby_server.h"

namespace velmora::demo {

// Intro from 0, the episode from a quarter of the clip, end credits over its last five twelfths.
void addDemoEpisodeChapters(test::FakeEmbyServer &emby, double clipSeconds);

}  // namespace velmora::demo
