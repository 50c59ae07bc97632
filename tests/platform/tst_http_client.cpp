#include "test_main.h"
#include "misbehaving_server.h"
#include "scaled_time_outs.h"
#include "fake_server.h"
#include "task_wait.h"

#include "platform/net/body_limit.h"
#include "platform/failure_text.h"
#include "platform/net/http_client.h"
#include "platform/state/state.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(velmora::HttpBody)
Q_DECLARE_METATYPE(velmora::StatusFilter)
Q_DECLARE_METATYPE(velmora::test::FakeReply)

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

enum class Peer { OwnThread, TestThread };

// The request's failure when it is a time-out that says so in the words the screens look for.
std::optional<HttpException> timeoutOf(const TaskResult<HttpResponse> &result)
{
    const auto error = result.errorAs<HttpException>();
    if (!error || error->failure() != HttpFailure::Timeout || !error->message().contains("timed out")
        || !error->message().contains("timeout"))
        return std::nullopt;
    return *error;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A listening socket that never accepts and whose queue is full, so a new connect stays unanswered:
// the kernel drops its SYN. The fillers take the few queue places first.
struct FullListener
{
    QTcpServer server;
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    bool full = false;

    FullListener()
    {
        server.setListenBacklogSize(0);
        if (!server.listen(QHostAddress::LocalHost, 0))
            return;
        server.pauseAccepting();
        for (int i = 0; i < 16 && !full; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
            if (socket->waitForConnected(300)) {
                fillers.push_back(std::move(socket));
            } else {
                socket->abort();
                full = true;
            }
        }
    }
};

}  // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void methodsAndBodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<HttpBody>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("sent");
        QTest::addRow("GET") << QByteArray("GET") << HttpBody{} << QByteArray() << QByteArray();
        QTest::addRow("POST JSON") << QByteArray("POST") << HttpBody::json(QJsonObject{{"a", 1}})
                                   << QByteArray("application/json") << QByteArray(R"({"a":1})");
        QTest::addRow("POST form") << QByteArray("POST")
                                   << HttpBody::form({{"nameOrEmail", "a b&c"}, {"rawpw", "p=1+2"}})
                                   << QByteArray("application/x-www-form-urlencoded")
                                   << QByteArray("nameOrEmail=a%20b%26c&rawpw=p%3D1%2B2");
        QTest::addRow("POST raw") << QByteArray("POST") << HttpBody::raw("<x/>", "text/xml")
                                  << QByteArray("text/xml") << QByteArray("<x/>");
        QTest::addRow("PUT") << QByteArray("PUT") << HttpBody::json(QJsonArray{1, 2})
                             << QByteArray("application/json") << QByteArray("[1,2]");
        QTest::addRow("PATCH") << QByteArray("PATCH") << HttpBody::json(QJsonObject{{"b", true}})
                               << QByteArray("application/json") << QByteArray(R"({"b":true})");
        QTest::addRow("DELETE") << QByteArray("DELETE") << HttpBody{} << QByteArray() << QByteArray();
    }

    void methodsAndBodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(HttpBody, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, sent);
        FakeServer server;
        server.on("*", "/api/items", FakeReply::json(QJsonObject{{"ok", true}}));
        HttpClient client({.baseUrl = server.url("/api/"),
                           .headers = {{"Accept", "application/json"}, {"X-Client", "default"}}});

        RequestOptions request;
        request.query = {{"q", "a&b c"}, {"n", "1"}};
        request.headers = {{"X-Client", "override"}};
        auto task = [&]() -> QCoro::Task<HttpResponse> {
            if (method == "GET")
                return client.get("/items", request);
            if (method == "POST")
                return client.post("items", body, request);
            if (method == "PUT")
                return client.put("/items", body, request);
            if (method == "PATCH")
                return client.patch("/items", body, request);
            return client.del("/items", request);
        }();
        auto r = runTask(std::move(task));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().status, 200);
        QCOMPARE(r.value().jsonObject().value("ok").toBool(), true);
        QCOMPARE(r.value().header("content-type"), QByteArray("application/json"));

        const CapturedRequest got = server.last();
        QCOMPARE(got.method, method);
        QCOMPARE(got.path, QString("/api/items"));
        QCOMPARE(got.queryValue("q"), QString("a&b c"));
        QCOMPARE(got.queryValue("n"), QString("1"));
        QCOMPARE(got.header("accept"), QByteArray("application/json"));
        QCOMPARE(got.header("x-client"), QByteArray("override"));
        if (!contentType.isEmpty())
            QCOMPARE(got.header("content-type"), contentType);
        QCOMPARE(got.body, sent);
    }

    void statusFilter_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<StatusFilter>("filter");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("default refuses 404") << 404 << successStatuses() << false;
        QTest::addRow("default refuses 500") << 500 << successStatuses() << false;
        QTest::addRow("default takes 204") << 204 << successStatuses() << true;
        QTest::addRow("every status takes 404") << 404 << everyStatus() << true;
        QTest::addRow("below 500 takes 404") << 404 << StatusFilter([](int s) { return s < 500; }) << true;
        QTest::addRow("below 500 refuses 503") << 503 << StatusFilter([](int s) { return s < 500; }) << false;
    }

    void statusFilter()
    {
        QFETCH(int, status);
        QFETCH(StatusFilter, filter);
        QFETCH(bool, accepted);
        FakeServer server;
        server.on("GET", "/thing", FakeReply::json(QJsonObject{{"message", "Thing is gone"}, {"code", 7}}, status));
        HttpClient client({.acceptStatus = filter});
        auto r = runTask(client.get(server.url("/thing?token=s3cret")));
        if (accepted) {
            QVERIFY2(r.ok(), qPrintable(r.message()));
            QCOMPARE(r.value().status, status);
            return;
        }
        QVERIFY(r.failed());
        const auto error = r.errorAs<HttpException>();
        QVERIFY(error);
        QCOMPARE(error->failure(), HttpFailure::Status);
        QCOMPARE(error->status(), status);
        QVERIFY2(error->message().contains(QString::number(status)), qPrintable(error->message()));
        QVERIFY2(error->message().contains("Thing is gone"), qPrintable(error->message()));
        QVERIFY2(!error->message().contains("s3cret"), qPrintable(error->message()));
        // The server's error document stays readable.
        QCOMPARE(QJsonDocument::fromJson(error->body()).object().value("code").toInt(), 7);
    }

    void refusedStatusWithoutJsonMessage()
    {
        FakeServer server;
        server.on("GET", "/plain", FakeReply::text("<html>oops</html>", 502, "text/html"));
        HttpClient client;
        auto r = runTask(client.get(server.url("/plain")));
        const auto error = r.errorAs<HttpException>();
        QVERIFY(error);
        QCOMPARE(error->status(), 502);
        QVERIFY(error->message().contains("502"));
        QCOMPARE(error->body(), QByteArray("<html>oops</html>"));
    }

    void redirects()
    {
        FakeServer server;
        server.on("GET", "/old", FakeReply::withStatus(302).withHeader("Location", server.url("/new").toUtf8()));
        server.on("GET", "/new", FakeReply::text("moved here"));

        HttpClient following;
        auto followed = runTask(following.get(server.url("/old")));
        QVERIFY2(followed.ok(), qPrintable(followed.message()));
        QCOMPARE(followed.value().text(), QString("moved here"));
        QCOMPARE(followed.value().url.path(), QString("/new"));

        HttpClient manual({.acceptStatus = everyStatus(), .followRedirects = false});
        auto stopped = runTask(manual.get(server.url("/old")));
        QVERIFY2(stopped.ok(), qPrintable(stopped.message()));
        QCOMPARE(stopped.value().status, 302);
    }

    // A server may send a request on to another address; the sign-in it carried is for its own host only.
    void credentialsStayWithTheirHost()
    {
        FakeServer own;
        FakeServer other;
        own.on("GET", "/same", FakeReply::withStatus(302).withHeader("Location", own.url("/here").toUtf8()));
        own.on("GET", "/away", FakeReply::withStatus(307).withHeader("Location", other.url("/there").toUtf8()));
        own.on("GET", "/here", FakeReply::text("own"));
        other.on("GET", "/there", FakeReply::text("other"));
        const HttpHeaders secrets{{"Authorization", "MediaBrowser Token=\"tok-1\""}, {"X-Plex-Token", "tok-2"},
                                  {"X-Emby-Token", "tok-3"}, {"X-Velmora-Auth", "tok-4"}, {"Cookie", "s=tok-5"}};
        HttpClient client({.headers = secrets});

        auto same = runTask(client.get(own.url("/same")));
        QVERIFY2(same.ok(), qPrintable(same.message()));
        QCOMPARE(own.last().header("X-Plex-Token"), QByteArray("tok-2"));

        auto away = runTask(client.get(own.url("/away"), {.headers = {{"Accept", "application/json"}}}));
        QVERIFY2(away.ok(), qPrintable(away.message()));
        QCOMPARE(away.value().text(), QString("other"));
        const CapturedRequest there = other.last();
        for (const auto &[name, value] : secrets)
            QVERIFY2(there.header(name).isEmpty(), name.constData());
        QCOMPARE(there.header("Accept"), QByteArray("application/json"));
    }

    void redirectLoopFails()
    {
        FakeServer server;
        server.on("GET", "/a", FakeReply::withStatus(302).withHeader("Location", server.url("/b").toUtf8()));
        server.on("GET", "/b", FakeReply::withStatus(302).withHeader("Location", server.url("/a").toUtf8()));
        HttpClient client;
        auto looped = runTask(client.get(server.url("/a")), 10s);
        QVERIFY(looped.failed());
        QVERIFY(server.requests().size() <= 8);
        QCOMPARE(failureWords(looped.error), QStringLiteral("127.0.0.1:%1 sent the request round in circles.").arg(server.port()));
    }

    void connectionRefusedCarriesTheWordsAndNoSecret()
    {
        HttpClient client;
        const QString url = QStringLiteral("http://127.0.0.1:%1/live/alice/s3cret/12.ts").arg(closedPort());
        auto r = runTask(client.get(url));
        const auto error = r.errorAs<HttpException>();
        QVERIFY(error);
        QCOMPARE(error->status(), 0);
        QCOMPARE(error->failure(), HttpFailure::Connection);
        QVERIFY2(error->message().contains("Connection refused"), qPrintable(error->message()));
        QVERIFY2(!error->message().contains("s3cret") && !error->message().contains("alice"),
                 qPrintable(error->message()));
    }

    // A server that answers a TLS client in plain text: the handshake fails.
    void tlsFailureNamesTheHandshake()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost, 0));
        connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
            while (QTcpSocket *socket = plain.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                });
        });
        HttpClient client({.connectTimeout = 5s, .receiveTimeout = 5s});
        auto r = runTask(client.get(QStringLiteral("https://127.0.0.1:%1/").arg(plain.serverPort())), 10s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QVERIFY2(error->failure() == HttpFailure::Tls, qPrintable(error->message()));
        QCOMPARE(error->status(), 0);
        QVERIFY2(error->message().contains("handshake") && error->message().contains("certificate"),
                 qPrintable(error->message()));
    }

    void silentServerAfterABodyTimesOut()
    {
        FakeServer server;
        server.on("POST", "/hang", FakeReply::hang());
        HttpClient client({.connectTimeout = 2s, .sendTimeout = 2s, .receiveTimeout = 300ms});
        auto r = runTask(client.post(server.url("/hang"), HttpBody::json(QJsonObject{{"a", 1}})), 10s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QVERIFY2(error->message().startsWith("Receive timeout"), qPrintable(error->message()));
    }

    // A listener that never accepts, with its queue full: the connect itself never completes, which
    // only the client's own connect timer can end.
    void connectTimeout()
    {
        FullListener listener;
        if (!listener.full)
            QSKIP("this kernel completed every connect to a full listen queue");
        HttpClient client({.connectTimeout = 300ms, .receiveTimeout = 10s});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(QStringLiteral("http://127.0.0.1:%1/x").arg(listener.server.serverPort())), 10s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Timeout);
        QCOMPARE(error->status(), 0);
        QVERIFY2(error->message().contains("timed out") && error->message().contains("timeout"),
                 qPrintable(error->message()));
        QVERIFY2(error->message().startsWith("Connection timeout"), qPrintable(error->message()));
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // The receive time-out is a limit on silence, not on the whole transfer.
    void receiveTimeout_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::addRow("never answers") << FakeReply::hang() << false;
        QTest::addRow("answers after the limit") << FakeReply::text("late").after(1500ms) << false;
        QTest::addRow("answers within the limit") << FakeReply::text("soon").after(100ms) << true;
        QTest::addRow("streams longer than the limit, never silent for it")
            << FakeReply::text(QByteArray(4000, 'x')).streamed(500, 100ms) << true;
    }

    void receiveTimeout()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, succeeds);
        FakeServer server;
        server.on("GET", "/slow", reply);
        HttpClient client({.connectTimeout = 5s, .receiveTimeout = 400ms});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(server.url("/slow")), 10s);
        if (succeeds) {
            QVERIFY2(r.ok(), qPrintable(r.message()));
            return;
        }
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Timeout);
        QVERIFY2(error->message().contains("timed out") && error->message().contains("timeout"),
                 qPrintable(error->message()));
        QVERIFY2(error->message().startsWith("Receive timeout"), qPrintable(error->message()));
        QVERIFY2(clock.elapsed() >= 350 && clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
    }

    // A server that takes longer than the connect time-out to answer is slow, not unreachable.
    void connectTimeoutSparesASlowServer()
    {
        FakeServer server;
        server.on("GET", "/slow", FakeReply::text("worth the wait").after(700ms));
        HttpClient client({.connectTimeout = 200ms, .receiveTimeout = 3s});
        auto r = runTask(client.get(server.url("/slow")), 10s);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().text(), QString("worth the wait"));
    }

    void cancelBeforeAndDuringRequest()
    {
        FakeServer server;
        server.on("GET", "/hang", FakeReply::hang());
        HttpClient client;

        CancelToken early;
        early.cancel();
        RequestOptions cancelled;
        cancelled.cancel = early;
        auto before = runTask(client.get(server.url("/hang"), cancelled));
        QCOMPARE(before.errorAs<HttpException>()->failure(), HttpFailure::Cancelled);
        QCOMPARE(server.requests().size(), 0);

        CancelToken token;
        RequestOptions request;
        request.cancel = token;
        QTimer::singleShot(100ms, [token] { token.cancel(); });
        auto during = runTask(client.get(server.url("/hang"), request), 5s);
        const auto error = during.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(during.message()));
        QCOMPARE(error->failure(), HttpFailure::Cancelled);
        QCOMPARE(error->status(), 0);
    }

    // Requests hold nothing of their client, so a client may go before its requests end.
    void clientDestroyedWhileRequestRuns()
    {
        FakeServer server;
        server.on("GET", "/slow", FakeReply::text("still here").after(200ms));
        auto client = std::make_unique<HttpClient>(HttpOptions{.baseUrl = server.url()});
        auto task = client->get("/slow");
        client.reset();
        auto r = runTask(std::move(task));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().text(), QString("still here"));
    }

    void downloadReportsProgress_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addRow("Content-Length") << true;
        QTest::addRow("chunked, length unknown") << false;
    }

    void downloadReportsProgress()
    {
        QFETCH(bool, withLength);
        QByteArray body;
        for (int i = 0; i < 2000; ++i)
            body += QByteArray::number(i) + ',';
        FakeServer server;
        server.on("GET", "/file.bin", FakeReply::text(body, 200, "application/octet-stream").streamed(1000, 10ms, withLength));
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/folder/file.bin");
        QList<QPair<qint64, qint64>> reports;
        HttpClient client;
        auto r = runTask(client.download(server.url("/file.bin"), path,
                                         [&](qint64 received, qint64 expected) { reports.append({received, expected}); }));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().status, 200);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);

        QVERIFY(reports.size() >= 2);
        QCOMPARE(reports.last().first, qint64(body.size()));
        for (qsizetype i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].first >= reports[i - 1].first);
        for (const auto &report : reports)
            QCOMPARE(report.second, withLength ? qint64(body.size()) : qint64(-1));
    }

    void cancelMidDownloadRemovesPartialFile()
    {
        FakeServer server;
        server.on("GET", "/big", FakeReply::text(QByteArray(50000, 'y')).streamed(1000, 20ms));
        QTemporaryDir dir;
        const QString path = dir.filePath("big.bin");
        CancelToken token;
        RequestOptions request;
        request.cancel = token;
        qint64 seen = 0;
        HttpClient client;
        auto r = runTask(client.download(server.url("/big"), path,
                                         [&](qint64 received, qint64) {
                                             seen = received;
                                             if (received >= 3000) {
                                                 QVERIFY(QFile::exists(path));
                                                 token.cancel();
                                             }
                                         },
                                         request));
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Cancelled);
        QVERIFY(seen >= 3000 && seen < 50000);
        QVERIFY(!QFile::exists(path));
    }

    void downloadRefusedStatusWritesNothing()
    {
        FakeServer server;
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.bin");
        HttpClient client;
        auto r = runTask(client.download(server.url("/missing"), path));
        const auto error = r.errorAs<HttpException>();
        QVERIFY(error);
        QCOMPARE(error->status(), 404);
        QVERIFY(error->message().contains("Not found"));
        QVERIFY(!QFile::exists(path));

        // A refused body longer than what is kept of it ends the transfer with the status, not a time-out.
        server.on("GET", "/gone", FakeReply::text(QByteArray(3'000'000, 'e'), 404));
        HttpClient patient({.receiveTimeout = 3s});
        auto big = runTask(patient.download(server.url("/gone"), path), 10s);
        const auto bigError = big.errorAs<HttpException>();
        QVERIFY2(bigError, qPrintable(big.message()));
        QCOMPARE(bigError->failure(), HttpFailure::Status);
        QCOMPARE(bigError->status(), 404);
        QVERIFY(!QFile::exists(path));
    }

    void downloadTimeoutRemovesPartialFile()
    {
        // The body stops after the headers and a first piece: Content-Length promises more.
        FakeServer server;
        server.on("GET", "/stall", FakeReply::text(QByteArray(4000, 'z')).streamed(1000, 2000ms));
        QTemporaryDir dir;
        const QString path = dir.filePath("stall.bin");
        bool wroteSome = false;
        HttpClient client({.receiveTimeout = 300ms});
        auto r = runTask(client.download(server.url("/stall"), path,
                                         [&](qint64 received, qint64) { wroteSome = wroteSome || received > 0; }),
                         10s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Timeout);
        QVERIFY(wroteSome);
        QVERIFY(!QFile::exists(path));
    }

    // The cap holds whether the length is announced or the body is chunked; a reply of exactly the cap
    // is read whole. A request's own cap overrides its client's.
    void replySizeCap_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("perRequest");
        QTest::addColumn<bool>("succeeds");
        const QByteArray atCap(5000, 'a');
        const QByteArray overCap(5001, 'b');
        QTest::addRow("chunked, at the cap") << FakeReply::text(atCap).streamed(1000, 1ms, false) << false << true;
        QTest::addRow("chunked, one byte over") << FakeReply::text(overCap).streamed(1000, 1ms, false) << false << false;
        QTest::addRow("length, at the cap") << FakeReply::text(atCap) << true << true;
        QTest::addRow("length, one byte over") << FakeReply::text(overCap) << true << false;
        QTest::addRow("refused status, over")
            << FakeReply::text(overCap, 500).streamed(1000, 1ms, false) << false << false;
    }

    void replySizeCap()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, perRequest);
        QFETCH(bool, succeeds);
        FakeServer server;
        server.on("GET", "/doc", reply);
        HttpClient client({.maxBodyBytes = perRequest ? 1 : 5000});
        RequestOptions request;
        if (perRequest)
            request.maxBodyBytes = 5000;
        auto r = runTask(client.get(server.url("/doc"), request));
        if (succeeds) {
            QVERIFY2(r.ok(), qPrintable(r.message()));
            QCOMPARE(r.value().body, reply.body);
            return;
        }
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::TooLarge);
        QCOMPARE(error->status(), reply.status);
        QVERIFY2(error->message().contains("larger than 5 KB"), qPrintable(error->message()));
    }

    // A reply that does not end (a live stream where a document was expected) fails as soon as it passes
    // the cap, long before the server would stop; an announced length past the cap fails on the headers,
    // before the body would reach it. The message names the limit but no credential.
    void oversizedReplyStopsEarly_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("withinMs");
        QTest::addRow("endless, chunked")
            << FakeReply::text(QByteArray(20'000'000, 'x'), 200, "video/mp2t").streamed(2000, 1ms, false)
            << qint64(20'000) << 3000;
        QTest::addRow("announced length") << FakeReply::text(QByteArray(100'000, 'y')).streamed(1000, 100ms)
                                          << qint64(10'000) << 800;
    }

    void oversizedReplyStopsEarly()
    {
        QFETCH(FakeReply, reply);
        QFETCH(qint64, cap);
        QFETCH(int, withinMs);
        FakeServer server;
        server.on("GET", "/live/alice/s3cret/12.ts", reply);
        HttpClient client({.maxBodyBytes = cap});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(server.url("/live/alice/s3cret/12.ts")), 20s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::TooLarge);
        QCOMPARE(error->status(), 200);
        QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(error->message().contains("larger than " + describeSize(cap)), qPrintable(error->message()));
        QVERIFY2(!error->message().contains("s3cret") && !error->message().contains("alice"),
                 qPrintable(error->message()));
    }

    // A download goes to a file, so the in-memory cap does not apply.
    void downloadIsNotCapped()
    {
        FakeServer server;
        server.on("GET", "/file.bin", FakeReply::text(QByteArray(50'000, 'z')).streamed(10'000, 1ms, false));
        QTemporaryDir dir;
        HttpClient client({.maxBodyBytes = 1000});
        auto r = runTask(client.download(server.url("/file.bin"), dir.filePath("file.bin")));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(QFileInfo(dir.filePath("file.bin")).size(), qint64(50'000));
    }

    // An endless reply is read only up to its cap: the first time the bytes held pass it, the transfer
    // stops, and it is refused once (a reply too large is not worth another try). What is held never
    // passes the cap by more than one chunk, also when the server floods from a thread of its own.
    void endlessReplyStopsAtItsCap_data()
    {
        QTest::addColumn<int>("peer");
        QTest::addColumn<qint64>("cap");
        QTest::addRow("peer on its own thread") << int(Peer::OwnThread) << qint64(8'000'000);
        QTest::addRow("peer on the test's thread") << int(Peer::TestThread) << qint64(2'000'000);
    }

    void endlessReplyStopsAtItsCap()
    {
        QFETCH(int, peer);
        QFETCH(qint64, cap);
        const auto kind = Peer(peer);
        FakeServer fake;
        fake.on("GET", "/live/alice/s3cret/7.ts", FakeReply::endless(QByteArray(64 * 1024, 'x'), 1ms));
        MisbehavingServer endless;
        const QString url = kind == Peer::TestThread ? fake.url("/live/alice/s3cret/7.ts")
                                                     : endless.url("/live/alice/s3cret/7.ts");
        HttpClient client({.maxBodyBytes = cap});
        QList<qint64> held;
        RequestOptions request;
        request.bufferWatch = [&held](qint64 bytes) { held.append(bytes); };
        auto r = runTask(client.get(url, request), 20s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::TooLarge);
        QVERIFY(!error->isTransient());
        QVERIFY(!held.isEmpty());
        QVERIFY2(held.last() > cap && held.last() <= cap + kReplyReadChunkBytes, qPrintable(QString::number(held.last())));
        for (qsizetype i = 0; i + 1 < held.size(); ++i)
            QVERIFY2(held[i] <= cap, qPrintable(QString::number(held[i])));
        QCOMPARE(kind == Peer::TestThread ? int(fake.count("GET", "/live/alice/s3cret/7.ts")) : endless.requestCount(), 1);
    }

    // Reading only the start: the transfer stops (the server sees its connection closed) once the start is
    // enough or fills the cap, and the response carries what was read; a reply that ends first comes whole,
    // and a refused status fails as it does for get().
    void startRead_data()
    {
        QTest::addColumn<QString>("served");     // "stream", "endless", "short" or "refused"
        QTest::addColumn<QString>("expected");   // what the body starts with; "" for a failure
        QTest::addColumn<bool>("abandoned");
        QTest::addRow("enough at the first line") << "stream" << "first\n" << true;
        QTest::addRow("cap before enough") << "endless" << "xxxx" << true;
        QTest::addRow("ends before enough") << "short" << "abc" << false;
        QTest::addRow("refused status") << "refused" << "" << false;
    }
    void startRead()
    {
        QFETCH(QString, served);
        QFETCH(QString, expected);
        QFETCH(bool, abandoned);
        constexpr qint64 kCap = 100'000;
        const QByteArray whole = "first\n" + QByteArray(400'000, 'x');
        FakeServer server;
        if (served == "stream")
            server.on("GET", "/p", FakeReply::text(whole).streamed(4096, 50ms));
        else if (served == "endless")
            server.on("GET", "/p", FakeReply::endless(QByteArray(16 * 1024, 'x'), 1ms));
        else if (served == "short")
            server.on("GET", "/p", FakeReply::text("abc"));
        else
            server.on("GET", "/p", FakeReply::withStatus(404));
        QSignalSpy left(&server, &FakeServer::replyAbandoned);
        const HttpClient client({.maxBodyBytes = kCap});
        const bool startsPlain = served != "endless";
        auto r = runTask(client.getStart(server.url("/p"), [startsPlain](const QByteArray &start) {
            return startsPlain && start.contains('\n');
        }), 20s);
        if (expected.isEmpty()) {
            const auto error = r.errorAs<HttpException>();
            QVERIFY2(error, qPrintable(r.message()));
            QCOMPARE(error->status(), 404);
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(r.value().body.startsWith(expected.toLatin1()));
        QVERIFY(r.value().body.size() <= kCap);
        if (!abandoned)
            return;
        QVERIFY(left.count() == 1 || left.wait());
        if (served == "stream")
            QVERIFY2(left.first().at(1).value<qsizetype>() < whole.size() / 2,
                     qPrintable(QString::number(left.first().at(1).value<qsizetype>())));
    }

    // An endless gzip body unpacking to a thousand times what was sent: past its guard against
    // decompression bombs Qt reports it as undecompressable but never finishes the reply. That is a
    // decompression failure at once, not a time-out tried again, and what was held stayed within the cap
    // and a chunk. A download to a file fails alike.
    void decompressionBombFailsAtOnce()
    {
        MisbehavingServer server(MisbehavingServer::Answer::EndlessGzip);
        constexpr qint64 cap = 64'000'000;
        HttpClient client({.receiveTimeout = 30s, .maxBodyBytes = cap});
        QList<qint64> held;
        RequestOptions request;
        request.bufferWatch = [&held](qint64 bytes) { held.append(bytes); };
        auto r = runTask(client.get(server.url("/guide.xml"), request), 20s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Decompression);
        QVERIFY(!error->isTransient());
        for (const qint64 bytes : held)
            QVERIFY2(bytes <= cap + kReplyReadChunkBytes, qPrintable(QString::number(bytes)));

        QTemporaryDir dir;
        auto file = runTask(client.download(server.url("/guide.xml"), dir.filePath("guide.xml")), 20s);
        const auto fileError = file.errorAs<HttpException>();
        QVERIFY2(fileError, qPrintable(file.message()));
        QCOMPARE(fileError->failure(), HttpFailure::Decompression);
        QVERIFY(!QFile::exists(dir.filePath("guide.xml")));
        QCOMPARE(server.requestCount(), 2);
    }

    // Only what may pass is tried again: time-outs, failed connections and the server's own errors.
    void onlyTransientFailuresAreRetryable_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("transient");
        QTest::addRow("404") << FakeReply::withStatus(404) << false;
        QTest::addRow("429") << FakeReply::withStatus(429) << false;
        QTest::addRow("500") << FakeReply::withStatus(500) << true;
        QTest::addRow("503") << FakeReply::withStatus(503) << true;
        QTest::addRow("silence") << FakeReply::hang() << true;
        QTest::addRow("too large") << FakeReply::text(QByteArray(2000, 'x')) << false;
        QTest::addRow("corrupt gzip") << FakeReply::text("plain text").withHeader("Content-Encoding", "gzip") << false;
        // The time is up: another try would only start the wait again.
        QTest::addRow("deadline") << FakeReply::text(QByteArray(400, 'd')).streamed(4, 20ms) << false;
    }
    void onlyTransientFailuresAreRetryable()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, transient);
        FakeServer server;
        server.on("GET", "/x", reply);
        HttpClient client({.receiveTimeout = 200ms, .maxBodyBytes = 1000, .deadline = 300ms});
        auto r = runTask(client.get(server.url("/x")), 10s);
        QVERIFY2(r.failed(), qPrintable(r.message()));
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->isTransient(), transient);
    }

    void refusedConnectionIsRetryable()
    {
        HttpClient client;
        auto r = runTask(client.get(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort())), 10s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QVERIFY(error->isTransient());
    }

    // Qt reports a body it cannot decompress with a code from the status range; it is a failure, never an
    // empty success, and says so without the address's credentials.
    void corruptCompressedBodyFails()
    {
        FakeServer server;
        server.on("GET", "/get.php",
                  FakeReply::text(QByteArray::fromHex("1f8b0800") + "garbage that is no deflate stream")
                      .withHeader("Content-Encoding", "gzip"));
        HttpClient client;
        auto r = runTask(client.get(server.url("/get.php?username=alice&password=s3cret")), 10s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Decompression);
        QVERIFY2(error->message().startsWith("The reply from http://127.0.0.1:")
                     && error->message().endsWith("could not be decompressed."),
                 qPrintable(error->message()));
        QVERIFY2(!error->message().contains("s3cret"), qPrintable(error->message()));
    }

    // A server that drips a byte now and then never trips the silence time-out; the deadline ends the
    // request all the same. A download to a file has no deadline.
    void drippingServerMeetsTheDeadline()
    {
        FakeServer server;
        server.on("GET", "/drip", FakeReply::text(QByteArray(400, 'd')).streamed(4, 20ms));
        HttpClient client({.connectTimeout = 5s, .receiveTimeout = 5s, .deadline = 300ms});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(server.url("/drip")), 10s);
        const std::optional<HttpException> error = timeoutOf(r);
        QVERIFY2(error, qPrintable(r.message()));
        QVERIFY2(error->message().contains("300 ms"), qPrintable(error->message()));
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));

        QTemporaryDir dir;
        server.on("GET", "/drip-file", FakeReply::text(QByteArray(100, 'd')).streamed(10, 50ms));
        auto file = runTask(client.download(server.url("/drip-file"), dir.filePath("drip")), 10s);
        QVERIFY2(file.ok(), qPrintable(file.message()));
        QCOMPARE(QFileInfo(dir.filePath("drip")).size(), qint64(100));
    }

    // A server may take its whole receive time-out to send the first byte of its reply, counted from the
    // moment the request goes out; once the reply has begun, no bytes for the idle time fail it. Another try
    // would only wait as long again, so a silence is worth one more at most.
    void silenceFailsAtItsTimeOut_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("answer");  // a MisbehavingServer answer; -1: a body that stalls, -2: a late first byte
        QTest::addColumn<int>("failsAfterMs");  // 0: it loads
        QTest::addRow("never answers") << QByteArray("GET") << int(MisbehavingServer::Answer::Silent) << 1200;
        QTest::addRow("never answers a post") << QByteArray("POST") << int(MisbehavingServer::Answer::Silent) << 1200;
        QTest::addRow("headers, then nothing") << QByteArray("GET") << int(MisbehavingServer::Answer::HeadersThenSilence)
                                              << 300;
        QTest::addRow("a body that stalls") << QByteArray("GET") << -1 << 300;
        QTest::addRow("first byte after the idle time") << QByteArray("GET") << -2 << 0;
    }
    void silenceFailsAtItsTimeOut()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, answer);
        QFETCH(int, failsAfterMs);
        MisbehavingServer misbehaving(answer < 0 ? MisbehavingServer::Answer::Silent : MisbehavingServer::Answer(answer));
        FakeServer fake;
        fake.on("GET", "/drip", FakeReply::text(QByteArray(40, 'd')).streamed(4, 1500ms));
        fake.on("GET", "/late", FakeReply::text("worth the wait").after(700ms));
        const QString url = answer == -1 ? fake.url("/drip") : answer == -2 ? fake.url("/late") : misbehaving.url("/list");
        HttpClient client({.connectTimeout = 15s, .receiveTimeout = 1200ms, .idleTimeout = 300ms});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.send(method, url, method == "POST" ? HttpBody::json(QJsonObject{{"a", 1}}) : HttpBody()),
                         10s);
        if (!failsAfterMs) {
            QVERIFY2(r.ok(), qPrintable(r.message()));
            QCOMPARE(r.value().text(), QStringLiteral("worth the wait"));
            return;
        }
        const std::optional<HttpException> error = timeoutOf(r);
        QVERIFY2(error, qPrintable(r.message()));
        QVERIFY2(error->message().startsWith("Receive timeout")
                     && error->message().contains(QStringLiteral("%1 ms").arg(failsAfterMs)),
                 qPrintable(error->message()));
        QVERIFY2(clock.elapsed() >= failsAfterMs - 50 && clock.elapsed() < failsAfterMs + 2500,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(error->recovery(), Recovery::Once);
        QCOMPARE(answer < 0 ? int(fake.count("GET", "/drip")) : misbehaving.requestCount(), 1);
        QCOMPARE(failureWords(r.error), QStringLiteral("127.0.0.1:%1 took too long to respond.")
                                            .arg(QUrl(url).port()));
    }

    // A provider that reads from a silent server shows the failure after its receive time-out and tries once
    // more, not ten times. The time-outs run at 1/200 of their length: 120 s take 600 ms.
    void silentServerIsTriedOnceMore()
    {
        const ScaledTimeOuts fast(1.0 / 200);
        MisbehavingServer server(MisbehavingServer::Answer::Silent);
        const FutureProvider<int> silentProvider([&server](Ref) -> QCoro::Task<int> {
            const HttpClient client({.connectTimeout = 15s, .receiveTimeout = 120s, .deadline = kListDeadline});
            co_return (co_await client.get(server.url("/list"))).status;
        });
        ProviderContainer container({}, RetryPolicy{10, 1ms, 1ms});
        QElapsedTimer clock;
        clock.start();
        auto sub = container.listen(silentProvider, [](const auto *, const auto &) {});
        QVERIFY(waitUntil([&] { return container.read(silentProvider).hasError(); }, 5s));
        QVERIFY2(clock.elapsed() >= 550 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(waitUntil([&] { return server.requestCount() == 2; }, 5s));
        QTest::qWait(1500);
        QCOMPARE(server.requestCount(), 2);
        QVERIFY(container.read(silentProvider).hasError());
    }

    // A chunked body whose connection closes before its last chunk is a failure, not a shorter body.
    void cutChunkedBodyFailsAtOnce()
    {
        FakeServer server;
        FakeReply cut = FakeReply::text(QByteArray(3000, 'c')).streamed(1000, 20ms, false);
        cut.cutOff = true;
        server.on("GET", "/cut", cut);
        HttpClient client({.connectTimeout = 5s, .receiveTimeout = 5s});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(server.url("/cut")), 10s);
        QVERIFY2(r.failed(), "a cut body was taken whole");
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QVERIFY2(error->isTransient(), qPrintable(error->message()));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    // A body cut off before its end fails as soon as the connection closes, however big it is, into memory
    // and into a file, and says so. Qt 6.4 finishes a reply whose connection closes at some moments as if it
    // were whole: a body shorter than its length fails all the same. A chunked body is known cut only when Qt
    // tells, which it does when the close finds everything sent already taken; "held" is cut just then.
    void cutBodyFailsAtOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("bytes");
        QTest::addRow("chunked, 3 MB, held") << int(MisbehavingServer::Answer::HeldChunked) << qint64(3'000'000);
        QTest::addRow("with a length, 3 MB") << int(MisbehavingServer::Answer::CutLength) << qint64(3'000'000);
        QTest::addRow("with a length, 20 KB") << int(MisbehavingServer::Answer::CutLength) << qint64(20'000);
    }
    void cutBodyFailsAtOnce()
    {
        QFETCH(int, answer);
        QFETCH(qint64, bytes);
        const auto kind = MisbehavingServer::Answer(answer);
        MisbehavingServer list(kind, bytes);
        MisbehavingServer film(kind, bytes);
        HttpClient client({.connectTimeout = 10s, .receiveTimeout = 30s});
        const auto cutWords = [](const MisbehavingServer &server) {
            return QStringLiteral("The connection to 127.0.0.1:%1 was cut before the reply was complete. Try again.")
                .arg(QUrl(server.url("/")).port());
        };
        const auto cutOnceTaken = [kind, bytes](MisbehavingServer &server, qint64 taken) {
            if (kind == MisbehavingServer::Answer::HeldChunked && taken == bytes)
                server.cut();
        };
        RequestOptions request;
        request.bufferWatch = [&](qint64 held) { cutOnceTaken(list, held); };
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(list.url("/list"), request), 60s);
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->failure(), HttpFailure::Cut);
        QVERIFY(error->isTransient());
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(failureWords(r.error), cutWords(list));
        QCOMPARE(list.requestCount(), 1);

        QTemporaryDir dir;
        clock.restart();
        const DownloadProgress progress = [&](qint64 received, qint64) { cutOnceTaken(film, received); };
        auto file = runTask(client.download(film.url("/film.mkv"), dir.filePath("film.mkv"), progress), 60s);
        const auto fileError = file.errorAs<HttpException>();
        QVERIFY2(fileError, qPrintable(file.message()));
        QCOMPARE(fileError->failure(), HttpFailure::Cut);
        QCOMPARE(failureWords(file.error), cutWords(film));
        QVERIFY(!QFile::exists(dir.filePath("film.mkv")));
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(film.requestCount(), 1);
    }

    void tooManyRequestsWaitsForRetryAfter_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<bool>("waited");
        QTest::addRow("seconds") << QByteArray("1") << true;
        // "<in 2 s>": the HTTP date two seconds from now, as servers write it (Qt's own reading refuses "GMT").
        QTest::addRow("an HTTP date") << QByteArray("<in 2 s>") << true;
        QTest::addRow("an HTTP date past the deadline") << QByteArray("Wed, 21 Oct 2099 07:28:00 GMT") << false;
        QTest::addRow("past the deadline") << QByteArray("30") << false;
        QTest::addRow("none") << QByteArray() << false;
    }
    void tooManyRequestsWaitsForRetryAfter()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, waited);
        if (retryAfter == "<in 2 s>")
            retryAfter = QLocale::c()
                             .toString(QDateTime::currentDateTimeUtc().addSecs(2), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                             .toLatin1()
                         + " GMT";
        FakeServer server;
        int calls = 0;
        server.on("GET", "/busy", [&](const CapturedRequest &) {
            if (++calls > 1)
                return FakeReply::text("ok");
            FakeReply busy = FakeReply::withStatus(429);
            if (!retryAfter.isEmpty())
                busy.withHeader("Retry-After", retryAfter);
            return busy;
        });
        HttpClient client({.deadline = 10s});
        QElapsedTimer clock;
        clock.start();
        auto r = runTask(client.get(server.url("/busy")), 15s);
        if (!waited) {
            const auto error = r.errorAs<HttpException>();
            QVERIFY2(error && error->status() == 429, qPrintable(r.message()));
            QCOMPARE(calls, 1);
            QVERIFY(clock.elapsed() < 900);
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().body, QByteArray("ok"));
        QCOMPARE(calls, 2);
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
    }

    void webPageWhereADocumentBelongs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("webPage");
        QTest::addRow("doctype") << QByteArray("\xEF\xBB\xBF\r\n <!DOCTYPE HTML>\n<html><body>Sign in</body></html>") << true;
        QTest::addRow("html") << QByteArray("<html lang=\"en\"><head>") << true;
        QTest::addRow("playlist") << QByteArray("#EXTM3U\n#EXTINF:-1,<html>\nhttp://h/1\n") << false;
        QTest::addRow("guide") << QByteArray("<?xml version=\"1.0\"?><tv></tv>") << false;
    }
    void webPageWhereADocumentBelongs()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, webPage);
        FakeServer server;
        server.on("GET", "/list", FakeReply::text(body, 200, "text/html"));
        HttpClient client;
        auto r = runTask(client.get(server.url("/list"), {.expectedDocument = QStringLiteral("playlist")}));
        QVERIFY(runTask(client.get(server.url("/list"))).ok());  // only a request that expects a document
        if (!webPage) {
            QVERIFY2(r.ok(), qPrintable(r.message()));
            return;
        }
        const auto error = r.errorAs<HttpException>();
        QVERIFY2(error, qPrintable(r.message()));
        QCOMPARE(error->message(), QStringLiteral("The address answered with a web page, not a playlist"));
        QVERIFY(!error->isTransient());
    }

    void malformedJsonNamesTheOffset()
    {
        FakeServer server;
        server.on("GET", "/bad", FakeReply::text(R"({"a": 1,, })", 200, "application/json"));
        HttpClient client;
        auto r = runTask(client.get(server.url("/bad")));
        QVERIFY(r.ok());
        try {
            (void)r.value().json();
            QFAIL("malformed JSON was accepted");
        } catch (const Exception &e) {
            QVERIFY2(e.message().contains("offset 9"), qPrintable(e.message()));
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
