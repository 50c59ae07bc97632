/*
 * Ends the application in a fixed order: players released, a pause, then the event loop told to
 * quit. install() makes the single hook and ties the last window's closing to it. Signals reach it
 * through a socket pair, since a signal handler may not call into Qt.
 */
#include "ui/shell/app_exit_hook.h"

#include "data/player/tracked_players.h"
#include "platform/errors.h"
#include "platform/state/provider_container.h"
#include "platform/state/run_detached.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

using namespace std::chrono_literals;
constexpr auto kExitSettle = 1200ms;

AppExitHook *s_hook = nullptr;
int s_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls are allowed here; write() is one, and its byte wakes the notifier
// set up in watchSignals().
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(s_signalPipe[0], &byte, 1);
}

}  // namespace

AppExitHook::AppExitHook(std::weak_ptr<TrackedPlayers> players)
    : m_players(std::move(players))
{
    watchSignals();
}

AppExitHook &AppExitHook::install(ProviderContainer &container)
{
    if (s_hook)
        throw ProgrammingError(QStringLiteral("\"appExitListener\" already initialised"));
    s_hook = new AppExitHook(container.read(trackedPlayersProvider));
    s_hook->setParent(QCoreApplication::instance());
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Otherwise Qt would quit the loop as the last window closes, before the players are
        // released.
        app->setQuitOnLastWindowClosed(false);
        connect(app, &QGuiApplication::lastWindowClosed, s_hook, [] { s_hook->startExit(); });
    }
    return *s_hook;
}

bool AppExitHook::isInstalled()
{
    return s_hook != nullptr;
}

// The locked pointer keeps the players alive while disposeAll() is suspended, even if the
// container goes meanwhile; with no players left, only the pause and the exit remain.
QCoro::Task<> AppExitHook::requestExit(int exitCode)
{
    // The container may be gone already (its window closed last); its players went with it.
    if (const std::shared_ptr<TrackedPlayers> players = m_players.lock())
        co_await players->disposeAll();
    co_await QCoro::sleepFor(kExitSettle);
    QCoreApplication::exit(exitCode);
}

void AppExitHook::startExit(int exitCode)
{
    // An exception skips the rest of requestExit(), its exit call included, so the handler quits
    // by itself with the same code.
    runDetached(requestExit(exitCode), [exitCode](const QString &why) {
        qWarning("exit: releasing the players failed: %s", qPrintable(why));
        QCoreApplication::exit(exitCode);
    });
}

void AppExitHook::watchSignals()
{
    // Without the pair no handler is installed, and both signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(s_signalPipe[1], &byte, 1);
        startExit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace velmora
