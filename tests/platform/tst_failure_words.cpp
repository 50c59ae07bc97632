#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"

#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/net/http_client.h"
#include "platform/net/http_exception.h"

#include <QDateTime>
#include <QLocale>
#include <QFile>
#include <QJsonDocument>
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
                             << "<host> has nothing at that address. Check the address and try again.";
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
            << "Not found: 127.0.0.1:5 has no “/Items/42”." << ""
            << "127.0.0.1:5 has nothing at that address. Check the address and try again.";
        QTest::addRow("raw 404, no item") << "HTTP 404 from GET http://127.0.0.1:5/movie/1.mp4" << ""
                                          << "127.0.0.1:5 has nothing at that address. Check the address and try again.";
        QTest::addRow("410 with line breaks") << "HTTP 410 for http://h/movie/ann/s3cret/1.mp4\nGone" << "this film"
                                              << "The server no longer has this film.";
        QTest::addRow("500") << "HTTP 500 from GET http://127.0.0.1:5/a.ts" << episode
                             << "127.0.0.1:5 had a problem of its own (error 500). Try again later.";
        QTest::addRow("receive time-out")
            << "Receive timeout: GET http://127.0.0.1:5/a.ts timed out after 60 s without data" << episode
            << "127.0.0.1:5 took too long to respond.";
        QTest::addRow("refused") << "Connection refused: GET http://127.0.0.1:1/a.ts (Connection refused)" << episode
                                 << "Can't reach 127.0.0.1:1.";
        QTest::addRow("cut short")
            << "Reply cut short: the connection for GET http://127.0.0.1:5/a.ts closed after 10 of the 20 bytes "
               "announced, before the reply was complete"
            << episode << "The connection to 127.0.0.1:5 was cut before the reply was complete. Try again.";
        QTest::addRow("disk full")
            << "Cannot write /home/ann/Documents/downloads/p1_vod_7.mp4: No space left on device" << "this film"
            << "The disk is full. Free some space and try again.";
        QTest::addRow("interrupted") << "Interrupted" << episode << "Interrupted";
        QTest::addRow("download failed") << "Download failed" << episode << "Download failed";
        QTest::addRow("already words") << "127.0.0.1:5 took too long to respond." << episode
                                       << "127.0.0.1:5 took too long to respond.";
        QTest::addRow("unknown client failure") << "Request failed: GET http://ann:s3cret@h/x (boom)" << episode
                                                << "Couldn't get this episode from h. Try again later.";
        QTest::addRow("unknown text keeps no secret") << "boom at http://ann:s3cret@h/x" << episode
                                                      << "boom at http://***@h/x";
    }
    void storedTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, item);
        QFETCH(QString, words);
        QCOMPARE(storedFailureWords(stored, {.item = item, .server = {}}), words);
    }

    // What each screen shows of a fetch it names: the item and the server's name, never the address of
    // what was missing nor a client's raw text. "" for no item or no server name.
    void itemAndServerWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("words");
        const QString film = QStringLiteral("this film");
        const QString guide = QStringLiteral("the guide");
        const QString lineUp = QStringLiteral("the channel list");
        QTest::addRow("film, 404") << "404" << film << "Home server" << "The server no longer has this film.";
        QTest::addRow("episode, 410") << "410" << "this episode" << "" << "The server no longer has this episode.";
        QTest::addRow("series, 404") << "404" << "this series" << "Home server" << "The server no longer has this series.";
        QTest::addRow("channel list, 404") << "404" << lineUp << "Panel" << "The server no longer has the channel list.";
        QTest::addRow("no item, 404") << "404" << "" << "Panel"
                                      << "127.0.0.1:5 has nothing at that address. Check the address and try again.";
        QTest::addRow("film, unknown") << "other" << film << "Home server"
                                       << "Couldn't get this film from Home server. Try again later.";
        QTest::addRow("guide, unknown, no name") << "other" << guide << "" << "Couldn't get the guide from 127.0.0.1:5. Try again later.";
        QTest::addRow("no item, unknown") << "other" << "" << "Panel" << "Couldn't get an answer from Panel. Try again later.";
        QTest::addRow("playlist, web page") << "web page" << "this playlist" << ""
                                            << "The address answered with a web page, not a playlist.";
        QTest::addRow("guide, time-out") << "timeout" << guide << "Panel" << "127.0.0.1:5 took too long to respond.";
        QTest::addRow("channel, refused") << "refused" << "this channel" << "Panel" << "Can't reach 127.0.0.1:5.";
        QTest::addRow("channel list, 500") << "500" << lineUp << "Panel"
                                           << "127.0.0.1:5 had a problem of its own (error 500). Try again later.";
        QTest::addRow("guide, too large") << "too large" << guide << "Panel"
                                          << "127.0.0.1:5 sent a reply larger than 256 KB, more than can be read. Is "
                                             "this the right address?";
        QTest::addRow("collection, own words") << "own" << "this collection" << "" << "Provider not found";
    }
    void itemAndServerWords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, item);
        QFETCH(QString, server);
        QFETCH(QString, words);
        const QString url = QStringLiteral("http://ann:s3cret@127.0.0.1:5/movie/ann/s3cret/1.mp4?token=k3y");
        const QHash<QString, std::exception_ptr> failures{
            {"404", std::make_exception_ptr(HttpException(HttpFailure::Status, "HTTP 404 from GET " + url, 404))},
            {"410", std::make_exception_ptr(HttpException(HttpFailure::Status, "HTTP 410 from GET " + url, 410))},
            {"500", std::make_exception_ptr(HttpException(HttpFailure::Status, "HTTP 500 from GET " + url, 500))},
            {"other", std::make_exception_ptr(HttpException(HttpFailure::Other, "Request failed: GET " + url + " (boom)"))},
            {"web page", std::make_exception_ptr(HttpException(HttpFailure::Other,
                                                               "The address answered with a web page, not a playlist",
                                                               Recovery::Permanent))},
            {"timeout", std::make_exception_ptr(
                            HttpException(HttpFailure::Timeout, "Receive timeout: GET " + url + " timed out after 30 s"))},
            {"refused", std::make_exception_ptr(
                            HttpException(HttpFailure::Connection, "Connection refused: GET " + url + " (Connection refused)"))},
            {"too large", std::make_exception_ptr(HttpException(
                              HttpFailure::TooLarge, "Reply too large: the reply to GET " + url
                                                         + " is larger than 256 KB, the most this request reads; is "
                                                           "this the right address?"))},
            {"own", std::make_exception_ptr(Exception("Provider not found"))}};
        const QString shown = failureWords(failures.value(kind), {.item = item, .server = server});
        QCOMPARE(shown, words);
        QVERIFY(!shown.contains("s3cret") && !shown.contains("k3y") && !shown.contains("/movie"));
    }

    // Replies that were read but say to come back later, or cannot be read: each a real reply of ours.
    void waitAndUnreadableReplies_data()
    {
        QTest::addColumn<int>("status");
        // "<in 3 minutes>" stands for that HTTP date as servers write it, "<... RFC 850>" and "<... asctime>" for
        // the older forms the standard also gives.
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("words");  // "<host>": the server's host and port
        const QString asksToWait = QStringLiteral("<host> is getting too many requests and asks to wait %1 before trying again.");
        QTest::addRow("429, seconds") << 429 << QByteArray("45") << QByteArray("Too Many Requests")
                                      << asksToWait.arg("45 seconds");
        QTest::addRow("429, one second") << 429 << QByteArray("1") << QByteArray() << asksToWait.arg("1 second");
        QTest::addRow("429, minutes") << 429 << QByteArray("600") << QByteArray() << asksToWait.arg("10 minutes");
        QTest::addRow("429, hours") << 429 << QByteArray("7200") << QByteArray() << asksToWait.arg("2 hours");
        QTest::addRow("429, a date") << 429 << QByteArray("<in 3 minutes>") << QByteArray() << asksToWait.arg("3 minutes");
        QTest::addRow("429, a date, RFC 850") << 429 << QByteArray("<in 3 minutes, RFC 850>") << QByteArray()
                                              << asksToWait.arg("3 minutes");
        QTest::addRow("429, a date, asctime") << 429 << QByteArray("<in 3 minutes, asctime>") << QByteArray()
                                              << asksToWait.arg("3 minutes");
        QTest::addRow("429, a date far off") << 429 << QByteArray("Wed, 21 Oct 2099 07:28:00 GMT") << QByteArray()
                                             << asksToWait.arg("24 hours");
        QTest::addRow("429, no wait said") << 429 << QByteArray() << QByteArray("Too Many Requests")
                                           << asksToWait.arg("a while");
        QTest::addRow("429, unreadable wait, own words")
            << 429 << QByteArray("soon") << QByteArray("Limit: 100 calls an hour")
            << asksToWait.arg("a while") + " The server said: Limit: 100 calls an hour.";
        QTest::addRow("JSON nested too deep") << 200 << QByteArray()
                                              << QByteArray(3000, '[') + QByteArray(3000, ']')
                                              << "The server sent a reply that could not be read.";
    }
    void waitAndUnreadableReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QByteArray, body);
        QFETCH(QString, words);
        FakeServer server;
        FakeReply reply = FakeReply::text(body, status);
        const QDateTime soon = QDateTime::currentDateTimeUtc().addSecs(180);
        const auto written = [&soon](const char *format) { return QLocale::c().toString(soon, QString::fromLatin1(format)).toLatin1(); };
        if (retryAfter == "<in 3 minutes>")
            retryAfter = written("ddd, dd MMM yyyy HH:mm:ss") + " GMT";
        else if (retryAfter == "<in 3 minutes, RFC 850>")
            retryAfter = written("dddd, dd-MMM-yy HH:mm:ss") + " GMT";
        else if (retryAfter == "<in 3 minutes, asctime>")
            retryAfter = written("ddd MMM ") + QByteArray::number(soon.date().day()).rightJustified(2, ' ')
                         + written(" HH:mm:ss yyyy");
        if (!retryAfter.isEmpty())
            reply.withHeader("Retry-After", retryAfter);
        server.on("GET", "/x", reply);
        // A deadline shorter than any wait asked: the client gives the refusal back at once.
        HttpClient client({.connectTimeout = 2s, .receiveTimeout = 2s, .deadline = 500ms});
        const auto r = runTask(
            [](HttpClient c, QString url) -> QCoro::Task<QJsonDocument> { co_return (co_await c.get(url)).json(); }(
                client, server.url("/x")),
            10s);
        QVERIFY(r.failed());
        QCOMPARE(failureWords(r.error), words.replace("<host>", QStringLiteral("127.0.0.1:%1").arg(server.port())));
    }

    // What a reader says of where in its input it stopped is for the log; the words on screen end before it.
    void readerFailures_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("words");
        QTest::addRow("guide nested too deep") << "The guide nests its elements more than 1024 deep (line 1, column 3094)"
                                               << "The guide nests its elements more than 1024 deep.";
        QTest::addRow("guide not XML") << "The guide is not well-formed XML (line 3, column 7): mismatched tag"
                                       << "The guide is not well-formed XML.";
        QTest::addRow("programme in a programme")
            << "The guide has a programme inside another programme (line 12, column 1)"
            << "The guide has a programme inside another programme.";
        QTest::addRow("a stored entry") << "Malformed JSON in the stored \"pin.hash\" at offset 0: illegal value"
                                        << "The settings saved on this computer could not be read.";
        QTest::addRow("no place") << "The guide could not be read" << "The guide could not be read";
    }
    void readerFailures()
    {
        QFETCH(QString, raw);
        QFETCH(QString, words);
        QCOMPARE(failureWords(std::make_exception_ptr(Exception(raw))), words);
        QCOMPARE(failureWords(std::make_exception_ptr(Exception(raw)), {.item = "the guide", .server = "Panel"}), words);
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
