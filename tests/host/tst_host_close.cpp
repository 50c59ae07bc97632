// Closing the main window ends the application even while the floating window plays, after the
// library's close sequence, and takes the floating window with it.

#include "data/player/tracked_players.h"
#include "host_shell.h"
#include "link_stream.h"
#include "pip_window.h"
#include "fake_server.h"
#include "platform/state/provider_container.h"
#include "task_wait.h"
#include "test_main.h"
#include "test_paths.h"
#include "ui/shell/app_exit_hook.h"
#include "ui/shell/main_window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace velmora;
using namespace velmora::host;
using namespace velmora::test;

class TestHostClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Plays the library's side of the channel: it asks for the floating window with "start", waits
    // until that is shown, then closes the main window inside a local event loop. The quit must
    // end that loop with code 0.
    void closingTheMainWindowQuitsWithTheFloatingWindowOpen()
    {
        FakeServer server;
        server.serveFile(QStringLiteral("/clip.mp4"), QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4"),
                         "video/mp4");
        ProviderContainer container;
        AppExitHook::install(container);
        auto *window = new MainWindow(container);
        window->resize(800, 600);
        window->show();
        LinkStream links{QString()};
        HostShell shell(links, true);
        shell.attach(window);
        // A QPointer owns nothing and turns null when its object is destroyed, which lets the
        // checks after the loop see whether the controller is gone.
        const QPointer<PipController> controller = shell.pipController();
        QVERIFY(controller);

        const MethodChannel library(QStringLiteral("velmora/pip"), ChannelSide::Library);
        // Answers every call the host makes to the library with success, so none is left without a
        // reply.
        library.setMethodCallHandler([](const MethodCall &, MethodReply reply) { reply.success(); });
        const ChannelValue arguments(ChannelMap{{QStringLiteral("url"), server.url(QStringLiteral("/clip.mp4"))},
                                                {QStringLiteral("positionMs"), 0}});
        QVERIFY(runTask(library.invokeMethod(QStringLiteral("start"), arguments)).ok());
        QVERIFY(waitUntil([&] { return controller->isShown(); }, 10s));
        const QPointer<PipWindow> floating = controller->window();

        QEventLoop loop;
        // A close that never quits would block here for good; after 20 s the loop ends with 99
        // instead and the comparison with 0 fails.
        QTimer::singleShot(20s, &loop, [&loop] { loop.exit(99); });
        // Queued, so the close happens only once loop.exec() is running. Quitting the application
        // also ends this nested loop, passing on its exit code.
        QTimer::singleShot(0, window, [window] { window->close(); });
        QElapsedTimer clock;
        // 1.2 s less 5 % is 1140 ms, so the bound of 1100 checked below still leaves 40 ms.
        clock.start();
        QCOMPARE(loop.exec(), 0);
        // The library's sequence (players released, 1.2 s on a coarse timer, which may fire 5 % early) ran
        // before the window went.
        QVERIFY2(clock.elapsed() >= 1100, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!controller);
        // Either outcome passes, destroyed or merely hidden; the null test has to come first.
        QVERIFY(!floating || !floating->isVisible());
        library.setMethodCallHandler({});
    }
};

VELMORA_TEST_MAIN(TestHostClose)
#include "tst_host_close.moc"
