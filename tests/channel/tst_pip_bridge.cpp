// The library's picture-in-picture side against a scripted host on "velmora/pip": the stream filter, what
// start sends, and how a player session reacts to the host's notifications (here over a playback session
// with no stream; the page's stream around the host is in tst_player_pip).

#include "data/pip/pip_bridge.h"
#include "data/pip/pip_session.h"
#include "data/pip/pip_toggle.h"
#include "data/player/playback_session.h"
#include "container_builder.h"
#include "platform/channel/channel_error.h"
#include "platform/channel/method_channel.h"
#include "task_wait.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// The host end: records calls and answers each method as scripted (true, null or an error).
class ScriptedHost
{
public:
    ScriptedHost()
        : m_channel(PipBridge::channelName(), ChannelSide::Host)
    {
        m_channel.setMethodCallHandler([this](const MethodCall &call, MethodReply reply) {
            calls.append(call);
            if (!startError.isEmpty() && call.method == QLatin1String("start"))
                reply.error(QStringLiteral("UNSUPPORTED"), startError);
            else
                reply.success(call.method == QLatin1String("isSupported") ? ChannelValue(true) : ChannelValue());
        });
    }
    ~ScriptedHost() { m_channel.setMethodCallHandler({}); }

    [[nodiscard]] const MethodChannel &channel() const { return m_channel; }
    [[nodiscard]] QStringList methods() const
    {
        QStringList names;
        for (const MethodCall &call : calls)
            names.append(call.method);
        return names;
    }

    QList<MethodCall> calls;
    QString startError;

private:
    MethodChannel m_channel;
};

QCoro::Task<> probeThenMark(PipSession *session, bool *ended)
{
    co_await session->probe();
    *ended = true;
}

// A page's engine side, holding no stream.
struct NoStream
{
    std::unique_ptr<ProviderContainer> container = ContainerBuilder().build();
    PlaybackSession playback{*container, PlaybackSurface::full};
};

}  // namespace

class TestPipBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streamFilter_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("hls") << "http://h/live/1.m3u8" << true;
        QTest::newRow("hls upper case") << "http://h/LIVE/1.M3U8" << true;
        QTest::newRow("hls with query") << "http://h/1.m3u8?token=a" << true;
        QTest::newRow("mp4 with query") << "http://h/film.mp4?t=1&u=2" << true;
        QTest::newRow("mov") << "/downloads/film.mov" << true;
        QTest::newRow("m4v") << "http://h/film.m4v" << true;
        QTest::newRow("ts") << "http://h/live/1.ts" << false;
        QTest::newRow("mkv") << "/downloads/film.mkv" << false;
        QTest::newRow("mp4 in the middle only") << "http://h/film.mp4.part" << false;
        QTest::newRow("mov with query") << "http://h/film.mov?x=1" << false;
    }
    void streamFilter()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QCOMPARE(pip::acceptsUrl(url), accepted);
    }

    void supportNeedsAHostHandler()
    {
        auto without = runTask(PipBridge::isSupported(), 10s);
        QVERIFY(without.ok());
        QCOMPARE(without.value(), false);
        NoStream page;
        PipSession session(page.playback);
        QVERIFY(runTask(session.probe()).ok());
        QVERIFY(!session.isSupported());

        ScriptedHost host;
        QVERIFY(runTask(session.probe()).ok());
        QVERIFY(session.isSupported());
        QCOMPARE(session.buttonLabel(), QStringLiteral("Picture-in-Picture"));
    }

    // A session that goes while the host has not answered ends its probe there and then, rather than
    // leaving it waiting on an answer that may never be delivered (the process may end first).
    void aGoneSessionEndsItsProbe()
    {
        std::vector<MethodReply> unanswered;
        const MethodChannel host(PipBridge::channelName(), ChannelSide::Host);
        host.setMethodCallHandler(
            [&unanswered](const MethodCall &, MethodReply reply) { unanswered.push_back(std::move(reply)); });
        NoStream page;
        auto *session = new PipSession(page.playback);
        bool ended = false;
        [[maybe_unused]] QCoro::Task<> probing = probeThenMark(session, &ended);
        QVERIFY(waitUntil([&] { return unanswered.size() == 1; }));
        QVERIFY(!ended);
        delete session;
        QVERIFY(ended);
        host.setMethodCallHandler({});
        unanswered.clear();  // the late answers find nobody waiting
        QTest::qWait(10);
    }

    // A page that goes while the host plays for it still stops the host, and waits for no answer: under the
    // sanitizer, a stop left waiting on the answer dropped below is reported at exit.
    void aGoneActiveSessionStillStopsTheHost()
    {
        std::vector<MethodReply> unanswered;
        QStringList methods;
        const MethodChannel host(PipBridge::channelName(), ChannelSide::Host);
        host.setMethodCallHandler([&](const MethodCall &call, MethodReply reply) {
            methods.append(call.method);
            unanswered.push_back(std::move(reply));
        });
        NoStream page;
        auto *session = new PipSession(page.playback);
        // The start is never answered.
        [[maybe_unused]] QCoro::Task<> starting = session->toggle(QStringLiteral("http://h/film.mp4"));
        QVERIFY(waitUntil([&] { return methods.contains(QStringLiteral("start")); }));
        host.notify(QStringLiteral("onWillStart"));
        host.notify(QStringLiteral("onDidStart"));
        QVERIFY(waitUntil([&] { return session->isActive(); }));
        delete session;
        QVERIFY(waitUntil([&] { return methods.contains(QStringLiteral("stop")); }));
        host.setMethodCallHandler({});
        unanswered.clear();
        QTest::qWait(10);
    }

    void startSendsTheUrlAsGiven()
    {
        ScriptedHost host;
        NoStream page;
        PipSession session(page.playback);
        QSignalSpy messages(&session, &PipSession::messageRequested);
        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/LIVE/1.M3U8?Token=Ab"))).ok());
        QCOMPARE(host.methods(), QStringList{QStringLiteral("start")});
        QCOMPARE(host.calls.first().arguments,
                 ChannelValue(ChannelMap{{QStringLiteral("url"), QStringLiteral("http://h/LIVE/1.M3U8?Token=Ab")},
                                         {QStringLiteral("positionMs"), qint64(0)}}));
        QCOMPARE(messages.count(), 0);
        QVERIFY(!session.isActive());  // only the host's notification makes it active
        // A page that goes with its start answered but no window yet still stops the host.
        session.dispose();
        QVERIFY(waitUntil([&] { return host.methods().contains(QStringLiteral("stop")); }));
    }

    void refusedStreamsAndHostErrorsBecomeMessages()
    {
        ScriptedHost host;
        NoStream page;
        PipSession session(page.playback);
        QSignalSpy messages(&session, &PipSession::messageRequested);
        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/live/1.ts"))).ok());
#ifdef Q_OS_MACOS
        QVERIFY(host.calls.isEmpty());
        QCOMPARE(messages.takeFirst().at(0).toString(),
                 QStringLiteral("PiP only supports HLS / MP4 streams (this stream is decoded by libmpv)."));
#else
        // This build's floating window plays through libmpv: a TS channel goes to the host as it is.
        QCOMPARE(host.methods(), QStringList{QStringLiteral("start")});
        QVERIFY(messages.isEmpty());
        host.calls.clear();
        // The start on its way: a second press asks nothing more.
        QVERIFY(session.isEngaged());
        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/live/1.ts"))).ok());
        QVERIFY(host.calls.isEmpty());
        host.channel().notify(QStringLiteral("onError"), ChannelMap{{QStringLiteral("message"), QStringLiteral("x")}});
        QVERIFY(waitUntil([&] { return !session.isEngaged(); }));
        messages.clear();
#endif

        host.startError = QStringLiteral("Needs macOS 12+");
        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/film.mp4"))).ok());
        QCOMPARE(messages.takeFirst().at(0).toString(), QStringLiteral("PiP failed: Needs macOS 12+"));
        QVERIFY(!session.isEngaged());
    }

    void sessionFollowsTheHostsNotifications()
    {
        ScriptedHost host;
        NoStream page;
        PipSession session(page.playback);
        QSignalSpy changes(&session, &PipSession::changed);
        QSignalSpy messages(&session, &PipSession::messageRequested);

        // Another page's picture-in-picture is none of this one's.
        host.channel().notify(QStringLiteral("onWillStart"));
        QTest::qWait(50);
        QVERIFY(!session.isActive());
        QCOMPARE(changes.count(), 0);

        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/film.mp4"))).ok());
        host.channel().notify(QStringLiteral("onWillStart"));
        host.channel().notify(QStringLiteral("onDidStart"));
        QVERIFY(waitUntil([&] { return session.isActive(); }));
        QCOMPARE(session.buttonLabel(), QStringLiteral("Exit PiP"));

        // Pressing while active asks the host to stop; the session waits for the host's report.
        host.calls.clear();
        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/film.mp4"))).ok());
        QCOMPARE(host.methods(), QStringList{QStringLiteral("stop")});
        QVERIFY(session.isActive());

        host.channel().notify(QStringLiteral("onDidStop"));
        QVERIFY(waitUntil([&] { return !session.isActive(); }));
        QVERIFY(!session.isEngaged());

        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/film.mp4"))).ok());
        host.channel().notify(QStringLiteral("onWillStart"));
        host.channel().notify(QStringLiteral("onError"));
        QVERIFY(messages.wait(10000));
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("PiP failed: "));
        QVERIFY(!session.isActive());
        QVERIFY(!session.isEngaged());
        QCOMPARE(messages.count(), 1);
    }

    // A page that changes what it plays ends the host's playback first and goes on once the host has let go:
    // at once when nothing is engaged, after the start's answer when the window had not opened yet, after
    // the host's stop report when it had.
    void endWaitsForTheHostToLetGo()
    {
        ScriptedHost host;
        NoStream page;
        PipSession session(page.playback);
        int ended = 0;
        session.end([&] { ++ended; });
        QCOMPARE(ended, 1);

        [[maybe_unused]] QCoro::Task<> starting = session.toggle(QStringLiteral("http://h/film.mp4"));
        session.end([&] { ++ended; });
        QCOMPARE(ended, 1);
        QVERIFY(waitUntil([&] { return ended == 2; }));
        QCOMPARE(host.methods(), QStringList({QStringLiteral("start"), QStringLiteral("stop")}));

        host.calls.clear();
        QVERIFY(runTask(session.toggle(QStringLiteral("http://h/film.mp4"))).ok());
        host.channel().notify(QStringLiteral("onWillStart"));
        QVERIFY(waitUntil([&] { return session.isActive(); }));
        session.end([&] { ++ended; });
        QVERIFY(waitUntil([&] { return host.methods().contains(QStringLiteral("stop")); }));
        QTest::qWait(50);
        QCOMPARE(ended, 2);
        host.channel().notify(QStringLiteral("onDidStop"), ChannelMap{{QStringLiteral("positionMs"), 1200}});
        QVERIFY(waitUntil([&] { return ended == 3; }));
        QVERIFY(!session.isEngaged());
    }

    void hostNotificationsAreCheckedBeforeAnyEvent_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<ChannelValue>("arguments");
        QTest::addColumn<bool>("answeredOk");
        QTest::addColumn<int>("events");
        QTest::newRow("unknown") << "onSomething" << ChannelValue() << true << 0;
        QTest::newRow("position") << "onDidStop" << ChannelValue(ChannelMap{{QStringLiteral("positionMs"), 250}})
                                  << true << 1;
        QTest::newRow("position as double")
            << "onDidStop" << ChannelValue(ChannelMap{{QStringLiteral("positionMs"), 2.5}}) << false << 0;
        QTest::newRow("arguments as list") << "onDidStop" << ChannelValue(ChannelList{1}) << false << 0;
        QTest::newRow("message not text")
            << "onError" << ChannelValue(ChannelMap{{QStringLiteral("message"), 5}}) << false << 0;
    }
    void hostNotificationsAreCheckedBeforeAnyEvent()
    {
        QFETCH(QString, method);
        QFETCH(ChannelValue, arguments);
        QFETCH(bool, answeredOk);
        QFETCH(int, events);
        ScriptedHost host;
        QSignalSpy spy(&PipBridge::events(), &PipEvents::event);
        auto answer = runTask(host.channel().invokeMethod(method, arguments));
        QCOMPARE(answer.ok(), answeredOk);
        QTest::qWait(50);
        QCOMPARE(spy.count(), events);
        if (events)
            QCOMPARE(spy.first().at(0).value<PipEvent>().positionMs, 250);
    }
};


VELMORA_TEST_GUILESS_MAIN(TestPipBridge)
#include "tst_pip_bridge.moc"
