// Pairing on the wire (start, info, approve, poll) and the pairing link in both directions.

#include "test_main.h"
#include "data/account/pairing/pair_link.h"
#include "data/account/pairing/pair_repo.h"
#include "fake_account_server.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

FakeReply jsonText(const QByteArray &body, int status = 200)
{
    return FakeReply::text(body, status, "application/json");
}

}  // namespace

class TestPairRepo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newDeviceIsSignedInByAnApprovingOne()
    {
        auto clock = std::make_shared<ManualClock>();
        FakeAccountServer server(clock);
        const QString alice = server.addUser("alice@example.com", "pw-alice");
        // A trailing "/" on the server URL changes no request URL.
        PairRepo tv(server.url("/"));
        PairRepo phone(server.url());

        auto started = runTask(tv.start());
        QVERIFY2(started.ok(), qPrintable(started.message()));
        const PairStart start = started.value();
        QCOMPARE(start.expiresInSec, 600);
        QCOMPARE(server.http().last().path, QString("/api/velmora/pair/start"));
        QCOMPARE(server.http().last().jsonBody(), (QJsonObject{{"device", "Linux"}}));

        QCOMPARE(runTask(tv.poll(start.code, start.pollKey)).value().status, PairPoll::kPending);
        auto info = runTask(phone.info(start.code));
        QCOMPARE(info.value()->device, QString("Linux"));

        QCOMPARE(runTask(phone.approve(start.code, "")).message(), QString("unauthorized"));
        QVERIFY(runTask(phone.approve(start.code, server.tokenFor(alice))).ok());
        auto approved = runTask(tv.poll(start.code, start.pollKey)).value();
        QCOMPARE(approved.status, PairPoll::kApproved);
        QVERIFY(approved.token.has_value());
        QCOMPARE(server.userForToken(*approved.token), std::optional<QString>(alice));

        // The code is used up.
        QCOMPARE(runTask(tv.poll(start.code, start.pollKey)).value().status, PairPoll::kExpired);
        QVERIFY(!runTask(phone.info(start.code)).value().has_value());
        QCOMPARE(runTask(phone.approve(start.code, server.tokenFor(alice))).message(), QString("Unknown pairing code"));

        // A code not approved in time.
        const PairStart late = runTask(tv.start()).value();
        clock->advance(601'000);
        QVERIFY(!runTask(phone.info(late.code)).value().has_value());
        QCOMPARE(runTask(phone.approve(late.code, server.tokenFor(alice))).message(), QString("Pairing code expired"));
        const PairPoll expired = runTask(tv.poll(late.code, late.pollKey)).value();
        QCOMPARE(expired.status, PairPoll::kExpired);
        QVERIFY(!expired.token);
    }

    void repliesAreReadAsDocumented()
    {
        FakeServer server;
        PairRepo repo(server.url());
        server.on("POST", "/api/velmora/pair/start", jsonText(R"({"code":"AB12","pollKey":7})"));
        const PairStart start = runTask(repo.start()).value();
        QCOMPARE(start.code, QString("AB12"));
        QCOMPARE(start.pollKey, QString("7"));
        QCOMPARE(start.expiresInSec, 600);
        server.on("POST", "/api/velmora/pair/start", jsonText(R"({"code":"AB12","expiresInSec":90.7})"));
        QCOMPARE(runTask(repo.start()).value().expiresInSec, 90);

        server.on("GET", "/api/velmora/pair/poll", jsonText(R"({"status":"approved","token":"t"})", 410));
        QCOMPARE(runTask(repo.poll("AB12", "k")).value().status, PairPoll::kExpired);
        QCOMPARE(server.last().queryValue("key"), QString("k"));
        server.on("GET", "/api/velmora/pair/poll", jsonText("not json", 202));
        const PairPoll odd = runTask(repo.poll("AB12", "k")).value();
        QCOMPARE(odd.status, PairPoll::kPending);
        QVERIFY(!odd.token);
        server.on("GET", "/api/velmora/pair/poll", jsonText(R"({"status":"slow-down"})"));
        QCOMPARE(runTask(repo.poll("AB12", "k")).value().status, QString("slow-down"));

        server.on("GET", "/api/velmora/pair/info", jsonText("[]"));
        QCOMPARE(runTask(repo.info("AB12")).value()->device, QString());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("start refused") << "start" << 429 << QByteArray("{}") << "Pairing server returned 429";
        QTest::newRow("approve error text") << "approve" << 403 << QByteArray(R"({"error":"Not yours"})")
                                            << "Not yours";
        QTest::newRow("approve without text") << "approve" << 418 << QByteArray("<html>") << "Approve failed (418)";
        QTest::newRow("poll server error") << "poll" << 502 << QByteArray() << "";
        QTest::newRow("info server error") << "info" << 500 << QByteArray() << "";
        QTest::newRow("start server error") << "start" << 500 << QByteArray() << "";
    }
    void failures()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FakeServer server;
        server.on("*", "/api/velmora/pair/" + route, jsonText(body, status));
        PairRepo repo(server.url());
        QString failure;
        if (route == "start")
            failure = runTask(repo.start()).message();
        else if (route == "approve")
            failure = runTask(repo.approve("AB12", "t")).message();
        else if (route == "poll")
            failure = runTask(repo.poll("AB12", "k")).message();
        else
            failure = runTask(repo.info("AB12")).message();
        QVERIFY(!failure.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(failure, message);
    }

    void parsePairCode_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code");   // empty: not a pairing link
        QTest::newRow("own scheme in capitals") << "VELMORA://PAIR?code=ab12cd" << "AB12CD";
        QTest::newRow("web link") << "https://velmora.example/pair?code=xy9" << "XY9";
        QTest::newRow("path merely containing pair") << "http://any.example/a/repair/now?code=q1" << "Q1";
        QTest::newRow("empty code") << "velmora://pair?code=" << "";
        QTest::newRow("no code") << "velmora://pair" << "";
        QTest::newRow("other scheme") << "ftp://pair?code=ab" << "";
        QTest::newRow("other host and path") << "https://velmora.example/login?code=ab" << "";
    }
    void parsePairCode()
    {
        QFETCH(QString, link);
        QFETCH(QString, code);
        const auto parsed = velmora::parsePairCode(QUrl(link));
        QCOMPARE(parsed.value_or(QString()), code);
        QCOMPARE(parsed.has_value(), !code.isEmpty());
    }

    void deepLinkRoundTrips()
    {
        const QString link = pairDeepLink("a b&c", "https://velmora.example/");
        QVERIFY(link.startsWith("https://velmora.example/pair?code="));
        QVERIFY(!link.contains(' ') && !link.contains('&'));
        QCOMPARE(velmora::parsePairCode(QUrl(link)), std::optional<QString>("A B&C"));
        const QString own = pairDeepLink("k2+", "");
        QVERIFY(own.startsWith("velmora://pair?code="));
        QCOMPARE(velmora::parsePairCode(QUrl(own)), std::optional<QString>("K2+"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPairRepo)
#include "tst_pair_repo.moc"
