// The host's "velmora/pip" end driven through the channel, headless, on a clip served from 127.0.0.1: the
// argument checks, the answer before any event, the window's rhythm, and the positions it reports.

#include "fake_server.h"
#include "pip_controller.h"
#include "pip_window.h"
#include "platform/channel/channel_error.h"
#include "task_wait.h"
#include "test_main.h"
#include "test_paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace velmora;
using namespace velmora::host;
using namespace velmora::test;

namespace {

// positionMs goes in as a 64-bit integer. The kind matters to the controller:
// positionOfAnotherKindCountsAsZero sends the same key as a double and gets playback from the
// start.
ChannelValue startArguments(const QString &url, qint64 positionMs)
{
    return ChannelMap{{QStringLiteral("url"), url}, {QStringLiteral("positionMs"), positionMs}};
}

// The library's end: every host notification, and each answer, in arrival order.
class LibraryEnd
{
public:
    // The handler captures this, so a LibraryEnd has to stay where it was built for as long as the
    // channel can deliver. It answers a notification as soon as it is recorded, so the host is not
    // left waiting for a reply.
    explicit LibraryEnd(ChannelMessenger &messenger)
        : channel(QStringLiteral("velmora/pip"), ChannelSide::Library, messenger)
    {
        channel.setMethodCallHandler([this](const MethodCall &call, MethodReply reply) {
            log.append(call.method);
            calls.append(call);
            reply.success();
        });
    }

    // Asks the host to start and says whether it answered without an error.
    [[nodiscard]] bool start(const QString &url, qint64 positionMs)
    {
        // An error of whatever kind becomes false here. Tests that look at the code or the message
        // call invokeMethod themselves.
        return runTask(channel.invokeMethod(QStringLiteral("start"), startArguments(url, positionMs))).ok();
    }

    // Reads the newest notification, whichever method it was, and calls must not be empty: wait
    // for onDidStop first. When positionMs does not read as an integer the result is -1, which is
    // under the lower bounds of 1400 and 3000 set below.
    [[nodiscard]] qint64 lastPosition() const
    {
        return calls.last().arguments.entry(QStringLiteral("positionMs")).toInt().value_or(-1);
    }

    MethodChannel channel;
    // The handler fills log and calls together, but callAndLog adds "answer" to log alone. After
    // it the two lists no longer share indexes.
    QStringList log;
    QList<MethodCall> calls;
};

// Writes "answer" into the log at the moment the reply resumes the coroutine, so the reply's place
// among the notifications can be compared. The parameters are a pointer and values because
// references to temporaries would dangle once the coroutine suspends. If the call fails, co_await
// throws and "answer" is not logged.
QCoro::Task<ChannelValue> callAndLog(LibraryEnd *library, QString method, ChannelValue arguments)
{
    ChannelValue answer = co_await library->channel.invokeMethod(method, std::move(arguments));
    library->log.append(QStringLiteral("answer"));
    co_return answer;
}

}  // namespace

class TestPipController : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of the class; the messenger, the controller and the library end are
    // built anew in each test, so no notification leaks from one to the next.
    FakeServer m_server;
    // Never shown. It serves as the root view the controllers are given, and goneRootAnswersNoRoot
    // makes its own because it deletes it.
    QWidget m_root;

private Q_SLOTS:
    // Opening the clip first turns a missing media file into one plain failure here, since Qt Test
    // runs no test function after a failed initTestCase. Otherwise it would show up as timeouts in
    // the playback tests.
    void initTestCase()
    {
        QFile clip(QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4"));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        m_server.serveFile(QStringLiteral("/clip.mp4"), clip.fileName(), "video/mp4");
    }

    // A kind of -1 means the call must succeed, and code and message are then not looked at. The
    // other rows give the error kind as an int, to be compared with ChannelError::Kind.
    void badCallsAreAnsweredAtOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<ChannelValue>("arguments");
        QTest::addColumn<int>("kind");  // -1: a value
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const auto platform = int(ChannelError::Kind::Platform);
        const QString bad = QStringLiteral("BAD_ARGS");
        const QString required = QStringLiteral("url required");
        QTest::newRow("no arguments") << "start" << ChannelValue() << platform << bad << required;
        // The list holds a well-formed address and is still refused: the url is looked up by key
        // in a map, not taken from whatever the arguments contain.
        QTest::newRow("a list") << "start" << ChannelValue(ChannelList{QStringLiteral("http://h/a.m3u8")})
                                << platform << bad << required;
        QTest::newRow("url a number") << "start" << ChannelValue(ChannelMap{{QStringLiteral("url"), 5}})
                                      << platform << bad << required;
        QTest::newRow("url no URL") << "start" << startArguments(QStringLiteral("not a url"), 0) << platform
                                    << bad << required;
        QTest::newRow("url empty") << "start" << startArguments(QString(), 0) << platform << bad << required;
        QTest::newRow("foo") << "foo" << ChannelValue() << int(ChannelError::Kind::NotImplemented) << ""
                             << "";
        // Stopping with nothing playing is a success with a null value, not an error.
        QTest::newRow("idle stop") << "stop" << ChannelValue() << -1 << "" << "";
        QTest::newRow("supported") << "isSupported" << ChannelValue() << -1 << "" << "";
    }
    void badCallsAreAnsweredAtOnce()
    {
        QFETCH(QString, method);
        QFETCH(ChannelValue, arguments);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // The messenger is declared before both ends that refer to it, so it is destroyed after
        // them. The other tests keep the same order.
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        auto answer = runTask(library.channel.invokeMethod(method, arguments), 10s);
        if (kind < 0) {
            QVERIFY2(answer.ok(), qPrintable(answer.message()));
            // Of the two succeeding rows, isSupported must return a value and stop must return
            // null. For "stop" the right side is true, so isNull() has to be true; for
            // "isSupported" both have to be false.
            QCOMPARE(answer.value().isNull(), method != QLatin1String("isSupported"));
        } else {
            const std::optional<ChannelError> error = answer.errorAs<ChannelError>();
            QVERIFY2(error, qPrintable(answer.message()));
            QCOMPARE(int(error->kind()), kind);
            QCOMPARE(error->code(), code);
            // The unimplemented method's row leaves the message empty, which here means that its
            // text is not compared.
            if (!message.isEmpty())
                QCOMPARE(error->message(), message);
        }
        // Gives a late notification or window 100 ms to appear. Checking straight after the answer
        // would miss an event that was queued behind it.
        QTest::qWait(100);
        QVERIFY(library.log.isEmpty());
        QVERIFY(!controller.window());
    }

    void goneRootAnswersNoRoot()
    {
        ChannelMessenger messenger;
        auto *root = new QWidget;
        PipController controller(root, true, messenger);
        // The root dies after the controller was built with it, so the controller has to notice
        // the loss by the time of the call. The url below is a good one, which gets the call past
        // the argument check and on to the root check.
        delete root;
        LibraryEnd library(messenger);
        auto answer = runTask(library.channel.invokeMethod(
            QStringLiteral("start"), startArguments(m_server.url(QStringLiteral("/clip.mp4")), 0)));
        const std::optional<ChannelError> error = answer.errorAs<ChannelError>();
        QVERIFY2(error, qPrintable(answer.message()));
        QCOMPARE(error->code(), QStringLiteral("NO_ROOT"));
        QCOMPARE(error->message(), QStringLiteral("no root view"));
    }

    void answerComesFirstThenTheWindowAndTheClosePosition()
    {
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        QElapsedTimer clock;
        // Started before the call, so the elapsed time covers the loading, the seek and the
        // window's delay together. It can prove a minimum of 400 ms but no maximum.
        clock.start();
        auto answer = runTask(callAndLog(&library, QStringLiteral("start"),
                                         startArguments(m_server.url(QStringLiteral("/clip.mp4")), 1000)));
        QVERIFY2(answer.ok(), qPrintable(answer.message()));
        QVERIFY(answer.value().isNull());
        // The answer means that the request was accepted, not that playback is visible. Code that
        // needs the window has to wait for isShown() or onDidStart.
        QVERIFY(!controller.isShown());
        QVERIFY(waitUntil([&] { return library.log.size() == 3; }, 10s));
        QCOMPARE(library.log, QStringList({QStringLiteral("answer"), QStringLiteral("onWillStart"),
                                           QStringLiteral("onDidStart")}));
        // The window waits 400 ms after the seek.
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY(controller.isShown());
        QVERIFY(controller.window() && controller.window()->isVisible());

        // Lets the clip run on. The floor of 1400 below is the start at 1000 plus the window's 400
        // ms, and this half second is slack above it: a reported position near 1900 or later is
        // expected.
        QTest::qWait(500);
        // Closes the window itself instead of calling stop, the way a user would. The controller
        // must still send onDidStop with the position and let go of the window.
        controller.window()->close();
        QVERIFY(waitUntil([&] { return library.log.size() == 4; }));
        QCOMPARE(library.log.last(), QStringLiteral("onDidStop"));
        // Played from 1 s for at least the wait and the window's delay; the clip is 5 s long.
        QVERIFY2(library.lastPosition() >= 1400 && library.lastPosition() < 5000,
                 qPrintable(QString::number(library.lastPosition())));
        QVERIFY(!controller.isShown());
        QVERIFY(!controller.window());
    }

    void stopWhileShownReportsTheRealPosition()
    {
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        QVERIFY(library.start(m_server.url(QStringLiteral("/clip.mp4")), 2800));
        // isShown() turns true once the window's delay is over, so a stop from here on meets a
        // visible window and not a pending start.
        QVERIFY(waitUntil([&] { return controller.isShown(); }, 10s));
        // About 3.2 s: the seek to 2.8 s and the window's 400 ms.
        auto stopped = runTask(library.channel.invokeMethod(QStringLiteral("stop")));
        QVERIFY(stopped.ok());
        // The answer to stop and the onDidStop notification are separate messages, so the
        // notification is waited for on its own before its position is read.
        QVERIFY(waitUntil([&] { return library.log.contains(QStringLiteral("onDidStop")); }));
        // The lower bound lies above the 2800 that was asked for, so echoing the start argument
        // would fail, as would reporting 0. The upper bound leaves about a second for a slow
        // machine.
        QVERIFY2(library.lastPosition() >= 3000 && library.lastPosition() <= 4200,
                 qPrintable(QString::number(library.lastPosition())));
        QVERIFY(!controller.window());
        // Nothing is left to stop.
        QVERIFY(runTask(library.channel.invokeMethod(QStringLiteral("stop"))).ok());
        // The second stop succeeded; this pause would let a second onDidStop arrive, and the count
        // must stay at 1.
        QTest::qWait(100);
        QCOMPARE(library.log.count(QStringLiteral("onDidStop")), 1);
    }

    // The start is accepted even though positionMs is a double. Had 3000.0 been used, the stop
    // would report at least 3000; counted as zero it reports little more than the window's 400 ms,
    // well under the limit of 2000.
    void positionOfAnotherKindCountsAsZero()
    {
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        const ChannelValue arguments(ChannelMap{{QStringLiteral("url"), m_server.url(QStringLiteral("/clip.mp4"))},
                                                {QStringLiteral("positionMs"), 3000.0}});
        QVERIFY(runTask(library.channel.invokeMethod(QStringLiteral("start"), arguments)).ok());
        QVERIFY(waitUntil([&] { return controller.isShown(); }, 10s));
        QVERIFY(runTask(library.channel.invokeMethod(QStringLiteral("stop"))).ok());
        QVERIFY(waitUntil([&] { return library.log.contains(QStringLiteral("onDidStop")); }));
        QVERIFY2(library.lastPosition() < 2000, qPrintable(QString::number(library.lastPosition())));
    }

    // The address is well formed, so start is answered with success and the failure to load
    // follows as an onError notification. A caller cannot take a successful start as proof that
    // the stream exists.
    void missingStreamFailsWithoutAWindow()
    {
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        auto answer = runTask(library.channel.invokeMethod(
            QStringLiteral("start"), startArguments(m_server.url(QStringLiteral("/missing.m3u8")), 0)));
        QVERIFY(answer.ok());
        QVERIFY(waitUntil([&] { return !library.log.isEmpty(); }, 10s));
        QCOMPARE(library.log, QStringList{QStringLiteral("onError")});
        // text() gives a pointer that is null when the entry is not a text, hence the null test
        // before the content is looked at.
        const QString *message = library.calls.first().arguments.entry(QStringLiteral("message")).text();
        QVERIFY(message && !message->isEmpty());
        // The message may be shown to a user, and the server's address must not appear in it.
        QVERIFY(!message->contains(QStringLiteral("127.0.0.1")));
        // Longer than the 400 ms a window waits before it is shown, so one still scheduled after
        // the error would have appeared by now. The log must still hold the single onError, with
        // no onDidStop for a playback that never started.
        QTest::qWait(600);
        QVERIFY(!controller.window());
        QCOMPARE(library.log.size(), 1);
    }

    void secondStartReplacesTheFirstAndLocalPathsPlay()
    {
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        QVERIFY(library.start(m_server.url(QStringLiteral("/clip.mp4")), 0));
        QVERIFY(waitUntil([&] { return controller.isShown(); }, 10s));
        // A QPointer, because the replaced window may be deleted during the second start. A plain
        // pointer would then dangle.
        const QPointer<PipWindow> first = controller.window();
        // A plain file path this time, without a scheme: start takes local files as well as web
        // addresses.
        QVERIFY(library.start(QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4"), 500));
        // The second start has already taken the first playback off the screen by the time it is
        // answered. Without this check the wait below could be satisfied by the old window.
        QVERIFY(!controller.isShown());
        QVERIFY(waitUntil([&] { return controller.isShown(); }, 10s));
        // Holds in both cases: if the old window is gone, first is null and the controller must
        // have a window; if it is still being deleted, the new one must be a different object.
        QVERIFY(controller.window() != first.data());
        // isShown() and the arrival of the notification are separate events, so the second
        // onDidStart is waited for as well.
        QVERIFY(waitUntil([&] { return library.log.count(QStringLiteral("onDidStart")) == 2; }));
        // The first playback went quietly: a replaced window reports no stop.
        QCOMPARE(library.log.count(QStringLiteral("onDidStop")), 0);
        controller.teardown();
        // Teardown may be repeated; the second call finds nothing to release and must do no harm.
        controller.teardown();
        QVERIFY(!controller.window());
    }

    // Teardown waits for the player to let go and takes its window with it, with no event loop after it.
    void teardownLeavesNoWindowBehind()
    {
        ChannelMessenger messenger;
        PipController controller(&m_root, true, messenger);
        LibraryEnd library(messenger);
        QVERIFY(library.start(m_server.url(QStringLiteral("/clip.mp4")), 0));
        QVERIFY(waitUntil([&] { return controller.isShown(); }, 10s));
        const QPointer<PipWindow> window = controller.window();
        controller.teardown();
        // The QPointer turns null when the window's destructor runs. No events are processed
        // between teardown and this line, so a window merely handed to deleteLater() would still
        // be set here and fail the test.
        QVERIFY(!window);
    }

    // The controller goes out of scope before the call, which leaves the channel without a host
    // handler. The call has to come back as failed; a reply that never came would otherwise keep
    // the library waiting.
    void goneControllerFailsTheCall()
    {
        ChannelMessenger messenger;
        LibraryEnd library(messenger);
        {
            PipController controller(&m_root, true, messenger);
        }
        auto answer = runTask(library.channel.invokeMethod(QStringLiteral("isSupported")), 2s);
        QVERIFY(answer.failed());
    }
};

VELMORA_TEST_MAIN(TestPipController)
#include "tst_pip_controller.moc"
