/*
 * Runs the scripted HTTP server against Qt's own network client, and the coroutine runner against
 * tasks that finish, hang or throw. The server tests follow one path: register routes, send a
 * request with fetch, let runTask drive that coroutine to its end, then compare the values it
 * hands back. Each test builds its own server and network manager, so routes and captured requests
 * do not carry over. The last test leaves the network out and checks runTask alone.
 */
#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// Plain copies of what a reply held, because fetch destroys the reply itself when it returns. The
// defaults read as "no answer, no error".
struct Got
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray custom;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// The request, verb and body are taken by value, so the coroutine keeps its own copies across the
// suspension. The manager is only referenced and has to outlive the task, which is why the tests
// declare it before calling runTask.
QCoro::Task<Got> fetch(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray verb = "GET",
                       QByteArray body = {})
{
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, verb, body));
    // Resumes once the reply has finished, with or without success. A network error does not throw
    // here; it ends up in Got::error, so the task itself still counts as ok.
    co_await reply.get();
    Got got;
    // Without a response there is no status attribute, and the invalid variant converts to 0.
    // silentRouteNeverAnswers relies on that.
    got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    got.body = reply->readAll();
    got.contentType = reply->rawHeader("Content-Type");
    got.custom = reply->rawHeader("X-Custom");
    got.error = reply->error();
    co_return got;
}

}  // namespace

class TestFakeServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptedReplyAndCapture()
    {
        FakeServer server;
        QVERIFY(server.isListening());
        server.on("POST", "/api/items", FakeReply::json(QJsonObject{{"id", "a1"}}, 201).withHeader("X-Custom", "yes"));
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server.url("/api/items?b=2&a=1&b=3")));
        request.setRawHeader("Authorization", "tok");
        auto r = runTask(fetch(nam, request, "POST", R"({"name":"x"})"));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().status, 201);
        QCOMPARE(r.value().custom, QByteArray("yes"));
        QCOMPARE(QJsonDocument::fromJson(r.value().body).object().value("id").toString(), QString("a1"));

        QCOMPARE(server.requests().size(), 1);
        const CapturedRequest got = server.last();
        QCOMPARE(got.method, QByteArray("POST"));
        QCOMPARE(got.path, QString("/api/items"));
        // The repeated key must survive, and in the order sent: b=2&a=1&b=3 gives b, a, b, neither
        // merged nor sorted.
        QCOMPARE(got.queryKeys(), (QList<QString>{"b", "a", "b"}));
        QCOMPARE(got.rawQuery, QString("b=2&a=1&b=3"));
        // Sent as "Authorization" and looked up in lower case, so the lookup must not depend on
        // the case of the name.
        QCOMPARE(got.header("authorization"), QByteArray("tok"));
        QCOMPARE(got.jsonBody().value("name").toString(), QString("x"));
    }

    void unmatchedRouteIs404AndLastRouteWins()
    {
        FakeServer server;
        // The order of these two routes matters: /a/b fits both and must get the later one,
        // "second", while /a/zzz fits only the wildcard and gets "first".
        server.on("GET", "/a/*", FakeReply::text("first"));
        server.on("GET", "/a/b", FakeReply::text("second"));
        QNetworkAccessManager nam;
        auto missing = runTask(fetch(nam, QNetworkRequest(QUrl(server.url("/nope")))));
        // A 404 is an ordinary result of the task, so the status can be read from value().
        QCOMPARE(missing.value().status, 404);
        auto exact = runTask(fetch(nam, QNetworkRequest(QUrl(server.url("/a/b")))));
        QCOMPARE(exact.value().body, QByteArray("second"));
        auto prefix = runTask(fetch(nam, QNetworkRequest(QUrl(server.url("/a/zzz")))));
        QCOMPARE(prefix.value().body, QByteArray("first"));
    }

    void delayedReply()
    {
        FakeServer server;
        server.on("GET", "/slow", FakeReply::text("late").after(300ms));
        QNetworkAccessManager nam;
        QElapsedTimer timer;
        // Started before the request goes out, so connection time can only lengthen the measured
        // span. The bound of 280 below 300 leaves room for a timer that fires slightly early; 5 %
        // early would be 285.
        timer.start();
        auto r = runTask(fetch(nam, QNetworkRequest(QUrl(server.url("/slow")))));
        QVERIFY(r.ok());
        QCOMPARE(r.value().body, QByteArray("late"));
        QVERIFY2(timer.elapsed() >= 280, qPrintable(QString::number(timer.elapsed())));
    }

    void silentRouteNeverAnswers()
    {
        FakeServer server;
        server.on("GET", "/hang", FakeReply::hang());
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server.url("/hang")));
        // This client-side limit is what ends the request: Qt aborts the transfer after 300 ms
        // without progress and reports OperationCanceledError. Nothing else in fetch would stop
        // the wait.
        request.setTransferTimeout(300);
        auto r = runTask(fetch(nam, request));
        QVERIFY(r.ok());
        QCOMPARE(r.value().status, 0);
        QCOMPARE(r.value().error, QNetworkReply::OperationCanceledError);
    }

    void streamedBodyWithAndWithoutLength_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addRow("Content-Length") << true;
        QTest::addRow("chunked") << false;
    }

    void streamedBodyWithAndWithoutLength()
    {
        QFETCH(bool, withLength);
        FakeServer server;
        // Four times the 2500 given to streamed, so the client has to put the body together from
        // several pieces. Both rows must yield the same bytes, whether the end is known from a
        // length or from the chunked encoding.
        const QByteArray body(10000, 'x');
        server.on("GET", "/stream", FakeReply::text(body).streamed(2500, 20ms, withLength));
        QNetworkAccessManager nam;
        auto r = runTask(fetch(nam, QNetworkRequest(QUrl(server.url("/stream")))));
        QVERIFY(r.ok());
        QCOMPARE(r.value().status, 200);
        QCOMPARE(r.value().body, body);
    }

    void rangeRepliesServeMedia()
    {
        FakeServer server;
        const QString file = QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        server.serveFile("/clip.mp4", file, "video/mp4");
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server.url("/clip.mp4")));
        // Both ends of a byte range are inclusive: 100-199 is 100 bytes, hence mid(100, 100).
        request.setRawHeader("Range", "bytes=100-199");
        auto part = runTask(fetch(nam, request));
        QCOMPARE(part.value().status, 206);
        QCOMPARE(part.value().body, all.mid(100, 100));
        // Replaces the earlier Range header on the same request. With no end given, the range runs
        // from offset 1000 to the last byte of the file.
        request.setRawHeader("Range", "bytes=1000-");
        auto tail = runTask(fetch(nam, request));
        QCOMPARE(tail.value().body, all.mid(1000));
        auto whole = runTask(fetch(nam, QNetworkRequest(QUrl(server.url("/clip.mp4")))));
        QCOMPARE(whole.value().status, 200);
        QCOMPARE(whole.value().body.size(), all.size());
    }

    void runTaskReportsTimeoutAndFailure()
    {
        // The flag comes in as a shared_ptr parameter, which is copied into the coroutine's frame.
        // It therefore stays valid while the task runs on after runTask has given up at 100 ms.
        auto slow = [](std::shared_ptr<bool> finished) -> QCoro::Task<int> {
            co_await QCoro::sleepFor(300ms);
            *finished = true;
            co_return 1;
        };
        auto finished = std::make_shared<bool>(false);
        auto r = runTask(slow(finished), 100ms);
        QVERIFY(r.timedOut);
        // The timed-out task runs on: let it end, so that nothing of it outlives the test.
        QVERIFY(waitUntil([&] { return *finished; }));
        auto failing = []() -> QCoro::Task<int> {
            // Suspends first, so the exception is thrown after a resume from the event loop and
            // not during the initial call. runTask has to carry it across that gap.
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("boom");
        };
        auto f = runTask(failing());
        QVERIFY(f.failed());
        QCOMPARE(f.message(), QString("boom"));
        // Beyond the message, the type of the exception must be kept, so that callers can tell
        // failures apart.
        QVERIFY(f.errorAs<std::runtime_error>().has_value());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFakeServer)
#include "tst_fake_server.moc"
