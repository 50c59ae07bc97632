// The in-process method channel: value kinds that never convert, the three failure kinds, and the order in
// which answers and notifications arrive.

#include "platform/channel/channel_error.h"
#include "platform/channel/method_channel.h"
#include "task_wait.h"
#include "test_main.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kName = QStringLiteral("test/channel");

QCoro::Task<> startAndLog(const MethodChannel *channel, QStringList *log)
{
    co_await channel->invokeMethod(QStringLiteral("start"));
    log->append(QStringLiteral("answer"));
}

}  // namespace

class TestMethodChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueKindsStayApart()
    {
        const ChannelValue whole(qint64(3));
        const ChannelValue real(3.0);
        const ChannelValue flag(true);
        QCOMPARE(whole.toInt(), std::optional<qint64>(3));
        QVERIFY(!real.toInt());
        QVERIFY(!flag.toInt());
        QVERIFY(!whole.toDouble());
        QVERIFY(whole != real);
        const ChannelValue map(ChannelMap{{QStringLiteral("url"), QStringLiteral("x")},
                                          {QStringLiteral("list"), ChannelList{1, 2.5, ChannelValue()}}});
        QCOMPARE(*map.entry(QStringLiteral("url")).text(), QStringLiteral("x"));
        QVERIFY(map.entry(QStringLiteral("absent")).isNull());
        QVERIFY(!map.hasEntry(QStringLiteral("absent")));
        QVERIFY(ChannelValue(QStringLiteral("x")).entry(QStringLiteral("url")).isNull());
        QCOMPARE(map.debugText(), QStringLiteral("{\"list\": [1, 2.5d, null], \"url\": \"x\"}"));
    }

    void answersComeBackAsValuesOrErrors_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");  // -1: a value
        QTest::addColumn<QString>("code");
        QTest::newRow("value") << "echo" << -1 << "";
        QTest::newRow("platform error") << "fail" << int(ChannelError::Kind::Platform) << "BAD_ARGS";
        QTest::newRow("not implemented") << "foo" << int(ChannelError::Kind::NotImplemented) << "";
        QTest::newRow("forgotten reply") << "forget" << int(ChannelError::Kind::Platform) << "NO_ANSWER";
    }
    void answersComeBackAsValuesOrErrors()
    {
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(QString, code);
        ChannelMessenger messenger;
        const MethodChannel host(kName, ChannelSide::Host, messenger);
        host.setMethodCallHandler([](const MethodCall &call, MethodReply reply) {
            if (call.method == QLatin1String("echo"))
                reply.success(call.arguments);
            else if (call.method == QLatin1String("fail"))
                reply.error(QStringLiteral("BAD_ARGS"), QStringLiteral("url required"));
            else if (call.method != QLatin1String("forget"))
                reply.notImplemented();
        });
        const MethodChannel library(kName, ChannelSide::Library, messenger);
        const ChannelValue arguments(ChannelMap{{QStringLiteral("positionMs"), qint64(250)}});
        auto result = runTask(library.invokeMethod(method, arguments));
        if (kind < 0) {
            QVERIFY2(result.ok(), qPrintable(result.message()));
            QCOMPARE(result.value(), arguments);
            return;
        }
        const std::optional<ChannelError> error = result.errorAs<ChannelError>();
        QVERIFY2(error, qPrintable(result.message()));
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->code(), code);
    }

    void noHandlerFailsAtOnce()
    {
        ChannelMessenger messenger;
        const MethodChannel library(kName, ChannelSide::Library, messenger);
        // A handler of the caller's own side does not answer its calls.
        library.setMethodCallHandler([](const MethodCall &, MethodReply reply) { reply.success(true); });
        auto result = runTask(library.invokeMethod(QStringLiteral("isSupported")), 10s);
        const std::optional<ChannelError> error = result.errorAs<ChannelError>();
        QVERIFY2(error, qPrintable(result.message()));
        QCOMPARE(error->kind(), ChannelError::Kind::NoHandler);
    }

    void deliveryIsQueuedAndInOrder()
    {
        ChannelMessenger messenger;
        const MethodChannel host(kName, ChannelSide::Host, messenger);
        const MethodChannel library(kName, ChannelSide::Library, messenger);
        QStringList seen;
        bool insideHandler = false;
        library.setMethodCallHandler([&](const MethodCall &call, MethodReply reply) {
            QVERIFY(!insideHandler);
            seen.append(call.method);
            reply.success();
        });
        host.setMethodCallHandler([&](const MethodCall &call, MethodReply reply) {
            insideHandler = true;
            reply.success(call.method);
            host.notify(QStringLiteral("first"));
            host.notify(QStringLiteral("second"), ChannelMap{{QStringLiteral("positionMs"), 1}});
            // Nothing reached the library yet: the handler has not returned.
            QVERIFY(seen.isEmpty());
            insideHandler = false;
        });
        auto result = runTask(startAndLog(&library, &seen));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QVERIFY(waitUntil([&] { return seen.size() == 3; }));
        // The answer was queued before the notifications, so it arrived first.
        QCOMPARE(seen, QStringList({QStringLiteral("answer"), QStringLiteral("first"), QStringLiteral("second")}));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_method_channel.moc"
