// Zapping like for like, under a real X display, on the demo server's streams over loopback. The demo
// server runs in a process of its own (velmora_demo_server), so a stall of ours never starves the stream
// both sides read. The peer is one long-lived `mpv --idle` driven over its IPC socket with `loadfile`; ours
// is the player page's engine. The peer gets the live profile's creation and demuxer settings from the
// same table the product applies, and a video output of the same kind as ours (gpu under GL, x11's software
// scaling under the software one). The two sides take turns, one sample each, so a change in the
// machine's load falls on both; the side that waits is paused. Both clocks run from the load command to the
// engine's first-frame event (mpv's playback-restart), never a read-back poll:
// - ts_open, hls_open: an idle engine opens a stream;
// - switch_40, switch_50000: the player page's own zap path on a line-up of that size (the peer: a
//   `loadfile replace` while playing), the first zap included;
// - first_video_view_ms: the first video view, from its making to its render context, the output chosen
//   before (as the application does after its first frame; video_output_probe_ms is that choice's cost);
// - zap_ui_stall_median_ms, zap_ui_stall_max_ms: the longest the UI thread went without serving its event
//   loop during each zap, up to two frames after the first-frame event so that putting the new picture
//   on screen counts (median and worst over the zaps); the same meter runs while the peer switches, for
//   what the machine's load alone costs;
// - ui_stall_playing_*: the same meter while the page plays on without a zap, for what showing the video
//   costs; ui_stall_bare_gl_window_* (GL output only): the same meter over a window whose only content is a
//   QOpenGLWidget that clears itself at the video's rate, for what the toolkit's composition of such a
//   window costs the UI thread before any video (on a software GL it is most of the figure).
// Each case prints our median and worst, the peer's median and worst, and the ratio of the medians.
// Targets: open at most 1.2x and switch at most 1.3x the peer; UI stall under 16 ms.
// video_output names the view's back end (the automatic choice unless VELMORA_VIDEO_OUTPUT says); when that
// is the software one, the GL back end's figures follow with a gl_ prefix, from a run of their own.
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 0-2 build/bench/bench_zap [zaps, at least 15]

#include "bench_support.h"
#include "video_output_figures.h"

#include "data/channel.h"
#include "data/live/visible_channels.h"
#include "data/player/playback_session.h"
#include "data/player/tracked_player_profile.h"
#include "data/player/tracked_players.h"
#include "demo_panel.h"
#include "platform/media/media_player.h"
#include "platform/media/video_output.h"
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
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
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
constexpr int kMinZaps = 15;
constexpr int kRestMs = 300;  // between two samples, for the previous one's tail to settle
constexpr int kFrameMs = 40;  // the demo clip's 25 frames a second
constexpr int kPlayingWindowMs = 150;  // about a zap's length, for the stall of playing alone
constexpr int kPictureMs = 2 * kFrameMs;  // after the first-frame event, for the new picture to be shown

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

// What the product gives a live player, as mpv options: the creation buffer, then the profile's
// properties in the order they are applied (a later one overrides an earlier one, as in the product).
QStringList liveProfileOptions()
{
    const QString buffer = QString::number(demuxerBufferBytes(TrackedPlayerProfile::liveTv));
    QStringList options{QStringLiteral("--demuxer-max-bytes=") + buffer,
                        QStringLiteral("--demuxer-max-back-bytes=") + buffer};
    for (const auto &[name, value] : profileProperties(TrackedPlayerProfile::liveTv))
        options << QStringLiteral("--%1=%2").arg(QString::fromLatin1(name), value);
    return options;
}

// The peer's output of the same kind as ours: mpv's GL renderer, or its software-scaling X11 output.
QStringList peerVideoOptions(VideoOutput output)
{
    if (output == VideoOutput::software)
        return {QStringLiteral("--vo=x11")};
    return {QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-context=x11egl")};
}

// The demo server in a process of its own, on a free port; url() is empty when it did not come up.
class DemoServerProcess
{
public:
    DemoServerProcess()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VELMORA_DEMO_SERVER), {QStringLiteral("--port"), QStringLiteral("0")});
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < kTimeoutMs && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        if (m_process.canReadLine())
            m_url = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~DemoServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    [[nodiscard]] QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

// A GL widget that only clears: no video, no engine.
class BareGlView : public QOpenGLWidget
{
public:
    using QOpenGLWidget::QOpenGLWidget;

protected:
    void paintGL() override
    {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
};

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
    explicit MpvPeer(const QStringList &options)
    {
        const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
        if (mpv.isEmpty() || !m_dir.isValid())
            return;
        const QString socket = m_dir.filePath(QStringLiteral("ipc"));
        QStringList arguments{QStringLiteral("--idle=yes"), QStringLiteral("--force-window=yes"),
                              QStringLiteral("--no-config"), QStringLiteral("--ytdl=no"), QStringLiteral("--ao=null"),
                              QStringLiteral("--audio-fallback-to-null=yes"), QStringLiteral("--geometry=1280x720"),
                              QStringLiteral("--input-ipc-server=") + socket};
        arguments << options;
        m_process.start(mpv, arguments);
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
        settle(kRestMs);
    }
    void setPaused(bool paused)
    {
        send({QStringLiteral("set"), QStringLiteral("pause"), paused ? QStringLiteral("yes") : QStringLiteral("no")});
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
    settle(kRestMs);
    return ms;
}

// One sample of each side per case, in turn.
struct Samples
{
    std::vector<double> ours;
    std::vector<double> peer;
    std::vector<double> stalls;      // the longest stall of each of our zaps
    std::vector<double> peerStalls;  // the same meter while the peer switched
    std::vector<double> playingStalls;  // the same meter while the page plays on, no zap
};

// Zaps through the page's own path (the key's zap), each zap followed by one of the peer's switches; each
// is timed to its engine's first-frame event, while the other side is paused.
Samples zapOnPage(QWidget &window, MpvPeer &peer, const QString &base, int lineUpSize, int zaps)
{
    Samples samples;
    auto container = demoContainer(base, lineUpSize);
    auto *screen = new PlayerScreen(*container, demoChannel(base, 0), &window);
    screen->resize(window.size());
    screen->show();
    MediaPlayer &player = *screen->playback().player();
    const auto waitRestart = nextRestartOf(player);
    if (timeUntil([] {}, waitRestart) < 0)
        std::fprintf(stderr, "the first channel did not play\n");
    peer.load(demoChannel(base, 0).url);
    peer.setPaused(true);
    StallMeter stalls;
    for (int i = 0; i < zaps; ++i) {
        settle(kRestMs);
        stalls.start();
        settle(kPlayingWindowMs);
        stalls.stop();
        samples.playingStalls.push_back(stalls.worst());
        stalls.start();
        samples.ours.push_back(timeUntil([&] { screen->zap(1); }, waitRestart));
        settle(kPictureMs);
        stalls.stop();
        samples.stalls.push_back(stalls.worst());
        player.pause();
        peer.setPaused(false);
        settle(kRestMs);
        stalls.start();
        samples.peer.push_back(peer.load(demoChannel(base, i + 1).url));
        stalls.stop();
        samples.peerStalls.push_back(stalls.worst());
        peer.setPaused(true);
        player.play();
    }
    peer.stop();
    delete screen;
    settle(kRestMs);
    return samples;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// A sample that timed out (-1) is the worst of all.
double worst(const std::vector<double> &values)
{
    if (values.empty())
        return -1;
    if (std::find(values.begin(), values.end(), -1.0) != values.end())
        return -1;
    return *std::max_element(values.begin(), values.end());
}

void printCase(const char *name, const Samples &samples)
{
    const double a = median(samples.ours), b = median(samples.peer);
    const std::string n(name);
    bench::print((n + "_ms").c_str(), a);
    bench::print((n + "_worst_ms").c_str(), worst(samples.ours));
    bench::print((n + "_mpv_ipc_ms").c_str(), b);
    bench::print((n + "_mpv_ipc_worst_ms").c_str(), worst(samples.peer));
    bench::print((n + "_ratio").c_str(), a >= 0 && b > 0 ? a / b : -1.0);
}

bool within(const Samples &samples, double factor)
{
    const double ours = median(samples.ours), peer = median(samples.peer);
    return ours >= 0 && peer > 0 && ours <= factor * peer;
}

// What the toolkit's window composition alone costs the UI thread: a bare QOpenGLWidget the window's size,
// cleared and redrawn at the video's rate, measured with the same meter over a zap's length.
Samples composeFloor(QWidget &window, int windows)
{
    Samples samples;
    auto *bare = new BareGlView(&window);
    bare->resize(window.size());
    bare->show();
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, bare, qOverload<>(&QWidget::update));
    frames.start(kFrameMs);
    StallMeter stalls;
    settle(kRestMs);
    for (int i = 0; i < windows; ++i) {
        stalls.start();
        settle(kPlayingWindowMs);
        stalls.stop();
        samples.stalls.push_back(stalls.worst());
    }
    delete bare;
    return samples;
}

// All figures of one run, with the process's back end; false when the run could not start.
bool runZaps(int zaps)
{
    const DemoServerProcess server;
    const QString base = server.url();
    if (base.isEmpty()) {
        std::fprintf(stderr, "the demo server did not come up\n");
        return false;
    }
    MediaPlayer::setExtraCreationOptions({{"ao", "null"}});
    const QString ts = demoChannel(base, 0).url;
    const QString hls = QString(ts).replace(QLatin1String(".ts"), QLatin1String(".m3u8"));
    const QStringList peerVideo = peerVideoOptions(videoOutput());
    MpvPeer peer(liveProfileOptions() + peerVideo);
    if (!peer.isReady()) {
        std::fprintf(stderr, "mpv --idle did not come up\n");
        return false;
    }
    std::printf("peer_vo: %s\n", qPrintable(peerVideo.first().mid(5)));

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

    Samples tsOpen, hlsOpen;
    for (int i = 0; i < zaps; ++i) {
        tsOpen.ours.push_back(openThroughEngine(*engine, ts));
        tsOpen.peer.push_back(peer.load(ts));
        peer.stop();
        hlsOpen.ours.push_back(openThroughEngine(*engine, hls));
        hlsOpen.peer.push_back(peer.load(hls));
        peer.stop();
    }
    delete view;
    [[maybe_unused]] auto disposing = players.dispose(engine);

    const Samples small = zapOnPage(window, peer, base, 40, zaps);
    const Samples large = zapOnPage(window, peer, base, 50'000, zaps);

    printCase("ts_open", tsOpen);
    printCase("hls_open", hlsOpen);
    printCase("switch_40", small);
    printCase("switch_50000", large);
    std::vector<double> stalls = small.stalls, peerStalls = small.peerStalls;
    stalls.insert(stalls.end(), large.stalls.begin(), large.stalls.end());
    peerStalls.insert(peerStalls.end(), large.peerStalls.begin(), large.peerStalls.end());
    const double stall = worst(stalls);
    bench::print("zap_ui_stall_median_ms", median(stalls));
    bench::print("zap_ui_stall_max_ms", stall);
    bench::print("zap_ui_stall_during_mpv_switch_median_ms", median(peerStalls));
    bench::print("zap_ui_stall_during_mpv_switch_max_ms", worst(peerStalls));
    std::vector<double> playing = small.playingStalls;
    playing.insert(playing.end(), large.playingStalls.begin(), large.playingStalls.end());
    bench::print("ui_stall_playing_median_ms", median(playing));
    bench::print("ui_stall_playing_max_ms", worst(playing));
    if (videoOutput() == VideoOutput::gl) {
        const Samples floor = composeFloor(window, zaps);
        bench::print("ui_stall_bare_gl_window_median_ms", median(floor.stalls));
        bench::print("ui_stall_bare_gl_window_max_ms", worst(floor.stalls));
    }
    const bool met = within(tsOpen, 1.2) && within(hlsOpen, 1.2) && within(small, 1.3) && within(large, 1.3)
        && stall >= 0 && stall < 16;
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
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // as the application has it, for the GL video
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int zaps = argc > 1 ? std::max(kMinZaps, atoi(argv[1])) : kMinZaps;
    if (!VideoSurface::canRender()) {
        std::fprintf(stderr, "bench_zap needs an X display (xvfb-run -a)\n");
        return 2;
    }
    bench::printVideoOutput();
    if (!runZaps(zaps))
        return 2;
    bench::printGlFigures(argc, argv);
    return 0;
}
