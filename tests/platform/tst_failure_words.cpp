#include "test_main.h"
#include "fake_server.h"
#include "task_wait.h"

#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/net/http_client.h"

#include <QJsonArray>
#include <QTcpServer>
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

    void ownWordsStay()
    {
        QCOMPARE(failureWords(std::make_exception_ptr(Exception("Enter a valid http(s) URL"))),
                 QStringLiteral("Enter a valid http(s) URL"));
        QCOMPARE(failureWords({}), QString());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFailureWords)
#include "tst_failure_words.moc"
