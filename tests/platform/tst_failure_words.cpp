#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"

#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/net/http_client.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

class TestFailureWords : public QObject
{
    Q_OBJECT

    static QList<FakeReply> replies()
    {
        return {FakeReply::text("Invalid username or password entered.", 401),
                FakeReply::json(QJsonObject{{"error", "Invalid email, username, or password"}}, 401),
                FakeReply::json(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "User could not be authenticated"}}}}},
                               401),
                FakeReply::withStatus(401),
                FakeReply::text("<html><body><h1>401 Unauthorized</h1></body></html>", 401, "text/html"),
                FakeReply::withStatus(404),
                FakeReply::withStatus(500),
                FakeReply(),
                FakeReply::hang()};
    }

private Q_SLOTS:
    // Each row is a real request to a server of ours; "<host>" stands for its address without scheme.
    void transferFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("served");  // "" for a reply, "closed" for a port nothing listens on
        QTest::addColumn<int>("reply");  // an index into replies()
        QTest::addColumn<QString>("words");
        QTest::addRow("401 with the server's text")
            << "/Users/AuthenticateByName" << "" << 0
            << "Wrong user name or password. The server said: Invalid username or password entered.";
        QTest::addRow("401 with a JSON error")
            << "/users/sign_in.json" << ""
            << 1
            << "Wrong user name or password. The server said: Invalid email, username, or password.";
        QTest::addRow("401 with an errors list")
            << "/api/v2/user" << ""
            << 2
            << "Wrong user name or password. The server said: User could not be authenticated.";
        QTest::addRow("401 without a message") << "/x" << "" << 3
                                               << "Wrong user name or password.";
        QTest::addRow("401 with an HTML page")
            << "/x" << "" << 4
            << "Wrong user name or password.";
        QTest::addRow("404") << "/Items/42/children" << "" << 5
                             << "Not found: <host> has no “/Items/42/children”.";
        QTest::addRow("500") << "/x" << "" << 6
                             << "<host> had a problem of its own (error 500). Try again later.";
        QTest::addRow("refused") << "/x" << "closed" << 7 << "Can't reach <host>.";
        QTest::addRow("time-out") << "/x" << "" << 8 << "<host> took too long to respond.";
    }
    void transferFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, served);
        QFETCH(int, reply);
        QFETCH(QString, words);
        FakeServer server;
        server.on("GET", path, replies().at(reply));
        quint16 port = server.port();
        if (served == "closed") {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        // The password in the address must never reach the sentence.
        const QString url = QStringLiteral("http://bob:s3cret@127.0.0.1:%1%2?api_key=k3y").arg(port).arg(path);
        HttpClient client({.connectTimeout = 2s, .receiveTimeout = 300ms});
        const auto r = runTask(client.get(url), 10s);
        QVERIFY(r.failed());
        const QString shown = failureWords(r.error);
        QCOMPARE(shown, words.replace("<host>", QStringLiteral("127.0.0.1:%1").arg(port)));
        QVERIFY(!shown.contains("s3cret") && !shown.contains("k3y"));
        QVERIFY(failureText(r.error).contains(QString::number(port)));
    }

    // A lookup that fails needs a name server, which a test does not reach: the failure is made as the
    // client makes it.
    void hostLookup()
    {
        const auto error = std::make_exception_ptr(HttpException(
            HttpFailure::Connection,
            "Failed host lookup: GET http://u:p@media.example:8096/System/Info (Host media.example not found)"));
        QCOMPARE(failureWords(error), QStringLiteral("Can't reach media.example:8096: no server has that name."));
    }

    // A download's missing item is named by what it was, not by its address; a file that cannot be
    // written says so without the path.
    void itemWords()
    {
        FakeServer server;
        server.on("GET", QStringLiteral("/series/ann/s3cret/700112.mkv"), FakeReply::withStatus(404));
        server.on("GET", QStringLiteral("/a.mp4"), FakeReply::text("aaaa", 200, "video/mp4"));
        HttpClient client({.connectTimeout = 2s, .receiveTimeout = 2s});
        const auto missing = runTask(client.get(server.url(QStringLiteral("/series/ann/s3cret/700112.mkv"))), 10s);
        QVERIFY(missing.failed());
        QCOMPARE(failureWords(missing.error, QStringLiteral("this episode")),
                 QStringLiteral("The server no longer has this episode."));

        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("plain")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto unwritable =
            runTask(client.download(server.url(QStringLiteral("/a.mp4")), blocker.fileName() + QStringLiteral("/a.mp4")),
                    10s);
        QVERIFY(unwritable.failed());
        QCOMPARE(failureWords(unwritable.error, QStringLiteral("this film")),
                 QStringLiteral("The file could not be saved on this computer."));
        QVERIFY(failureText(unwritable.error).startsWith(QStringLiteral("Cannot write ")));
    }

    // Texts kept by earlier runs, raw or already in words, as a list reads them back.
    void storedTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("words");
        const QString episode = QStringLiteral("this episode");
        QTest::addRow("raw 404 of an item") << "HTTP 404 from GET http://127.0.0.1:5/series/***/***/700112.mkv"
                                            << episode << "The server no longer has this episode.";
        QTest::addRow("older 404 sentence of an item")
            << "Not found: 127.0.0.1:43267 has no “/series/***/***/700112”." << QStringLiteral("this programme")
            << "The server no longer has this programme.";
        QTest::addRow("older 404 sentence, no item")
            << "Not found: 127.0.0.1:5 has no “/Items/42”." << "" << "Not found: 127.0.0.1:5 has no “/Items/42”.";
        QTest::addRow("raw 404, no item") << "HTTP 404 from GET http://127.0.0.1:5/movie/1.mp4" << ""
                                          << "Not found: 127.0.0.1:5 has no “/movie/1.mp4”.";
        QTest::addRow("410 with line breaks") << "HTTP 410 for http://h/movie/ann/s3cret/1.mp4\nGone" << "this film"
                                              << "The server no longer has this film.";
        QTest::addRow("500") << "HTTP 500 from GET http://127.0.0.1:5/a.ts" << episode
                             << "127.0.0.1:5 had a problem of its own (error 500). Try again later.";
        QTest::addRow("receive time-out")
            << "Receive timeout: GET http://127.0.0.1:5/a.ts timed out after 60 s without data" << episode
            << "127.0.0.1:5 took too long to respond.";
        QTest::addRow("refused") << "Connection refused: GET http://127.0.0.1:1/a.ts (Connection refused)" << episode
                                 << "Can't reach 127.0.0.1:1.";
        QTest::addRow("disk full")
            << "Cannot write /home/ann/Documents/downloads/p1_vod_7.mp4: No space left on device" << "this film"
            << "The disk is full. Free some space and try again.";
        QTest::addRow("interrupted") << "Interrupted" << episode << "Interrupted";
        QTest::addRow("download failed") << "Download failed" << episode << "Download failed";
        QTest::addRow("already words") << "127.0.0.1:5 took too long to respond." << episode
                                       << "127.0.0.1:5 took too long to respond.";
        QTest::addRow("unknown raw text keeps no secret")
            << "Request failed: GET http://ann:s3cret@h/x (boom)" << episode
            << "Request failed: GET http://***@h/x (boom)";
    }
    void storedTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, item);
        QFETCH(QString, words);
        QCOMPARE(storedFailureWords(stored, item), words);
    }

    void ownWordsStay()
    {
        QCOMPARE(failureWords(std::make_exception_ptr(Exception("Enter a valid http(s) URL"))),
                 QStringLiteral("Enter a valid http(s) URL"));
        QCOMPARE(failureWords({}), QString());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFailureWords)
#include "tst_failure_words.moc"
