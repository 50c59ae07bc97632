// The multi-view on the demo server's endless TS channels under a real X display, signed out
// (uncoordinated leases), with the real tiles and video views of the "quadView" profile (software
// decoding):
// - quad_first_frames_ms: from building the page on four channels to the fourth tile's first frame; the
//   tiles open one after another (0, 850, 1700, 2550 ms), which is printed beside it, not counted;
// - quad_tile_open_ms: each tile's time from its own open to its first frame;
// - single_tile_open_ms: the same for one tile alone, opened as many times as there are quad tiles (each of
//   the four channels once a run), the worst compared with the worst;
// - quad_cpu_percent: the process's CPU time over 10 s with four tiles playing, in % of one core;
// - quad_stream_resolution: the streams' picture size.
// Target: every tile's own open to first frame within 1.5x that of one tile alone.
// video_output names the views' back end; when that is the software one, the GL back end's figures follow
// with a gl_ prefix, from a run of their own.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_quad_view [runs]

#include "bench_support.h"
#include "video_output_figures.h"

#include "data/player/quad_view_args.h"
#include "demo_panel.h"
#include "demo_server.h"
#include "platform/media/media_player.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "data/sources/providers_notifier.h"
#include "ui/screens/player/quad/quad_tile.h"
#include "ui/screens/player/quad/quad_view_screen.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <functional>

using namespace velmora;

namespace {

constexpr int kTimeoutMs = 15'000;

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kTimeoutMs)
        settle(2);
    return done();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Channel demoChannel(const QString &server, int streamId)
{
    Channel c;
    c.id = QStringLiteral("D:%1").arg(streamId);
    c.providerId = QStringLiteral("D");
    c.name = QStringLiteral("Demo %1").arg(streamId);
    c.url = server + QStringLiteral("/live/demo/demo-pass/%1.ts").arg(streamId);
    c.streamId = streamId;
    return c;
}

std::unique_ptr<ProviderContainer> signedOutContainer(const QString &server)
{
    auto prefs = std::make_shared<MemoryPrefStore>();
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPrefsProvider.overrideWithValue(std::shared_ptr<PrefStore>(prefs)),
        credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(std::make_shared<MemoryCredentialStore>()))});
    IptvProvider source;
    source.id = QStringLiteral("D");
    source.name = QStringLiteral("Demo");
    source.kind = ProviderKind::xtream;
    source.server = server;
    source.username = QString(demo::kDemoUser);
    source.password = QString(demo::kDemoPassword);
    bool added = false;
    [](ProviderContainer &c, IptvProvider p, bool &done) -> QCoro::Task<> {
        co_await c.notifier(providersProvider)->add(p);
        done = true;
    }(*container, source, added);
    spinUntil([&] { return added; });
    return container;
}

// The median and the worst of the runs that finished (-1 when none did).
bench::Timing summarize(std::vector<double> times)
{
    times.erase(std::remove_if(times.begin(), times.end(), [](double t) { return t < 0; }), times.end());
    if (times.empty())
        return {-1, -1};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Each tile's own open to its first frame, and the page's start to the last first frame.
struct QuadRun
{
    std::vector<double> tileMs;
    double allMs = -1;
};

QuadRun runQuad(ProviderContainer &container, const QList<Channel> &channels, QWidget &window)
{
    QuadRun run;
    QElapsedTimer page;
    page.start();
    auto *screen = new QuadViewScreen(container, QuadViewArgs{.channels = channels, .initialIndex = 0, .initialIds = std::nullopt},
                                      {}, &window);
    screen->resize(window.size());
    screen->show();
    std::array<QElapsedTimer, 4> opens;
    std::array<double, 4> frames{-1, -1, -1, -1};
    bool wired = false;
    const auto wire = [&] {
        for (int slot = 0; slot < 4; ++slot) {
            QuadTile *tile = screen->tile(slot);
            if (!tile)
                return false;
            QObject::connect(tile, &QuadTile::openStarted, tile, [&opens, slot] { opens[size_t(slot)].start(); });
            QObject::connect(tile, &QuadTile::firstFrameShown, tile, [&opens, &frames, slot] {
                if (frames[size_t(slot)] < 0)
                    frames[size_t(slot)] = double(opens[size_t(slot)].nsecsElapsed()) / 1e6;
            });
        }
        return true;
    };
    wired = spinUntil(wire);
    const bool done = wired && spinUntil([&] { return std::all_of(frames.begin(), frames.end(), [](double f) { return f >= 0; }); });
    if (done) {
        run.allMs = double(page.nsecsElapsed()) / 1e6;
        run.tileMs.assign(frames.begin(), frames.end());
    }
    delete screen;
    settle(500);
    return run;
}

double runSingle(ProviderContainer &container, const Channel &channel, QWidget &window)
{
    QElapsedTimer open;
    double frame = -1;
    auto *tile = new QuadTile(container, {.channel = channel, .slotIndex = 0, .active = true, .live = true}, {}, {},
                              &window);
    QObject::connect(tile, &QuadTile::openStarted, tile, [&open] { open.start(); });
    QObject::connect(tile, &QuadTile::firstFrameShown, tile, [&] {
        if (frame < 0)
            frame = double(open.nsecsElapsed()) / 1e6;
    });
    open.start();  // a zero open delay opens at the next turn of the event loop
    tile->resize(640, 360);
    tile->show();
    spinUntil([&] { return frame >= 0; });
    delete tile;
    settle(500);
    return frame;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // as the application has it, for the GL video
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    applyTheme(darkTheme());
    bench::printVideoOutput();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    demo::DemoServer server;
    if (!server.isListening() || !server.hasMedia()) {
        std::fprintf(stderr, "the demo server could not start or has no media\n");
        return 2;
    }
    std::unique_ptr<ProviderContainer> container = signedOutContainer(server.url());
    QList<Channel> channels;
    for (int id = 101; id <= 104; ++id)
        channels << demoChannel(server.url(), id);
    QWidget window;
    window.resize(1280, 720);
    window.show();

    std::vector<double> single, tiles, all;
    for (int i = 0; i < runs; ++i) {
        // As many single opens as quad tiles, so that the medians and the worst cases compare like for like.
        for (qsizetype tile = 0; tile < channels.size(); ++tile)
            single.push_back(runSingle(*container, channels.at(tile), window));
        const QuadRun run = runQuad(*container, channels, window);
        all.push_back(run.allMs);
        tiles.insert(tiles.end(), run.tileMs.begin(), run.tileMs.end());
    }
    const bench::Timing one = summarize(single);
    const bench::Timing each = summarize(tiles);
    const bench::Timing page = summarize(all);
    bench::print("single_tile_open", one);
    bench::print("quad_tile_open", each);
    bench::print("quad_first_frames", page);
    std::printf("quad_open_stagger_ms: 0, 850, 1700, 2550\n");
    bench::print("quad_tile_vs_single_ratio_median", one.medianMs > 0 ? each.medianMs / one.medianMs : -1.0);
    bench::print("quad_tile_vs_single_ratio_worst", one.worstMs > 0 ? each.worstMs / one.worstMs : -1.0);
    const bool met = one.medianMs > 0 && one.worstMs > 0 && each.medianMs > 0 && each.medianMs <= 1.5 * one.medianMs
                     && each.worstMs <= 1.5 * one.worstMs;
    std::printf("targets: %s\n", met ? "met" : "missed");

    // Four tiles playing for 10 s.
    auto *screen = new QuadViewScreen(*container, QuadViewArgs{.channels = channels, .initialIndex = 0, .initialIds = std::nullopt},
                                      {}, &window);
    screen->resize(window.size());
    screen->show();
    spinUntil([&] {
        for (int slot = 0; slot < 4; ++slot)
            if (!screen->tile(slot) || !screen->tile(slot)->player() || !screen->tile(slot)->player()->state().playing)
                return false;
        return true;
    });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    settle(10'000);
    const double cpu = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0) * 100.0;
    const QSize size = screen->tile(0) && screen->tile(0)->player() ? screen->tile(0)->player()->state().videoSize : QSize();
    bench::print("quad_cpu_percent", cpu);
    std::printf("quad_stream_resolution: %dx%d\n", size.width(), size.height());
    delete screen;
    settle(500);
    bench::printGlFigures(argc, argv);
    return 0;
}
