#pragma once

// The demo server: an Xtream Codes panel, an M3U playlist, XMLTV guides, logos and live streams that
// really play, all on 127.0.0.1, for looking at the application with data and for tests that need real
// streams. Test infrastructure, not a product feature.
//
//   /player_api.php?username=&password=[&action=]   panel (demo / demo50k, password demo-pass)
//   /get.php?username=&password=                   the account's M3U export
//   /xmltv.php?username=&password=                 the account's guide
//   /playlist.m3u, /epg.xml                        a plain M3U source and its guide
//   /live/<user>/<password>/<id>.ts | .m3u8        an account's live stream, looping TS or HLS
//   /timeshift/<user>/<password>/<min>/<start>/<id>.ts   catch-up: the clip, with Range
//   /stream/<id>.ts, /hls/<id>/index.m3u8           the plain playlist's streams
//   /stall/<id>.ts                                 a plain stream that goes quiet after kStallAfterSeconds
//   /logos/<id>.png                                a drawn logo
//   /emby/..., /plex/...                           media-server libraries (see demo_media_servers.h)
//   /ai/v1/...                                     an OpenAI-style AI service (tests/support/fake_ai_server.h)
//   /tmdb/3/..., /tmdb/t/p/...                     a TMDB-like service and its images (demo_tmdb.h)
//   /latest-<platform>.json                        an update offer (demo_updates.h)

#include "demo_media_servers.h"
#include "demo_streams.h"
#include "demo_tmdb.h"
#include "demo_updates.h"
#include "fake_server.h"

namespace velmora::demo {

class DemoServer : public test::FakeServer
{
    Q_OBJECT
public:
    static constexpr double kStallAfterSeconds = 1;

    // The media made by the build, next to the test clips.
    [[nodiscard]] static QString defaultMediaDir();

    // Port 0 picks a free one; isListening() tells whether the port could be had.
    explicit DemoServer(quint16 port = 0, const QString &mediaDir = defaultMediaDir(), QObject *parent = nullptr);

    // False when the media could not be read; the panel still answers then.
    [[nodiscard]] bool hasMedia() const { return m_streams.isReady(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void addRoutes();
    [[nodiscard]] test::FakeReply hlsPlaylist(const QString &segmentPrefix) const;

    DemoStreams m_streams;
    std::unique_ptr<DemoMediaServers> m_mediaServers;
    std::unique_ptr<DemoUpdates> m_updates;
    std::unique_ptr<DemoTmdb> m_tmdb;
};

}  // namespace velmora::demo
