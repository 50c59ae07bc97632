// The pure parts of the account-server client: URLs, filters, tokens, records and the server URL choice.

#include "test_main.h"
#include "data/account/auth/account_record.h"
#include "data/account/auth/auth_token.h"
#include "data/account/records/record_filter.h"
#include "data/account/records/record_routes.h"
#include "data/account/auth/server_url.h"
#include "fake_account_server.h"
#include "fake_record_query.h"
#include "platform/errors.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

QString tokenWithPayload(const QByteArray &payloadJson)
{
    const auto part = [](const QByteArray &b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part("{\"alg\":\"HS256\",\"typ\":\"JWT\"}") + '.' + part(payloadJson) + '.' + part("sig");
}

}  // namespace

class TestRecordApiHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joinServerUrl_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("url");
        QTest::addRow("plain") << "https://acc.example" << "/api/collections/users/auth-refresh"
                               << "https://acc.example/api/collections/users/auth-refresh";
        QTest::addRow("trailing slash") << "https://acc.example/" << "/api/collections/users/auth-refresh"
                                        << "https://acc.example/api/collections/users/auth-refresh";
        QTest::addRow("route without slash") << "https://acc.example" << "api/x" << "https://acc.example/api/x";
        QTest::addRow("server with a path") << "https://acc.example/pb/" << "/api/x" << "https://acc.example/pb/api/x";
    }
    void joinServerUrl()
    {
        QFETCH(QString, server);
        QFETCH(QString, route);
        QFETCH(QString, url);
        QCOMPARE(velmora::joinServerUrl(server, route), url);
    }

    void routes()
    {
        QCOMPARE(recordsPath("favorites"), QString("/api/collections/favorites/records"));
        QCOMPARE(recordPath("playback_positions", "abc123"), QString("/api/collections/playback_positions/records/abc123"));
        QCOMPARE(recordPath("a b/c", "x/y?z"), QString("/api/collections/a%20b%2Fc/records/x%2Fy%3Fz"));
        QCOMPARE(authWithPasswordPath(), QString("/api/collections/users/auth-with-password"));
        QCOMPARE(authRefreshPath(), QString("/api/collections/users/auth-refresh"));
        const auto query = presentQuery({{"page", "1"}, {"filter", std::nullopt}, {"sort", "-lastWatched"}});
        QCOMPARE(query, (QList<QPair<QString, QString>>{{"page", "1"}, {"sort", "-lastWatched"}}));
    }

    void filterLiteral_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal");
        QTest::addRow("plain") << "c1" << "\"c1\"";
        QTest::addRow("empty") << "" << "\"\"";
        QTest::addRow("double quote") << "a\"b" << "\"a\\\"b\"";
        QTest::addRow("backslash") << "a\\b" << "\"a\\\\b\"";
        QTest::addRow("backslash before quote") << "\\\"" << "\"\\\\\\\"\"";
        QTest::addRow("an attempt to close the literal")
            << "x\" || owner != \"" << "\"x\\\" || owner != \\\"\"";
    }
    void filterLiteral()
    {
        QFETCH(QString, value);
        QFETCH(QString, literal);
        QCOMPARE(velmora::filterLiteral(value), literal);
        // The server reads it back as the one value it was.
        const auto filter = RecordFilter::parse("key = " + literal);
        QVERIFY(filter);
        QVERIFY(filter->matches(QJsonObject{{"key", value}}));
        QVERIFY(!filter->matches(QJsonObject{{"key", value + "x"}}));
    }

    void buildFilter()
    {
        QCOMPARE(velmora::buildFilter({}), QString());
        QCOMPARE(velmora::buildFilter({{"channelId", FilterOp::Equal, "c1"}}), QString("channelId = \"c1\""));
        QCOMPARE(velmora::buildFilter({{"poolKey", FilterOp::Equal, "http://x"},
                                       {"expiresAt", FilterOp::Greater, "2024-05-01T10:00:00.000Z"}}),
                 QString("poolKey = \"http://x\" && expiresAt > \"2024-05-01T10:00:00.000Z\""));
        QCOMPARE(velmora::buildFilter({{"a", FilterOp::NotEqual, "1"},
                                       {"b", FilterOp::GreaterOrEqual, "2"},
                                       {"c", FilterOp::Less, "3"},
                                       {"d", FilterOp::LessOrEqual, "4"}}),
                 QString("a != \"1\" && b >= \"2\" && c < \"3\" && d <= \"4\""));
        for (const QString &field : {QString(), QString("a b"), QString("x=\"1\"||y"), QString("é")}) {
            const QList<FilterClause> clauses{{field, FilterOp::Equal, "v"}};
            QVERIFY_THROWS_EXCEPTION(ProgrammingError, velmora::buildFilter(clauses));
        }
    }

    void tokenValidity_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("valid");
        // The clock stands at 1'700'000'000 s.
        QTest::addRow("exp number in the future") << tokenWithPayload("{\"exp\":1700000060}") << true;
        QTest::addRow("exp numeric text in the future") << tokenWithPayload("{\"exp\":\"1700000060\"}") << true;
        QTest::addRow("exp in the past") << tokenWithPayload("{\"exp\":1699999999}") << false;
        QTest::addRow("exp exactly now") << tokenWithPayload("{\"exp\":1700000000}") << false;
        QTest::addRow("exp not numeric") << tokenWithPayload("{\"exp\":\"soon\"}") << false;
        QTest::addRow("exp missing") << tokenWithPayload("{\"id\":\"u1\"}") << false;
        QTest::addRow("payload not an object") << tokenWithPayload("[1700000060]") << false;
        QTest::addRow("payload not base64url") << "eyJh.@@@.sig" << false;
        QTest::addRow("two parts") << tokenWithPayload("{\"exp\":1700000060}").section('.', 0, 1) << false;
        QTest::addRow("four parts") << tokenWithPayload("{\"exp\":1700000060}") + ".x" << false;
        QTest::addRow("empty") << "" << false;
    }
    void tokenValidity()
    {
        QFETCH(QString, token);
        QFETCH(bool, valid);
        const ManualClock clock(1'700'000'000'000);
        QCOMPARE(isTokenValid(token, clock), valid);
    }

    void tokenOfTheFakeServer()
    {
        auto clock = std::make_shared<ManualClock>(1'700'000'000'000);
        FakeAccountServer server(clock);
        const QString id = server.addUser("a@example.com", "pw-123");
        const QString token = server.tokenFor(id);
        QCOMPARE(jwtPayload(token)->value("id").toString(), id);
        QVERIFY(isTokenValid(token, *clock));
        clock->advance(8LL * 24 * 3600 * 1000);
        QVERIFY(!isTokenValid(token, *clock));
    }

    void recordFields()
    {
        const QJsonObject r{{"text", "t"}, {"null", QJsonValue::Null}, {"n", 7.5}, {"numText", "12"},
                            {"flag", true}, {"flagText", "true"}};
        QCOMPARE(recordText(r, "text"), QString("t"));
        QCOMPARE(recordText(r, "null"), QString());
        QCOMPARE(recordText(r, "missing"), QString());
        QCOMPARE(recordText(r, "n"), QString("7.5"));
        QCOMPARE(recordNumber(r, "n"), 7.5);
        QCOMPARE(recordNumber(r, "numText"), 12.0);
        QCOMPARE(recordNumber(r, "text"), 0.0);
        QCOMPARE(recordNumber(r, "missing"), 0.0);
        QVERIFY(recordBool(r, "flag"));
        QVERIFY(!recordBool(r, "flagText"));
        QVERIFY(!recordBool(r, "missing"));
    }

    void withoutSecretFields()
    {
        const QJsonObject user{{"id", "u1"},           {"email", "a@example.com"}, {"emby_user", "lib"},
                               {"emby_pass", "p1"},    {"xtream_pass", "p2"},      {"password", "p3"},
                               {"passwordConfirm", "p4"}, {"tokenKey", "k"},       {"plexToken", "t"},
                               {"XtreamPASS", "p5"},   {"live_tv_enabled", true}};
        const QJsonObject kept = velmora::withoutSecretFields(user);
        QCOMPARE(kept.keys(), (QStringList{"email", "emby_user", "id", "live_tv_enabled"}));
    }

    void chooseServerUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("writeBack");
        const QString def = "https://velmora.example";
        QTest::addRow("absent") << std::optional<QString>() << def << false;
        QTest::addRow("retired without slash") << std::optional<QString>("https://old1.example") << def << true;
        QTest::addRow("retired with slash") << std::optional<QString>("https://old1.example/") << def << true;
        QTest::addRow("another server") << std::optional<QString>("http://127.0.0.1:8090") << "http://127.0.0.1:8090"
                                        << false;
        QTest::addRow("empty text as stored") << std::optional<QString>("") << "" << false;
    }
    void chooseServerUrl()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, url);
        QFETCH(bool, writeBack);
        // An unset retired address (empty) never matches an empty stored value.
        const QStringList retired{"https://old1.example", "https://old1.example/", "", ""};
        const ServerUrlChoice choice = velmora::chooseServerUrl(stored, "https://velmora.example", retired);
        QCOMPARE(choice.url, url);
        QCOMPARE(choice.writeBack, writeBack);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRecordApiHelpers)
#include "tst_record_api_helpers.moc"
