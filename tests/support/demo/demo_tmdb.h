#pragma once

// The demo server's TMDB-like service under /tmdb: every film and series of the demo libraries, with drawn
// posters and backdrops, and for each film the next three films of the demo as its similar titles.
//
//   API base and image base: <demo>/tmdb, key "demo-tmdb-key"

#include "fake_tmdb_server.h"

namespace velmora::demo {

inline constexpr QLatin1StringView kDemoTmdbKey{"demo-tmdb-key"};

class DemoTmdb
{
public:
    explicit DemoTmdb(test::FakeServer &http);

private:
    test::FakeTmdbService m_service;
};

}  // namespace velmora::demo
