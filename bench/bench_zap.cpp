// Times, under a real X display, from opening a stream to its first rendered frame through the real
// MediaPlayer and video view, for an MPEG-TS and an HLS stream of the demo server over loopback, and the
// time of a channel switch (the player route replaced: disposal, a new lease, the next channel's first
// frame). The mpv command line is timed on the same streams in the same run, for the ratio.
// Targets: TS open at most 1.5x the mpv command line and under 0.6 s; a switch under 0.8 s; HLS under 2 s.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_zap [runs]

#include "bench_support.h"

#include "data/channel.h"
#include "data/player/tracked_players.h"
#include "demo_panel.h"
#include "demo_server.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/player/player_screen.h"
#include "ui/screens/player/video_frame.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>

#include <clocale>
#include <functional>

using namespace velmora;

namespace {

constexpr int kTimeoutMs = 10'000;

// Whether the view shows more than black: the first frame has been rendered.
bool showsPicture(VideoView *view)
{
    if (!view || !view->player() || view->player()->state().videoSize.isEmpty())
        return false;
    const QImage frame = view->grabFramebuffer();
    for (int y = frame.height() / 8; y < frame.height(); y += frame.height() / 8)
        for (int x = frame.width() / 8; x < frame.width(); x += frame.width() / 8)
            if (qGray(frame.pixel(x, y)) > 24)
                return true;
    return false;
}

// Milliseconds from start() to the first frame the view of viewOf() shows, or -1 after the time-out.
double untilFirstFrame(const std::function<void()> &start, const std::function<VideoView *()> &viewOf)
{
    QElapsedTimer timer;
    QEventLoop loop;
    bool shown = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (showsPicture(viewOf())) {
            shown = true;
            loop.quit();
        }
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    start();
    poll.start();
    loop.exec();
    return shown ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

// The players the benchmark opens through the engine directly, outside any page.
TrackedPlayers &benchPlayers()
{
    static TrackedPlayers players;
    return players;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double openThroughEngine(QWidget &window, const QString &url)
{
    auto player = benchPlayers().create(TrackedPlayerProfile::liveTv);
    auto *view = new VideoView(&window);
    view->resize(window.size());
    view->show();
    settle(200);  // the GL context exists before the clock starts
    const double ms = untilFirstFrame(
        [&] {
            view->setPlayer(player.get());
            [[maybe_unused]] auto opening = player->open(url);
        },
        [&] { return view; });
    delete view;
    [[maybe_unused]] auto disposing = benchPlayers().dispose(player);
    settle(100);
    return ms;
}

// The mpv command line: its own log time of the first frame shown.
double mpvCommandLine(const QString &url)
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--ytdl=no"), QStringLiteral("--ao=null"),
                        QStringLiteral("--hwdec=no"), QStringLiteral("--vo=gpu"),
                        QStringLiteral("--gpu-context=x11egl"), QStringLiteral("--msg-time"),
                        QStringLiteral("--msg-level=all=warn,cplayer=v"), QStringLiteral("--length=1"),
                        QStringLiteral("--geometry=1280x720"), url});
    static const QRegularExpression shown(QStringLiteral("\\[\\s*([0-9.]+)\\]\\s*\\[cplayer\\] first video frame after restart shown"));
    QByteArray log;
    QEventLoop loop;
    double ms = -1;
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        log += process.readAll();
        const auto match = shown.match(QString::fromUtf8(log));
        if (match.hasMatch()) {
            ms = match.captured(1).toDouble() * 1000.0;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    process.kill();
    process.waitForFinished();
    if (ms < 0)
        std::fprintf(stderr, "mpv gave no first-frame time:\n%s\n", log.right(2000).constData());
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

Channel demoChannel(const QString &base, int streamId)
{
    Channel c;
    c.providerId = QStringLiteral("demo-xtream");
    c.id = c.providerId + u':' + QString::number(streamId);
    c.name = QStringLiteral("Demo %1").arg(streamId);
    c.url = QStringLiteral("%1/live/%2/%3/%4.ts").arg(base, demo::kDemoUser, demo::kDemoPassword).arg(streamId);
    c.streamId = streamId;
    return c;
}

std::unique_ptr<ProviderContainer> demoContainer(const QString &base)
{
    IptvProvider panel;
    panel.id = QStringLiteral("demo-xtream");
    panel.name = QStringLiteral("Demo panel");
    panel.kind = ProviderKind::xtream;
    panel.server = base;
    panel.username = QString(demo::kDemoUser);
    panel.password = QString(demo::kDemoPassword);
    auto prefs = std::make_shared<MemoryPrefStore>();
    prefs->setString(QStringLiteral("providers"),
                     QString::fromUtf8(QJsonDocument(QJsonArray{panel.toJson()}).toJson(QJsonDocument::Compact)));
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPrefsProvider.overrideWithValue(std::shared_ptr<PrefStore>(prefs)),
        credentialStoreProvider.overrideWithValue(
            std::shared_ptr<CredentialStore>(std::make_shared<MemoryCredentialStore>()))});
}

VideoView *viewOfTop(Router &router)
{
    auto *screen = qobject_cast<PlayerScreen *>(router.currentPage());
    if (!screen)
        screen = router.currentPage() ? router.currentPage()->findChild<PlayerScreen *>() : nullptr;
    return screen ? screen->videoFrame()->surface()->videoView() : nullptr;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (!VideoSurface::canRender()) {
        std::fprintf(stderr, "bench_zap needs an X display (xvfb-run -a)\n");
        return 2;
    }
    demo::DemoServer server;
    if (!server.isListening() || !server.hasMedia()) {
        std::fprintf(stderr, "the demo server could not start with its media\n");
        return 2;
    }
    MediaPlayer::setExtraCreationOptions({{"ao", "null"}});
    const QString base = server.url();
    const QString ts = demoChannel(base, 101).url;
    const QString hls = QString(ts).replace(QLatin1String(".ts"), QLatin1String(".m3u8"));

    QWidget window;
    window.resize(1280, 720);
    window.show();
    settle(300);

    std::vector<double> tsOpen, hlsOpen, tsMpv, hlsMpv, switches;
    for (int i = 0; i < runs; ++i) {
        tsOpen.push_back(openThroughEngine(window, ts));
        hlsOpen.push_back(openThroughEngine(window, hls));
        tsMpv.push_back(mpvCommandLine(ts));
        hlsMpv.push_back(mpvCommandLine(hls));
    }

    // Zapping: "/play" replaced by the next channel, as the player's zap does.
    auto container = demoContainer(base);
    auto *stack = new QStackedWidget(&window);
    stack->resize(window.size());
    stack->show();
    Router router({Route{QString::fromLatin1(routes::play.path),
                         [&container](const std::any &argument) -> QWidget * {
                             const Channel *channel = routeArgument<Channel>(argument);
                             return channel ? new PlayerScreen(*container, *channel) : nullptr;
                         },
                         {}}},
                  stack);
    Router::attach(stack, &router);
    int next = 101;
    const double firstMs = untilFirstFrame([&] { router.go(routes::play, demoChannel(base, next++)); },
                                           [&] { return viewOfTop(router); });
    for (int i = 0; i < runs && firstMs >= 0; ++i) {
        settle(300);
        switches.push_back(untilFirstFrame([&] { router.replace(routes::play, demoChannel(base, next++)); },
                                           [&] { return viewOfTop(router); }));
    }
    router.go(QStringLiteral("/none"));
    settle(200);

    const double tsMs = median(tsOpen), hlsMs = median(hlsOpen), tsCli = median(tsMpv), hlsCli = median(hlsMpv);
    bench::print("ts_open_ms", tsMs);
    bench::print("ts_mpv_cli_ms", tsCli);
    bench::print("ts_ratio", tsCli > 0 ? tsMs / tsCli : -1.0);
    bench::print("hls_open_ms", hlsMs);
    bench::print("hls_mpv_cli_ms", hlsCli);
    bench::print("hls_ratio", hlsCli > 0 ? hlsMs / hlsCli : -1.0);
    bench::print("first_play_ms", firstMs);
    bench::print("switch_ms", median(switches));
    const bool met = tsMs >= 0 && tsMs < 600 && (tsCli <= 0 || tsMs <= 1.5 * tsCli) && hlsMs >= 0 && hlsMs < 2000
        && !switches.empty() && median(switches) >= 0 && median(switches) < 800;
    std::printf("targets: %s\n", met ? "met" : "missed");
    QEventLoop drain;
    [[maybe_unused]] auto disposing = benchPlayers().disposeAll();
    QTimer::singleShot(500, &drain, &QEventLoop::quit);
    drain.exec();
    return 0;
}
