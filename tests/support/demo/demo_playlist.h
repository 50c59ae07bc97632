#pragma once

// The demo server's M3U playlists: a plain one whose channels alternate between looping MPEG-TS and HLS,
// and the Xtream-style get.php export of an account.

#include "demo_lineup.h"

#include <QByteArray>
#include <QString>

namespace velmora::demo {

// Points its guide at <base>/epg.xml.
[[nodiscard]] QByteArray plainPlaylist(const DemoLineup &lineup, const QString &baseUrl);
// Stream URLs on the account's /live/<user>/<password>/ paths, as panels export them.
[[nodiscard]] QByteArray accountPlaylist(const DemoLineup &lineup, const QString &baseUrl, const QString &username,
                                         const QString &password);

}  // namespace velmora::demo
