// Links: which command line carries one, and a second real host process handing its link to the first
// (played here by the host's own single-instance end) and ending.

#include "link_stream.h"
#include "single_instance.h"
#include "task_wait.h"
#include "test_main.h"
#include "test_paths.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::host;
using namespace velmora::test;

class TestHostLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a full command line with the program name at index 0, so the candidate link is
    // the entry at index 1. An empty expected link means that the command line carries none.
    void initialLinkIsTheFirstArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << QStringList{QStringLiteral("velmorane")} << "";
        QTest::newRow("pairing") << QStringList{QStringLiteral("velmorane"), QStringLiteral("velmora://pair?code=ab12")}
                                 << "velmora://pair?code=ab12";
        // The scheme is matched without regard to case, and the link comes back exactly as
        // written, not in lower case.
        QTest::newRow("web pairing link") << QStringList{QStringLiteral("velmorane"), QStringLiteral("HTTPS://x/pair?code=a")}
                                          << "HTTPS://x/pair?code=a";
        // The scheme alone decides: this address has no pairing path and is accepted, while the
        // ftp row below has one and is refused.
        QTest::newRow("plain http") << QStringList{QStringLiteral("velmorane"), QStringLiteral("http://x/")}
                                    << "http://x/";
        QTest::newRow("other scheme") << QStringList{QStringLiteral("velmorane"), QStringLiteral("ftp://x/pair?code=a")}
                                      << "";
        QTest::newRow("a file") << QStringList{QStringLiteral("velmorane"), QStringLiteral("/tmp/pair")} << "";
        // A valid link behind another argument does not count; the search stops at the first
        // argument.
        QTest::newRow("second argument") << QStringList{QStringLiteral("velmorane"), QStringLiteral("--x"),
                                                        QStringLiteral("velmora://pair?code=ab12")}
                                         << "";
    }
    void initialLinkIsTheFirstArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        QCOMPARE(LinkStream::initialLinkOf(arguments), link);
    }

    // Follows one link from the second process to the first instance, through LinkStream::add, and
    // out both as a Qt signal and as a call on the library's channel.
    void secondInstanceHandsItsLinkOver()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // A messenger of the test's own, shared by LinkStream and the library's channel; the two
        // ends meet only if both are given the same one.
        ChannelMessenger messenger;
        SingleInstance first(runtime.filePath(QStringLiteral("velmorane-instance")));
        // The claim has to stand before the second process starts, or that process would find no
        // instance to hand its link to.
        QVERIFY(first.claim(QString()));
        LinkStream links(QStringLiteral("velmora://open"), messenger);
        connect(&first, &SingleInstance::linkReceived, &links, &LinkStream::add);
        QSignalSpy received(&links, &LinkStream::linkReceived);
        QStringList notified;
        const MethodChannel library(QStringLiteral("velmora/links"), ChannelSide::Library, messenger);
        library.setMethodCallHandler([&](const MethodCall &call, MethodReply reply) {
            notified.append(*call.arguments.entry(QStringLiteral("url")).text());
            reply.success();
        });

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child at the folder that holds the first instance's "velmorane-instance"
        // entry. It also keeps the test apart from a host already running in the user's real
        // runtime folder.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(VELMORA_HOST_BINARY), {QStringLiteral("velmora://pair?code=ab12")});
        // Polls instead of calling waitForFinished, which runs no event loop: the first instance
        // lives in this thread and needs its events handled meanwhile. A binary that cannot start
        // also reads as NotRunning; the wait for the link below then fails.
        QVERIFY(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 10s));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Delivery may come after the child's exit, so it is awaited separately. Exactly one call
        // is expected; a link delivered twice before the check would fail it.
        QVERIFY(waitUntil([&] { return notified.size() == 1; }));
        QCOMPARE(received.first().at(0).toString(), QStringLiteral("velmora://pair?code=ab12"));
        QCOMPARE(notified.first(), QStringLiteral("velmora://pair?code=ab12"));

        // The initial link stays the one given to the constructor; the pairing link added later
        // must not replace it.
        auto initial = runTask(library.invokeMethod(QStringLiteral("getInitialLink")));
        QVERIFY(initial.ok());
        QCOMPARE(*initial.value().text(), QStringLiteral("velmora://open"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestHostLinks)
#include "tst_host_links.moc"
