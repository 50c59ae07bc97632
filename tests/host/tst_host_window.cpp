// Starts the real host program on the X display and looks for its main window by title.

#include "test_main.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Titles of every window on the display, from xwininfo's tree.
QString windowTree()
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    xwininfo.waitForFinished(5000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

}  // namespace

class TestHostWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display: run the tests through the README's test command (xvfb-run)");
    }

    void mainWindowOpensWithTitle()
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        // A runtime folder of its own: a host already running in the shared one would take this start over.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        host.setProcessEnvironment(env);
        host.start(QStringLiteral(VELMORA_HOST_BINARY), {});
        QVERIFY2(host.waitForStarted(5000), qPrintable(host.errorString()));
        // By title and by the host's window class: tests on the same display open windows of that title too.
        const bool shown = waitUntil(
            [] { return windowTree().contains(QStringLiteral("\"Velmorane\": (\"velmorane\"")); }, 15s);
        QVERIFY2(shown, "no window titled \"Velmorane\" appeared");
        QCOMPARE(host.state(), QProcess::Running);
        // SIGTERM goes through the exit hook: players released, a short wait, then a clean exit.
        host.terminate();
        QVERIFY(host.waitForFinished(10000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestHostWindow)
#include "tst_host_window.moc"
