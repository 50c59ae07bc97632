#pragma once

// The demo server's media-server libraries: an Emby-style library under /emby and a Plex Media Server
// under /plex, with films, series, seasons, episodes, collections, resume items and drawn posters, whose
// media is the demo clip; both hold "Harbour Lights" (2018), spelt apart only in case and a trailing blank.
// And the Plex account service at the root (/users/sign_in.json, /api/v2/..., /api/resources, the
// watchlist and Discover) with one account whose server is the /plex library; a PIN started for linking
// is authorised for that account a few seconds later.
//
//   Emby:  user "demo", password "demo-pass"
//   Plex:  server token "demo-plex-token"; account "demo" / "demo-pass" with the same token

#include "fake_emby_server.h"
#include "fake_plex_server.h"

namespace velmora::demo {

inline constexpr QLatin1StringView kDemoPlexToken{"demo-plex-token"};
inline constexpr QLatin1StringView kDemoPlexEmail{"demo@velmora.example"};

class DemoMediaServers
{
public:
    // clip: the demo's MPEG-TS clip of clipSeconds.
    DemoMediaServers(test::FakeServer &http, const QByteArray &clip, double clipSeconds);

private:
    test::FakeEmbyServer m_emby;
    test::FakePlexServer m_plex;
    test::FakePlexTv m_plexTv;
};

// A drawn poster with the title on it (needs a GUI application for the fonts).
[[nodiscard]] QByteArray posterPng(const QString &title, const QString &id);

}  // namespace velmora::demo
