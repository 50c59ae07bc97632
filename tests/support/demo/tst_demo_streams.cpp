// The demo server as the application sees it: its panel, playlist and guide read by the real clients and
// parsers, and its TS and HLS streams played by the real libmpv into a video view on xcb.

#include "test_main.h"
#include "demo_panel.h"
#include "demo_server.h"
#include "task_wait.h"

#include "data/guide/xmltv_parser.h"
#include "data/live/m3u_parser.h"
#include "data/live/xtream_api.h"
#include "data/player/tracked_players.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "platform/net/http_client.h"

#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>
#include <QTest>

#include <algorithm>

using namespace velmora;
using namespace velmora::demo;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Share of sampled pixels that are clearly not black.
double litShare(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    qint64 all = 0;
    // Every fourth pixel in both directions is enough: a 640x360 image gives 160 x 90 = 14,400
    // samples instead of 230,400.
    for (int y = 0; y < rgb.height(); y += 4)
        for (int x = 0; x < rgb.width(); x += 4, ++all) {
            const QRgb p = rgb.pixel(x, y);
            // The three channels are added up, so a grey of 30 each sums to 90 and still counts as
            // dark, while 31 each gives 93 and counts as lit.
            lit += qRed(p) + qGreen(p) + qBlue(p) > 90 ? 1 : 0;
        }
    // An empty image has no samples and counts as dark instead of dividing by zero.
    return all ? double(lit) / double(all) : 0;
}

// Grabs the widget again and again until more than 30 percent of the samples are lit, or gives up
// at the limit. A window that stays black never gets there, so true means a picture was really
// drawn.
bool showsFrames(QWidget *widget, std::chrono::milliseconds limit = 10s)
{
    return waitUntil([&] { return litShare(widget->grab().toImage()) > 0.3; }, limit);
}

// Any response that is not ok comes back as an empty body, so a caller cannot tell a refusal from
// a failed request or an empty document.
QByteArray fetch(const QString &url)
{
    HttpClient http;
    auto response = runTask(http.get(url));
    return response.ok() ? response.value().body : QByteArray();
}

// A shown window filled by a video surface with a live-profile player attached.
struct Screen
{
    // Declared before the player, so it is destroyed after this struct has let go of its reference
    // to the player.
    QWidget top;
    // Owned by the window as its Qt child; nothing here deletes it.
    VideoSurface *surface = new VideoSurface(&top);
    std::shared_ptr<MediaPlayer> player;

    Screen(QSize size, TrackedPlayers &players)
        : player(players.create(TrackedPlayerProfile::liveTv))
    {
        auto *layout = new QVBoxLayout(&top);
        // Without margins the surface fills the whole window, so a grab of the window samples
        // video and not a border.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(surface);
        top.resize(size);
        top.show();
        surface->setPlayer(player.get());
    }
};

}  // namespace

// All tests share one demo server and one player registry. Players are made through the registry,
// which lets cleanup dispose of them after each test even when a check returned early.
class TestDemoStreams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before the others and runs none of them if a check here fails, so a
    // wrong platform or missing clips are reported once and not as a series of timeouts.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_server.isListening());
        QVERIFY2(m_server.hasMedia(), qPrintable(DemoServer::defaultMediaDir()));
        // Set before the first player is created, since these options apply at creation: mpv's
        // null audio output needs no sound device, and decoding stays in software.
        MediaPlayer::setExtraCreationOptions({{"ao", "null"}, {"hwdec", "no"}});
    }

    // Runs after each test function and each data row, when the test's local Screen is already
    // gone, so no player carries over into the next row.
    void cleanup() { QVERIFY(runTask(m_players.disposeAll()).ok()); }

    void panelReadsAsChannels_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qsizetype>("channels");
        QTest::addRow("small line-up") << QString(kDemoUser) << qsizetype(40);
        QTest::addRow("50,000 streams") << QString(kLargeUser) << qsizetype(50'000);
    }

    // Goes through the calls in the order a client needs them: account first, then the category
    // names, then the channels, which take those names to fill in their groups.
    void panelReadsAsChannels()
    {
        QFETCH(QString, user);
        QFETCH(qsizetype, channels);
        const XtreamApi api(XtreamCredentials(m_server.url(), user, QString(kDemoPassword)));
        auto account = runTask(api.accountInfo());
        QVERIFY2(account.ok(), qPrintable(account.message()));
        QCOMPARE(account.value()[QStringLiteral("user_info")][QStringLiteral("auth")].toInt(), 1);

        auto names = runTask(api.liveCategoryNames());
        QVERIFY2(names.ok(), qPrintable(names.message()));
        // The 50,000-stream row has far more to transfer and parse, hence a limit of its own,
        // scaled by the test helper.
        auto list = runTask(api.liveChannels(QStringLiteral("demo"), names.value()), scaledLimit(15s));
        QVERIFY2(list.ok(), qPrintable(list.message()));
        QCOMPARE(list.value().size(), channels);
        const auto &all = list.value();
        QVERIFY(std::all_of(all.begin(), all.end(), [](const Channel &c) { return c.group.has_value(); }));
        // These three look for at least one awkward entry in either line-up: a channel without a
        // logo, one with catch-up and archive days, and one whose name is longer than 60
        // characters.
        QVERIFY(std::any_of(all.begin(), all.end(), [](const Channel &c) { return !c.logo; }));
        QVERIFY(std::any_of(all.begin(), all.end(), [](const Channel &c) { return c.catchup && c.archiveDays > 0; }));
        QVERIFY(std::any_of(all.begin(), all.end(), [](const Channel &c) { return c.name.size() > 60; }));

        // The logo is a PNG the server drew.
        const Channel &withLogo = *std::find_if(all.begin(), all.end(), [](const Channel &c) { return c.logo; });
        QVERIFY(!QImage::fromData(fetch(*withLogo.logo)).isNull());
    }

    void wrongPasswordIsRefused()
    {
        const XtreamApi api(XtreamCredentials(m_server.url(), QString(kDemoUser), QStringLiteral("nope")));
        auto account = runTask(api.accountInfo());
        // The panel refuses inside a successful response: the request itself is ok and only the
        // auth field says 0. A client that looked at the request's outcome alone would take this
        // for a login.
        QVERIFY(account.ok());
        QCOMPARE(account.value()[QStringLiteral("user_info")][QStringLiteral("auth")].toInt(), 0);
        const QByteArray stream = fetch(m_server.url(QStringLiteral("/live/demo/nope/101.ts")));
        QVERIFY(stream.isEmpty());
    }

    void guideCoversNowForEveryListedChannel()
    {
        const QList<M3uChannel> entries = M3uParser::parse(QByteArrayView(fetch(m_server.url("/playlist.m3u"))));
        // The same 40 as the small line-up above, so both ways of reading the channels have to
        // agree on the number.
        QCOMPARE(entries.size(), 40);
        const EpgIndex guide = parseXmltv(fetch(m_server.url("/epg.xml")));
        for (const M3uChannel &entry : entries) {
            // The guide is joined to the playlist by tvgId alone; an id that differs between the
            // two documents would show up here as a missing programme.
            const auto now = guide.nowFor(entry.tvgId);
            QVERIFY2(now && !now->title.isEmpty(), qPrintable(entry.name));
            QVERIFY(guide.nextFor(entry.tvgId));
            // A schedule without overlaps, so the guide's next programme follows the one on now.
            const EpgIndex::Programmes list = guide.byChannel().value(*entry.tvgId);
            // Each programme is compared with the one before it, so the loop starts at 1. Touching
            // is allowed: one that stops at 10:00 may be followed by one that starts at 10:00.
            for (qsizetype i = 1; i < list.size(); ++i)
                QVERIFY2(list.startMs(i) >= list.stopMs(i - 1), qPrintable(entry.name + u' ' + list.title(i)));
        }
        const EpgIndex::Programmes first = guide.byChannel().value(*entries.first().tvgId);
        QVERIFY(std::any_of(first.begin(), first.end(),
                            [](const EpgProgramme &p) { return p.title == QLatin1String("Breaking News Special"); }));
    }

    // The same clips by each route a player may use: with the account in the path or without, as
    // plain TS or through an HLS playlist, and as catch-up.
    void streamShowsFrames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("account TS") << QStringLiteral("/live/demo/demo-pass/101.ts");
        QTest::addRow("playlist TS") << QStringLiteral("/stream/102.ts");
        QTest::addRow("account HLS") << QStringLiteral("/live/demo/demo-pass/103.m3u8");
        QTest::addRow("playlist HLS") << QStringLiteral("/hls/104/index.m3u8");
        QTest::addRow("catch-up") << QStringLiteral("/timeshift/demo/demo-pass/60/2026-01-01:10-00/101.ts");
    }

    void streamShowsFrames()
    {
        QFETCH(QString, path);
        Screen screen(QSize(640, 360), m_players);
        // Playback starts only once the window is on screen; an unexposed one may never be
        // painted, and the grabs would stay black.
        QVERIFY(QTest::qWaitForWindowExposed(&screen.top));
        auto opened = runTask(screen.player->open(m_server.url(path)));
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QVERIFY(showsFrames(&screen.top));
        // The state arrives coalesced, possibly after the first frame.
        QVERIFY(waitUntil([&] { return screen.player->state().videoSize == QSize(640, 360); }));
    }

    // The looping body goes on past the end of the clip, and the player's clock with it.
    void loopingStreamPlaysPastTheClip()
    {
        Screen screen(QSize(320, 180), m_players);
        QVERIFY(QTest::qWaitForWindowExposed(&screen.top));
        const auto &player = screen.player;
        QVERIFY(runTask(player->open(m_server.url("/stream/101.ts"))).ok());
        // Counts from the moment open has returned. The time spent waiting for the first picture
        // is taken off the pause below: if it took 2 s, 8.5 s remain, so the first reading comes
        // at about 10.5 s. The second comes at about 13.5 s, on the far side of the 12 s mark.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(showsFrames(&screen.top));
        // The 12 s clip starts over between the two readings.
        QTest::qWait(int(std::max<qint64>(0, 10'500 - clock.elapsed())));
        const auto before = player->state().position;
        QTest::qWait(3000);
        QVERIFY(player->state().playing);
        // Asks for 2 s of progress in 3 s of waiting, which leaves a second for hiccups. A
        // position that fell back to the clip's start would fail.
        QVERIFY2(player->state().position > before + 2s, qPrintable(QString::number(player->state().position.count())));
        // The clock alone could run on over a black picture, so the frames are checked again after
        // the seam.
        QVERIFY(showsFrames(&screen.top));
    }

    // The stalling stream plays its first second, then the server goes quiet with the connection open:
    // the engine waits for more, as it does on a live source whose feed stops.
    void stallingStreamLeavesThePlayerBuffering()
    {
        Screen screen(QSize(320, 180), m_players);
        QVERIFY(QTest::qWaitForWindowExposed(&screen.top));
        const auto &player = screen.player;
        QVERIFY(runTask(player->open(m_server.url("/stall/101.ts"))).ok());
        QVERIFY(showsFrames(&screen.top));
        // Buffering starts only when what was received has been played out, so it is waited for
        // and not read at once.
        QVERIFY(waitUntil([&] { return player->state().buffering; }, 8s));
        const auto stoppedAt = player->state().position;
        // Only about a second was sent, so a position of 2 s or more would mean the server had not
        // stopped.
        QVERIFY(stoppedAt < 2s);
        QTest::qWait(1000);
        QVERIFY(player->state().buffering);
        // A full second has passed, yet the clock may move by less than 250 ms: stopped at 1,000
        // ms, it must still be below 1,250 ms. The slack covers a position update that arrives
        // late.
        QVERIFY(player->state().position < stoppedAt + 250ms);
    }

private:
    // Declared before the players and so destroyed after them: the server outlives the registry
    // whose players read from it.
    DemoServer m_server;
    TrackedPlayers m_players;
};

VELMORA_TEST_MAIN(TestDemoStreams)
#include "tst_demo_streams.moc"
