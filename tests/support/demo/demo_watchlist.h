#pragma once

// The demo Plex account's watchlist: two library films, a library series and a film the libraries do not
// hold, each with a drawn poster that the account service serves under /library/metadata/<key>/thumb/1.

#include "fake_plex_server.h"
#include "fake_server.h"

namespace velmora::demo {

void serveDemoWatchlist(test::FakeServer &http, test::FakePlexTv &plexTv);

}  // namespace velmora::demo
