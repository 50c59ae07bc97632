// Zapping like for like, under a real X display, on the demo server's streams over loopback. The peer is
// one long-lived `mpv --idle` driven over its IPC socket with `loadfile`; ours is the player page's engine.
// Both use the live profile's hwdec, and both clocks run from the load command to the engine's
// first-frame event (mpv's playback-restart), never a read-back poll:
// - ts_open, hls_open: an idle engine opens a stream;
// - switch_40, switch_50000: the player page's own zap path on a line-up of that size (the peer: a
//   `loadfile replace` while playing), the first zap included;
// - first_video_view_ms: the first video view, from its making to its render context, the output chosen
//   before (as the application does after its first frame; video_output_probe_ms is that choice's cost);
// - zap_ui_stall_median_ms, zap_ui_stall_max_ms: the longest the UI thread went without serving its event
//   loop during each zap (median and worst over the zaps); the same meter runs while the peer switches,
//   for what the machine's load alone costs.
// Targets: open at most 1.2x and switch at most 1.3x the peer; UI stall under 16 ms. Medians and worst cases.
// video_output names the view's back end (the automatic choice unless VELMORA_VIDEO_OUTPUT says); when that
// is the software one, the GL back end's figures follow with a gl_ prefix, from a run of their own.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_zap [runs]

#include "bench_support.h"
#include "video_output_figures.h"

#include "data/channel.h"
#include "data/live/visible_channels.h"
#include "data/player/playback_session.h"
#include "data/player/tracked_player_profile.h"
#include "data/player/tracked_players.h"
#include "demo_panel.h"
#include "demo_server.h"
#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "platform/services.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "ui/screens/player/player_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <clocale>
#include <functional>

using namespace velmora;

namespace {

constexpr int kTimeoutMs = 10'000;

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or the time-out passes.
void spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

QString liveHwdec()
{
    for (const auto &[name, value] : profileProperties(TrackedPlayerProfile::liveTv))
        if (name == "hwdec")
            return value;
    return QStringLiteral("no");
}

// The longest gap between two turns of the event loop while it runs.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            const double gap = double(m_clock.nsecsElapsed()) / 1e6;
            m_worst = std::max(m_worst, gap);
            m_clock.restart();
        });
    }
    // Starts a new measure: worst() is the longest gap since.
    void start()
    {
        m_worst = 0;
        m_clock.start();
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    [[nodiscard]] double worst() const { return m_worst; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

// Milliseconds from start() until arrived fires, or -1 after the time-out.
double timeUntil(const std::function<void()> &start, const std::function<void(std::function<void()>)> &arrived)
{
    QEventLoop loop;
    bool done = false;
    arrived([&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    start();
    if (!done)
        loop.exec();
    return done ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

// The peer: one mpv process for the whole run, with its window, driven over its IPC socket.
class MpvPeer
{
public:
    explicit MpvPeer(const QString &hwdec)
    {
        const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
        if (mpv.isEmpty() || !m_dir.isValid())
            return;
        const QString socket = m_dir.filePath(QStringLiteral("ipc"));
        m_process.start(mpv, {QStringLiteral("--idle=yes"), QStringLiteral("--force-window=yes"),
                              QStringLiteral("--no-config"), QStringLiteral("--ytdl=no"), QStringLiteral("--ao=null"),
                              QStringLiteral("--hwdec=") + hwdec, QStringLiteral("--vo=gpu"),
                              QStringLiteral("--gpu-context=x11egl"), QStringLiteral("--geometry=1280x720"),
                              QStringLiteral("--input-ipc-server=") + socket});
        for (int i = 0; i < 100 && m_socket.state() != QLocalSocket::ConnectedState; ++i) {
            settle(50);
            m_socket.connectToServer(socket);
            m_socket.waitForConnected(100);
        }
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { read(); });
    }
    ~MpvPeer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    [[nodiscard]] bool isReady() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    // From the loadfile command to mpv's playback-restart event.
    double load(const QString &url)
    {
        return timeUntil([&] { send({QStringLiteral("loadfile"), url, QStringLiteral("replace")}); },
                         [this](std::function<void()> done) { m_onRestart = std::move(done); });
    }
    void stop()
    {
        send({QStringLiteral("stop")});
        settle(300);
    }

private:
    void send(const QStringList &command)
    {
        QJsonObject message{{QStringLiteral("command"), QJsonArray::fromStringList(command)}};
        m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        m_socket.flush();
    }
    void read()
    {
        while (m_socket.canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(m_socket.readLine()).object();
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("playback-restart") && m_onRestart)
                std::exchange(m_onRestart, nullptr)();
        }
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QLocalSocket m_socket;
    std::function<void()> m_onRestart;
};

Channel demoChannel(const QString &base, int number)
{
    Channel c;
    c.providerId = QStringLiteral("demo-xtream");
    c.id = c.providerId + u':' + QString::number(number);
    c.name = QStringLiteral("Demo %1").arg(number);
    // The demo panel serves its clip under every stream id.
    const int streamId = 101 + number % 8;
    c.url = QStringLiteral("%1/live/%2/%3/%4.ts").arg(base, demo::kDemoUser, demo::kDemoPassword).arg(streamId);
    c.streamId = streamId;
    return c;
}

std::unique_ptr<ProviderContainer> demoContainer(const QString &base, int lineUpSize)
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
    QList<Channel> lineUp;
    lineUp.reserve(lineUpSize);
    for (int i = 0; i < lineUpSize; ++i)
        lineUp.append(demoChannel(base, i));
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPrefsProvider.overrideWithValue(std::shared_ptr<PrefStore>(prefs)),
        credentialStoreProvider.overrideWithValue(
            std::shared_ptr<CredentialStore>(std::make_shared<MemoryCredentialStore>())),
        visibleChannelsProvider.overrideWith([lineUp](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> {
            co_return lineUp;
        })});
}

// Calls done once, at the engine's next first-frame event.
std::function<void(std::function<void()>)> nextRestartOf(MediaPlayer &player)
{
    return [&player](std::function<void()> done) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&player, &MediaPlayer::playbackRestarted, [connection, done] {
            QObject::disconnect(*connection);
            done();
        });
    };
}

// An idle engine with its view, as a page has it, opening a stream.
double openThroughEngine(MediaPlayer &player, const QString &url)
{
    const double ms = timeUntil([&] { [[maybe_unused]] auto opening = player.open(url); }, nextRestartOf(player));
    [[maybe_unused]] auto stopping = player.stop();
    settle(300);
    return ms;
}

struct SwitchFigures
{
    std::vector<double> ms;
    std::vector<double> stalls;  // the longest stall of each zap
};

// Zaps through the page's own path (the key's zap) and times each to the engine's first-frame event.
SwitchFigures zapOnPage(QWidget &window, const QString &base, int lineUpSize, int runs)
{
    SwitchFigures figures;
    auto container = demoContainer(base, lineUpSize);
    auto *screen = new PlayerScreen(*container, demoChannel(base, 0), &window);
    screen->resize(window.size());
    screen->show();
    MediaPlayer &player = *screen->playback().player();
    const auto waitRestart = nextRestartOf(player);
    if (timeUntil([] {}, waitRestart) < 0)
        std::fprintf(stderr, "the first channel did not play\n");
    StallMeter stalls;
    for (int i = 0; i < runs; ++i) {
        settle(300);
        stalls.start();
        figures.ms.push_back(timeUntil([&] { screen->zap(1); }, waitRestart));
        stalls.stop();
        figures.stalls.push_back(stalls.worst());
    }
    delete screen;
    settle(300);
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

void printCase(const char *name, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const double a = median(ours), b = median(peer);
    bench::print((std::string(name) + "_ms").c_str(), a);
    bench::print((std::string(name) + "_worst_ms").c_str(), worst(ours));
    bench::print((std::string(name) + "_mpv_ipc_ms").c_str(), b);
    bench::print((std::string(name) + "_ratio").c_str(), a >= 0 && b > 0 ? a / b : -1.0);
}

// All figures of one run, with the process's back end; false when the run could not start.
bool runZaps(int runs)
{
    demo::DemoServer server;
    if (!server.isListening() || !server.hasMedia()) {
        std::fprintf(stderr, "the demo server could not start with its media\n");
        return false;
    }
    MediaPlayer::setExtraCreationOptions({{"ao", "null"}});
    const QString base = server.url();
    const QString ts = demoChannel(base, 0).url;
    const QString hls = QString(ts).replace(QLatin1String(".ts"), QLatin1String(".m3u8"));
    MpvPeer peer(liveHwdec());
    if (!peer.isReady()) {
        std::fprintf(stderr, "mpv --idle did not come up\n");
        return false;
    }

    QWidget window;
    window.resize(1280, 720);
    window.show();
    TrackedPlayers players;
    std::shared_ptr<MediaPlayer> engine = players.create(TrackedPlayerProfile::liveTv);
    spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    // What the first play waits for besides its stream, with the output chosen already (the application
    // chooses it after its first frame): the first view, up to its render context.
    QElapsedTimer firstView;
    firstView.start();
    auto *view = new VideoView(&window);
    view->resize(window.size());
    view->show();
    view->setPlayer(engine.get());
    spinUntil([&] { return view->isRendering(); });
    bench::print("first_video_view_ms", double(firstView.nsecsElapsed()) / 1e6);
    settle(500);  // the profile's properties and the render context are in place before any clock runs

    std::vector<double> tsOpen, hlsOpen, tsPeer, hlsPeer, peerSwitch;
    for (int i = 0; i < runs; ++i) {
        tsOpen.push_back(openThroughEngine(*engine, ts));
        hlsOpen.push_back(openThroughEngine(*engine, hls));
        tsPeer.push_back(peer.load(ts));
        peer.stop();
        hlsPeer.push_back(peer.load(hls));
        peer.stop();
    }
    delete view;
    [[maybe_unused]] auto disposing = players.dispose(engine);

    // The same meter while the peer switches: what the machine's load alone does to this process's loop.
    StallMeter peerStalls;
    std::vector<double> peerStallMs;
    peer.load(ts);
    for (int i = 0; i < runs; ++i) {
        settle(300);
        peerStalls.start();
        peerSwitch.push_back(peer.load(demoChannel(base, i + 1).url));
        peerStalls.stop();
        peerStallMs.push_back(peerStalls.worst());
    }
    peer.stop();
    const SwitchFigures small = zapOnPage(window, base, 40, runs);
    const SwitchFigures large = zapOnPage(window, base, 50'000, runs);

    printCase("ts_open", tsOpen, tsPeer);
    printCase("hls_open", hlsOpen, hlsPeer);
    printCase("switch_40", small.ms, peerSwitch);
    printCase("switch_50000", large.ms, peerSwitch);
    std::vector<double> stalls = small.stalls;
    stalls.insert(stalls.end(), large.stalls.begin(), large.stalls.end());
    const double stall = worst(stalls);
    bench::print("zap_ui_stall_median_ms", median(stalls));
    bench::print("zap_ui_stall_max_ms", stall);
    bench::print("zap_ui_stall_during_mpv_switch_median_ms", median(peerStallMs));
    bench::print("zap_ui_stall_during_mpv_switch_max_ms", worst(peerStallMs));
    const auto within = [](const std::vector<double> &ours, const std::vector<double> &theirs, double factor) {
        return median(ours) >= 0 && median(theirs) > 0 && median(ours) <= factor * median(theirs);
    };
    const bool met = within(tsOpen, tsPeer, 1.2) && within(hlsOpen, hlsPeer, 1.2) && within(small.ms, peerSwitch, 1.3)
        && within(large.ms, peerSwitch, 1.3) && stall < 16;
    std::printf("targets: %s\n", met ? "met" : "missed");
    QEventLoop drain;
    [[maybe_unused]] auto all = players.disposeAll();
    QTimer::singleShot(500, &drain, &QEventLoop::quit);
    drain.exec();
    return true;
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
    bench::printVideoOutput();
    if (!runZaps(runs))
        return 2;
    bench::printGlFigures(argc, argv);
    return 0;
}
