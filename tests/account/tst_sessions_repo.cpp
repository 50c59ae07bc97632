// Device sessions on the wire: registering, the heartbeat's one sign-out answer, listing and revoking.

#include "test_main.h"
#include "data/account/sessions/sessions_repo.h"
#include "fake_account_server.h"
#include "platform/install_id.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

struct Device
{
    FakeAccountServer server;
    QString alice = server.addUser("alice@example.com", "pw-alice");
    QString token = server.tokenFor(alice);
    SessionsRepo repo{server.url(), [this] { return token; }};
};

}  // namespace

class TestSessionsRepo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersListsAndIsSignedOutWhenRevoked()
    {
        Device device;
        QVERIFY(runTask(device.repo.registerDevice("1.2.0+7", "den-pc", "linux")).ok());
        const auto registered = device.server.sessions(device.alice);
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered.first().deviceLabel, QString("den-pc"));
        QCOMPARE(registered.first().appVersion, QString("1.2.0+7"));
        QCOMPARE(device.server.http().last().header("X-Velmora-Auth"), device.token.toUtf8());

        // Another device of the same account.
        const QString phoneToken = device.server.tokenFor(device.alice);
        SessionsRepo phone(device.server.url(), [phoneToken] { return phoneToken; });
        QVERIFY(runTask(phone.registerDevice("1.2.0+7", "phone", "ios", std::nullopt, "dev-phone")).ok());

        auto list = runTask(device.repo.list());
        QVERIFY2(list.ok(), qPrintable(list.message()));
        QCOMPARE(list.value().size(), 2);
        QCOMPARE(list.value().at(0).deviceLabel, QString("den-pc"));
        QVERIFY(list.value().at(0).current);
        QVERIFY(!list.value().at(1).current);
        QVERIFY(list.value().at(0).created.has_value());
        QCOMPARE(list.value().at(0).created->timeSpec(), Qt::LocalTime);
        QVERIFY(!list.value().at(0).revokedAt.has_value());

        QCOMPARE(runTask(device.repo.heartbeat()).value(), true);
        QVERIFY(runTask(phone.revoke(list.value().at(0).id)).ok());
        QCOMPARE(runTask(device.repo.heartbeat()).value(), false);
        QCOMPARE(runTask(phone.heartbeat()).value(), true);
        auto afterwards = runTask(phone.list());
        QVERIFY(afterwards.value().at(0).revokedAt.has_value());
        auto refused = runTask(device.repo.list());
        QCOMPARE(refused.message(), QString("revoked"));
    }

    void anInstallKeepsOneSessionWhateverItsToken()
    {
        Device device;
        QVERIFY(runTask(device.repo.registerDevice("1.2.0+7", "den-pc", "linux")).ok());
        QCOMPARE(device.server.http().last().jsonBody().value("device_id").toString(), installId());
        // A new sign-in on this machine: a new token, the same device.
        device.token = device.server.tokenFor(device.alice);
        QVERIFY(runTask(device.repo.registerDevice("1.2.0+7", "den-pc", "linux")).ok());
        QCOMPARE(device.server.sessions(device.alice).size(), 1);
        const QList<SessionInfo> listed = runTask(device.repo.list()).value();
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed.first().current);
        QVERIFY(listed.first().isThisDevice());

        // Listed with a token of another session, this install's own entry is still known by its id.
        SessionInfo other = listed.first();
        other.current = false;
        QVERIFY(other.isThisDevice());
        other.deviceId = QStringLiteral("dev-elsewhere");
        QVERIFY(!other.isThisDevice());
    }

    void signedOutSendsOnlyListAndRevokeWithoutTheHeader()
    {
        Device device;
        device.token.clear();
        QVERIFY(runTask(device.repo.registerDevice("1", "pc", "linux")).ok());
        QCOMPARE(runTask(device.repo.heartbeat()).value(), true);
        QVERIFY(device.server.http().requests().isEmpty());

        QCOMPARE(runTask(device.repo.list()).message(), QString("unauthorized"));
        QVERIFY(device.server.http().last().header("X-Velmora-Auth").isEmpty());
        QCOMPARE(runTask(device.repo.revoke("x")).message(), QString("unauthorized"));
        QCOMPARE(device.server.http().requests().size(), 2);
    }

    void heartbeatSignsOutOnlyOnRevoked_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("alive");
        QTest::newRow("revoked") << 401 << QByteArray(R"({"error":"revoked"})") << false;
        QTest::newRow("expired") << 401 << QByteArray(R"({"error":"expired"})") << true;
        QTest::newRow("401 not JSON") << 401 << QByteArray("revoked") << true;
        QTest::newRow("revoked with 403") << 403 << QByteArray(R"({"error":"revoked"})") << true;
        QTest::newRow("server error") << 500 << QByteArray() << true;
    }
    void heartbeatSignsOutOnlyOnRevoked()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, alive);
        Device device;
        device.server.on("POST", "/api/velmora/sessions/heartbeat",
                         [&](const CapturedRequest &) { return FakeReply::text(body, status, "application/json"); });
        QCOMPARE(runTask(device.repo.heartbeat()).value(), alive);
    }

    void heartbeatOfAnUnreachableOrExpiredDeviceKeepsItSignedIn()
    {
        QString expiredToken;
        {
            Device device;
            expiredToken = device.server.tokenFor(device.alice, 1000);
            SessionsRepo expired(device.server.url(), [expiredToken] { return expiredToken; });
            QCOMPARE(runTask(expired.heartbeat()).value(), true);
            QCOMPARE(runTask(expired.list()).message(), QString("expired"));
        }
        SessionsRepo unreachable("http://127.0.0.1:9", [] { return QString("t"); });
        QCOMPARE(runTask(unreachable.heartbeat()).value(), true);
        QVERIFY(runTask(unreachable.registerDevice("1", "pc", "linux")).ok());
        QVERIFY(runTask(unreachable.list()).failed());
    }

    void listAndRevokeFailures_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("revoke error text") << "revoke" << 404 << QByteArray(R"({"error":"Session not found"})")
                                           << "Session not found";
        QTest::newRow("revoke not JSON") << "revoke" << 500 << QByteArray("<html>") << "revoke failed (500)";
        QTest::newRow("list without error") << "list" << 503 << QByteArray(R"({"message":"busy"})")
                                            << "list failed (503)";
        QTest::newRow("list 200 not an object") << "list" << 200 << QByteArray("[]") << "Malformed sessions list";
        QTest::newRow("list 200 malformed") << "list" << 200 << QByteArray("{") << "";
    }
    void listAndRevokeFailures()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Device device;
        device.server.on("*", "/api/velmora/sessions/" + route,
                         [&](const CapturedRequest &) { return FakeReply::text(body, status, "application/json"); });
        auto r = route == "list" ? runTask(device.repo.list()).message() : runTask(device.repo.revoke("s1")).message();
        QVERIFY(!r.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(r, message);
    }

    void listRepliesAreReadLeniently()
    {
        Device device;
        device.server.on("GET", "/api/velmora/sessions/list", [](const CapturedRequest &) {
            return FakeReply::text(R"({"sessions":[{"id":42,"last_seen":"2024-05-01 10:00:00.123Z",)"
                                   R"("created":"","revoked_at":"soon","current":"true"}]})");
        });
        auto list = runTask(device.repo.list());
        QVERIFY2(list.ok(), qPrintable(list.message()));
        const SessionInfo s = list.value().first();
        QCOMPARE(s.id, QString("42"));
        QCOMPARE(s.deviceLabel, QString());
        QCOMPARE(s.lastSeen, std::optional(QDateTime::fromString("2024-05-01T10:00:00.123Z", Qt::ISODateWithMs).toLocalTime()));
        QVERIFY(!s.created && !s.revokedAt);
        QVERIFY(!s.current);

        device.server.on("GET", "/api/velmora/sessions/list",
                         [](const CapturedRequest &) { return FakeReply::text("{}"); });
        QVERIFY(runTask(device.repo.list()).value().isEmpty());
    }

    void thisDeviceIsDescribed()
    {
        QVERIFY(currentAppVersion().contains('+'));
        QVERIFY(!defaultDeviceLabel().isEmpty());
        QCOMPARE(defaultPlatform(), QString("linux"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSessionsRepo)
#include "tst_sessions_repo.moc"
