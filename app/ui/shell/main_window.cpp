/*
 * Holds back closing until the media players are released. closeEvent() refuses the request and
 * starts onWindowClose(), which after the release and a pause sets m_mayClose and calls close()
 * again, this time let through.
 */
#include "ui/shell/main_window.h"

#include "data/player/tracked_players.h"
#include "platform/state/provider_container.h"
#include "platform/state/run_detached.h"

#include <QCloseEvent>
#include <QCoroTimer>
#include <QPointer>

namespace velmora {

namespace {

using namespace std::chrono_literals;
constexpr auto kSettle = 1200ms;

}  // namespace

MainWindow::MainWindow(ProviderContainer &container, QWidget *parent)
    : QMainWindow(parent)
    , m_container(container)
{
    setWindowTitle(QStringLiteral("Velmorane"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_mayClose) {
        event->accept();
        return;
    }
    event->ignore();
    runDetached(onWindowClose(), [](const QString &why) {
        qWarning("window close: releasing the players failed: %s", qPrintable(why));
    });
}

QCoro::Task<> MainWindow::onWindowClose()
{
    // Close requests that come during the wait end here, so the sequence runs once.
    if (m_closing)
        co_return;
    m_closing = true;
    Q_EMIT closeSequenceStarted();
    // The window may be destroyed while the coroutine is suspended; self tells whether its members
    // can still be touched.
    QPointer<MainWindow> self(this);
    const std::shared_ptr<TrackedPlayers> players = m_container.read(trackedPlayersProvider);
    co_await players->disposeAll();
    co_await QCoro::sleepFor(kSettle);
    if (!self)
        co_return;
    // Set before close(), which runs closeEvent() again at once.
    m_mayClose = true;
    close();
    deleteLater();
}

}  // namespace velmora
