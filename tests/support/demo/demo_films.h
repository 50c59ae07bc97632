#pragma once

// The demo film library's breadth: films of many genres, studios, decades and casts, a few without a
// poster of their own (TMDB has pictures of most of them) and one very long title.

#include "fake_emby_server.h"

#include <QList>
#include <QPair>
#include <QString>

namespace velmora::demo {

void addDemoFilms(test::FakeEmbyServer &emby);
// The demo films without a server poster that TMDB knows.
[[nodiscard]] QList<QPair<QString, int>> demoFilmsOnTmdbOnly();

}  // namespace velmora::demo
