// The floating window on a real X display: libmpv draws the clip into it and it stays above the main
// window. With VELMORA_SHOT_DIR set, the screen is saved there as pip_window.png to look at.

#include "fake_server.h"
#include "pip_controller.h"
#include "pip_window.h"
#include "task_wait.h"
#include "test_main.h"
#include "test_paths.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace velmora;
using namespace velmora::host;
using namespace velmora::test;

// The counterpart of the headless controller tests: it checks what is on the screen, and leaves
// the argument checks and positions to them.
class TestPipWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clipPlaysInTheFloatingWindow()
    {
        // On another platform plugin the test is skipped, not failed, because it reads pixels back
        // from the X display.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display: run the tests through the README's test command (xvfb-run)");
        FakeServer server;
        server.serveFile(QStringLiteral("/clip.mp4"), QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4"),
                         "video/mp4");
        // Declared before the controller, so the root outlives it. It is shown too, which gives
        // the floating window a main window to stay above.
        QWidget root;
        root.setWindowTitle(QStringLiteral("Velmorane"));
        root.resize(960, 600);
        root.show();
        ChannelMessenger messenger;
        PipController controller(&root, false, messenger);
        // A bare channel is enough here, since the test needs the names of the notifications and
        // not their arguments.
        const MethodChannel library(QStringLiteral("velmora/pip"), ChannelSide::Library, messenger);
        QStringList log;
        library.setMethodCallHandler([&log](const MethodCall &call, MethodReply reply) {
            log.append(call.method);
            reply.success();
        });
        const ChannelValue arguments(ChannelMap{{QStringLiteral("url"), server.url(QStringLiteral("/clip.mp4"))},
                                                {QStringLiteral("positionMs"), 2000}});
        QVERIFY(runTask(library.invokeMethod(QStringLiteral("start"), arguments)).ok());
        QVERIFY(waitUntil([&] { return log.contains(QStringLiteral("onDidStart")); }, 10s));
        PipWindow *window = controller.window();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Something other than one flat colour: the test pattern is being drawn.
        const auto showsPicture = [window] {
            // Grabs the window's area from the screen by its native id, so the pixels are what the
            // display shows, including what libmpv drew there.
            const QImage frame = window->screen()->grabWindow(window->winId()).toImage();
            // A null grab counts as not yet drawn, and the check is tried again. Two points are
            // compared: in a frame of 400 by 200 they are (100, 100) and (200, 66). A window still
            // filled with one colour has equal pixels there.
            return !frame.isNull()
                   && frame.pixel(frame.width() / 4, frame.height() / 2) != frame.pixel(frame.width() / 2, frame.height() / 3);
        };
        // Polled, because onDidStart tells that the window is up, not that the first frame has
        // been drawn.
        QVERIFY2(waitUntil(showsPicture, 10s), "the floating window shows no picture");
        const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR");
        // Window id 0 stands for the whole screen, so the picture shows the floating window
        // together with the main one.
        if (!shots.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(QStringLiteral("pip_window.png")));
        // Ends playback while the root, the messenger and the server are still alive.
        controller.teardown();
    }
};

VELMORA_TEST_MAIN(TestPipWindow)
#include "tst_pip_window.moc"
