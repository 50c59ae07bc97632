// The fake servers' media really plays: an Emby stream URL and a Plex HLS URL, through libmpv.

#include "test_main.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_client.h"
#include "fake_emby_server.h"
#include "fake_plex_server.h"
#include "platform/media/media_player.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Opens the link in a real player and waits for the end of the clip. The QVERIFY macros return
// from this helper alone, so a caller's next lines still run after a failure here.
void playsToTheEnd(const QString &url)
{
    MediaPlayerOptions options;
    // Sound goes to a null output and playback is untimed, so the test needs no audio device and
    // does not have to sit through the clip at normal speed.
    options.extraOptions = {{"ao", "null"}, {"untimed", "yes"}, {"ao-null-untimed", "yes"}};
    MediaPlayer player(options);
    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
    auto opened = runTask(player.open(url));
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    // An error ends the wait too, so a broken stream fails at once instead of using up the 20
    // seconds; the next line tells the two endings apart.
    QVERIFY(waitUntil([&] { return player.state().completed || !errors.isEmpty(); }, 20s));
    QVERIFY(errors.isEmpty());
    // Reaching the end is not enough: a stream cut down to a stub would also complete, so the
    // length must be over 4.5 seconds.
    QVERIFY2(player.state().duration > 4500ms, qPrintable(QString::number(player.state().duration.count())));
}

}  // namespace

class TestServerPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each server reads the key in a link only under its own name, as their current releases do.
    void embyStream_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("emby") << int(ProviderKind::emby);
        QTest::addRow("jellyfin") << int(ProviderKind::jellyfin);
    }
    void embyStream()
    {
        QFETCH(int, kind);
        FakeServer http;
        FakeEmbyServer emby(http, "/emby");
        emby.readKeysAs(ProviderKind(kind) == ProviderKind::jellyfin ? FakeEmbyServer::Keys::jellyfin
                                                                     : FakeEmbyServer::Keys::emby);
        const QString user = emby.addUser("alice", "pw");
        const QString movie = emby.addMovie("Clip", 2024, 5);
        const IptvProvider source = sources::mediaServer(ProviderKind(kind), "e", emby.url(), emby.tokenFor(user), user);
        playsToTheEnd(EmbyJellyfinClient::fromProvider(source).streamUrl(movie, "mp4"));
        // At least one request, since a player may ask for the same file more than once.
        QVERIFY(http.count("GET", "/emby/Videos/" + movie + "/stream.mp4") >= 1);
    }

    void plexHls()
    {
        FakeServer http;
        FakePlexServer plex(http, "/plex");
        const QString section = plex.addSection("Films", "movie");
        const QString movie = plex.addMovie(section, "Clip", 2024, 5);
        playsToTheEnd(PlexClient(plex.url(), plex.token()).hlsUrl(movie));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestServerPlayback)
#include "tst_server_playback.moc"
