#include "pip_controller.h"

#include "pip_player.h"
#include "pip_window.h"

#include <QDir>
#include <QTimer>

#include <cmath>
#include <limits>

namespace velmora::host {

namespace {

using namespace std::chrono_literals;
// The system player's window opens this long after the seek; the stand-in keeps the rhythm.
constexpr auto kWindowDelay = 400ms;

const QString kBadArgs = QStringLiteral("BAD_ARGS");

// What the player opens: an absolute local path as it is, else a URL that parses strictly with a scheme;
// empty when the text is neither.
QString playableTarget(const QString &text)
{
    if (QDir::isAbsolutePath(text))
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url.isLocalFile() ? url.toLocalFile() : text;
}

}  // namespace

PipController::PipController(QWidget *rootView, bool headless, ChannelMessenger &messenger, QObject *parent)
    : QObject(parent)
    , m_rootView(rootView)
    , m_headless(headless)
    , m_channel(QStringLiteral("velmora/pip"), ChannelSide::Host, messenger)
{
    QPointer<PipController> self(this);
    m_channel.setMethodCallHandler([self](const MethodCall &call, MethodReply reply) {
        if (!self) {
            reply.error(QStringLiteral("UNAVAILABLE"), QStringLiteral("Picture-in-picture is not available"));
            return;
        }
        self->handle(call, std::move(reply));
    });
}

PipController::~PipController()
{
    teardown();
    m_channel.setMethodCallHandler({});
}

void PipController::handle(const MethodCall &call, MethodReply reply)
{
    if (call.method == QLatin1String("isSupported")) {
        reply.success(true);
    } else if (call.method == QLatin1String("start")) {
        const ChannelValue &args = call.arguments;
        const QString *url = args.entry(QStringLiteral("url")).text();
        const QString target = url ? playableTarget(*url) : QString();
        if (!args.map() || target.isEmpty()) {
            reply.error(kBadArgs, QStringLiteral("url required"));
            return;
        }
        const qint64 position = args.entry(QStringLiteral("positionMs")).toInt().value_or(0);
        start(target, position, std::move(reply));
    } else if (call.method == QLatin1String("stop")) {
        stop(std::move(reply));
    } else {
        reply.notImplemented();
    }
}

void PipController::start(const QString &target, qint64 positionMs, MethodReply reply)
{
    if (!m_rootView) {
        reply.error(QStringLiteral("NO_ROOT"), QStringLiteral("no root view"));
        return;
    }
    const QFuture<void> before = endPlayback();
    m_window = new PipWindow(m_rootView);
    m_windows.removeAll(nullptr);
    m_windows.append(m_window);
    m_player = new PipPlayer(m_headless ? 0 : m_window->surfaceId(), this);
    connect(m_player, &PipPlayer::seekDone, this, &PipController::onSeekDone);
    connect(m_player, &PipPlayer::failed, this, &PipController::onFailed);
    connect(m_window, &PipWindow::closedByUser, this, &PipController::onClosedByUser);
    const quint64 playback = m_playback;
    afterwards(before, [this, playback, target, positionMs] {
        if (playback == m_playback && m_player)
            m_player->open(target, positionMs);
    });
    // Set up is all the answer promises; the window's fate comes as events, after it.
    reply.success();
}

void PipController::onSeekDone()
{
    m_player->play();
    const quint64 playback = m_playback;
    QTimer::singleShot(kWindowDelay, this, [this, playback] {
        if (playback == m_playback && m_window)
            presentWindow();
    });
}

void PipController::presentWindow()
{
    m_channel.notify(QStringLiteral("onWillStart"));
    m_window->present();
    m_shown = true;
    m_channel.notify(QStringLiteral("onDidStart"));
}

void PipController::stop(MethodReply reply)
{
    // Shown, the real position goes back, so the player's resume point is not overwritten with 0.
    const bool wasShown = m_shown;
    const qint64 position = positionMs();
    auto answer = std::make_shared<MethodReply>(std::move(reply));
    afterwards(endPlayback(), [this, answer, wasShown, position] {
        answer->success();
        if (wasShown)
            m_channel.notify(QStringLiteral("onDidStop"), ChannelMap{{QStringLiteral("positionMs"), position}});
    });
}

void PipController::onClosedByUser()
{
    const qint64 position = positionMs();
    afterwards(endPlayback(), [this, position] {
        m_channel.notify(QStringLiteral("onDidStop"), ChannelMap{{QStringLiteral("positionMs"), position}});
    });
}

void PipController::onFailed(const QString &message)
{
    afterwards(endPlayback(), [this, message] {
        m_channel.notify(QStringLiteral("onError"), ChannelMap{{QStringLiteral("message"), message}});
    });
}

void PipController::afterwards(const QFuture<void> &gone, std::function<void()> step)
{
    QFuture<void>(gone).then(this, std::move(step));
}

qint64 PipController::positionMs() const
{
    const double ms = (m_player ? m_player->position().value_or(0.0) : 0.0) * 1000.0;
    if (!std::isfinite(ms) || ms >= double(std::numeric_limits<qint64>::max())
        || ms < double(std::numeric_limits<qint64>::min()))
        return 0;
    return qint64(ms);  // truncated toward zero
}

// On quit nothing is left to wait on the event loop: the cores go now, each before the window it draws into.
void PipController::teardown()
{
    // Its core is among those released below.
    [[maybe_unused]] const QFuture<void> ended = endPlayback();
    for (QFuture<void> &gone : std::exchange(m_releasing, {}))
        gone.waitForFinished();
    for (const QPointer<PipWindow> &window : std::exchange(m_windows, {}))
        delete window.data();
}

QFuture<void> PipController::endPlayback()
{
    ++m_playback;
    m_shown = false;
    QFuture<void> gone = QtFuture::makeReadyFuture();
    // The object later, not now: this may run inside the player's own signal.
    if (PipPlayer *player = std::exchange(m_player, nullptr)) {
        player->pause();
        player->disconnect(this);
        gone = player->release();
        player->deleteLater();
        m_releasing.removeIf([](const QFuture<void> &earlier) { return earlier.isFinished(); });
        m_releasing.append(gone);
    }
    // The player goes first, as it draws into the window's surface; until then the window stays.
    if (PipWindow *window = std::exchange(m_window, nullptr)) {
        window->hide();
        afterwards(gone, [window = QPointer<PipWindow>(window)] {
            if (window)
                window->deleteLater();
        });
    }
    return gone;
}

}  // namespace velmora::host
