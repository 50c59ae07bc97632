#pragma once

// What the library's first film shows on its page in the demo: a trailer and an extra, a resume point on
// the server, and artwork on TMDB.

#include "fake_emby_server.h"

#include <QList>
#include <QPair>
#include <QString>

namespace velmora::demo {

void addDemoFilmExtras(test::FakeEmbyServer &emby);
// The films whose artwork TMDB has for their pages.
[[nodiscard]] QList<QPair<QString, int>> demoFilmsWithArtwork();

}  // namespace velmora::demo
