#include "test_main.h"
#include "data/live/panel_clock.h"
#include "data/live/xtream_credentials.h"
#include "data/live/xtream_reply.h"
#include "platform/errors.h"
#include "source_builder.h"

#include <QTimeZone>
#include <QUrlQuery>
#include <QTest>

#include <climits>

using namespace velmora;
using namespace velmora::test;

using QueryItems = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(QueryItems)

class TestXtreamUrls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseLosesOneTrailingSlash_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("live");
        QTest::addRow("one slash") << "http://h:8080/" << "http://h:8080/live/u/p/7.ts";
        QTest::addRow("two slashes") << "http://h:8080//" << "http://h:8080//live/u/p/7.ts";
        QTest::addRow("no slash") << "http://h:8080" << "http://h:8080/live/u/p/7.ts";
        QTest::addRow("path, untouched case and blanks") << " HTTP://H/Panel/" << " HTTP://H/Panel/live/u/p/7.ts";
    }
    void baseLosesOneTrailingSlash()
    {
        QFETCH(QString, server);
        QFETCH(QString, live);
        const XtreamCredentials credentials(server, "u", "p");
        QCOMPARE(credentials.liveStreamUrl(7), live);
        QCOMPARE(credentials.server(), server);
    }

    void credentialsOfASource()
    {
        IptvProvider source = sources::xtream("x1", "http://h/", "u").name("Panel").password("secret");
        QCOMPARE(XtreamCredentials::forSource(source).liveStreamUrl(3), QString("http://h/live/u/secret/3.ts"));
        source.password.reset();
        try {
            (void)XtreamCredentials::forSource(source);
            QFAIL("a source without password gave credentials");
        } catch (const ProgrammingError &error) {
            QVERIFY(error.message().contains("Panel"));
        }
    }

    void streamUrlsTakeCredentialsRaw()
    {
        const XtreamCredentials credentials("http://h/", "us&er", "p@ss/wd");
        QCOMPARE(credentials.liveStreamUrl(1234), QString("http://h/live/us&er/p@ss/wd/1234.ts"));
        QCOMPARE(credentials.vodStreamUrl(55, "mkv"), QString("http://h/movie/us&er/p@ss/wd/55.mkv"));
        QCOMPARE(credentials.seriesStreamUrl(9, "mp4"), QString("http://h/series/us&er/p@ss/wd/9.mp4"));
    }

    void timeshiftUrl_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("tail");
        QTest::addRow("local morning") << QDateTime(QDate(2025, 3, 5), QTime(8, 7, 59)) << 90
                                       << "/timeshift/u/p/90/2025-03-05:08-07/1234.ts";
        QTest::addRow("utc evening") << QDateTime(QDate(2024, 12, 31), QTime(23, 5), Qt::UTC) << 1440
                                     << "/timeshift/u/p/1440/2024-12-31:23-05/1234.ts";
        QTest::addRow("fields of its own offset")
            << QDateTime(QDate(2025, 1, 1), QTime(0, 30), QTimeZone(3600)) << 1
            << "/timeshift/u/p/1/2025-01-01:00-30/1234.ts";
    }
    void timeshiftUrl()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, minutes);
        QFETCH(QString, tail);
        const XtreamCredentials credentials("http://h:80/", "u", "p");
        QCOMPARE(credentials.timeshiftUrl(minutes, start, 1234), "http://h:80" + tail);
    }

    void guideUrlEncodesItsQueryValues()
    {
        const XtreamCredentials credentials("http://h/", "a&b", "p+w d=1");
        QCOMPARE(credentials.xmltvUrl(), QString("http://h/xmltv.php?username=a%26b&password=p%2Bw%20d%3D1"));
        const XtreamCredentials plain("http://h", "u", "p");
        QCOMPARE(plain.xmltvUrl(), QString("http://h/xmltv.php?username=u&password=p"));
    }

    void playerApiQueryOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QueryItems>("extra");
        QTest::addColumn<QString>("query");
        QTest::addRow("account info") << QString() << QueryItems{}
                                      << "username=u&password=p";
        QTest::addRow("live streams") << "get_live_streams" << QueryItems{}
                                      << "username=u&password=p&action=get_live_streams";
        QTest::addRow("series info") << "get_series_info"
                                     << QueryItems{{"series_id", "42"}}
                                     << "username=u&password=p&action=get_series_info&series_id=42";
    }
    void playerApiQueryOrder()
    {
        QFETCH(QString, action);
        QFETCH(QueryItems, extra);
        QFETCH(QString, query);
        const QUrl url = XtreamCredentials("http://h:8080/", "u", "p").playerApiUrl(action, extra);
        QCOMPARE(url.toString(QUrl::FullyEncoded), "http://h:8080/player_api.php?" + query);
    }

    void playerApiEncodesValues()
    {
        const QUrl url = XtreamCredentials("http://h/", "a&b", "p+w d=1#").playerApiUrl("get_series");
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QString("http://h/player_api.php?username=a%26b&password=p%2Bw%20d%3D1%23&action=get_series"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("username", QUrl::FullyDecoded), QString("a&b"));
        QCOMPARE(query.queryItemValue("password", QUrl::FullyDecoded), QString("p+w d=1#"));
    }

    void accountReply()
    {
        const QByteArray reply = R"({"user_info":{"auth":1,"exp_date":"1767225600"}})";
        const QJsonObject info = xtream::accountInfoFromReply(reply);
        QCOMPARE(info.value("user_info").toObject().value("exp_date").toString(), QString("1767225600"));
        const QByteArray noUserInfo = R"({"server_info":{}})";
        QCOMPARE(xtream::accountInfoFromReply(noUserInfo).contains("user_info"), false);
        const QByteArray list = R"([{"user_info":{}}])";
        try {
            (void)xtream::accountInfoFromReply(list);
            QFAIL("a list was taken as account info");
        } catch (const Exception &error) {
            QCOMPARE(error.message(), QString("Unexpected account response"));
        }
    }

    void panelClockOfTheAccountReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("stated");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("offset");
        const int none = INT_MIN;
        QTest::addRow("zone and wall clock")
            << QByteArray(R"({"server_info":{"timezone":"Europe/London","time_now":"2025-07-05 13:00:00","timestamp_now":1751716800}})")
            << true << "Europe/London" << 3600;
        QTest::addRow("wall clock a second past its timestamp, as text")
            << QByteArray(R"({"server_info":{"time_now":"2025-07-05 16:00:01","timestamp_now":"1751716800"}})")
            << true << QString() << 4 * 3600;
        QTest::addRow("three quarters past the hour")
            << QByteArray(R"({"server_info":{"timezone":"","time_now":"2025-07-05 17:45:00","timestamp_now":1751716800}})")
            << true << QString() << 20700;
        QTest::addRow("behind UTC") << QByteArray(R"({"server_info":{"time_now":"2025-07-05 09:00:00","timestamp_now":1751716800}})")
                                    << true << QString() << -3 * 3600;
        QTest::addRow("a wall clock a day off")
            << QByteArray(R"({"server_info":{"time_now":"2025-07-06 12:00:00","timestamp_now":1751716800}})") << false
            << QString() << none;
        QTest::addRow("an unreadable wall clock")
            << QByteArray(R"({"server_info":{"time_now":"noon","timestamp_now":1751716800}})") << false << QString() << none;
        QTest::addRow("a zone of any name, no clock") << QByteArray(R"({"server_info":{"timezone":" Mars/Olympus "}})") << true
                                                     << "Mars/Olympus" << none;
        QTest::addRow("no server_info") << QByteArray(R"({"user_info":{"auth":1}})") << false << QString() << none;
        QTest::addRow("server_info not an object") << QByteArray(R"({"server_info":"UTC"})") << false << QString() << none;
    }
    void panelClockOfTheAccountReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, stated);
        QFETCH(QString, zone);
        QFETCH(int, offset);
        const std::optional<PanelClock> clock = PanelClock::fromAccountInfo(xtream::accountInfoFromReply(reply));
        QCOMPARE(clock.has_value(), stated);
        if (!clock)
            return;
        QCOMPARE(clock->zone.value_or(QString()), zone);
        QCOMPARE(clock->offsetSeconds.value_or(INT_MIN), offset);
        QCOMPARE(PanelClock::fromJson(clock->toJson()), *clock);
    }

    void replyFailures()
    {
        QVERIFY_THROWS_EXCEPTION(Exception, (void)xtream::accountInfoFromReply("<html>502</html>"));
        const QByteArray unclosed = "[{\"a\":1}";
        QVERIFY_THROWS_EXCEPTION(Exception, (void)xtream::listFromReply(unclosed, "get_vod_streams"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)xtream::listFromReply("{}", "get_series"));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)xtream::seriesInfoFromReply("[]"));
        const QByteArray seriesList = R"([{"series_id":1}])";
        QCOMPARE(xtream::listFromReply(seriesList, "get_series").size(), 1);
        const QByteArray seriesInfo = R"({"episodes":{}})";
        QCOMPARE(xtream::seriesInfoFromReply(seriesInfo).contains("episodes"), true);
        try {
            (void)xtream::listFromReply("[1,", "get_vod_streams");
            QFAIL("malformed text was accepted");
        } catch (const Exception &error) {
            QVERIFY(error.message().contains("get_vod_streams"));
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestXtreamUrls)
#include "tst_xtream_urls.moc"
