#include "test_main.h"
#include "data/live/xtream_api.h"
#include "fake_server.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

const QString apiSecret = QStringLiteral("s3cr&t pass");

FakeReply replyFor(const CapturedRequest &request)
{
    const QString action = request.queryValue(QStringLiteral("action"));
    if (action.isEmpty())
        return FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}, {"exp_date", "1999999999"}}}});
    if (action == QLatin1String("get_series_info"))
        return FakeReply::json(QJsonObject{{"episodes", QJsonObject{}}});
    if (action == QLatin1String("get_live_categories"))
        return FakeReply::json(QJsonArray{QJsonObject{{"category_id", "7"}, {"category_name", "News"}}});
    if (action == QLatin1String("get_live_streams"))
        return FakeReply::json(QJsonArray{QJsonObject{{"stream_id", 11}, {"name", "One"}, {"category_id", "7"}}});
    return FakeReply::json(QJsonArray{QJsonObject{{"stream_id", 1}}});
}

}  // namespace

class TestXtreamApi : public QObject
{
    Q_OBJECT

    FakeServer m_server;

    XtreamApi api(const QString &suffix = {}, HttpOptions options = XtreamApi::defaultHttpOptions()) const
    {
        return XtreamApi(XtreamCredentials(m_server.url(suffix), QStringLiteral("us&er"), apiSecret), options);
    }

private Q_SLOTS:
    void init()
    {
        m_server.clearRequests();
        m_server.on("GET", "*", [](const CapturedRequest &r) { return replyFor(r); });
    }

    void clientTimeOuts()
    {
        const HttpOptions options = XtreamApi::defaultHttpOptions();
        QCOMPARE(options.connectTimeout, std::chrono::milliseconds(15s));
        QCOMPARE(options.receiveTimeout, std::chrono::milliseconds(30s));
        QVERIFY(options.baseUrl.isEmpty());
        QVERIFY(options.headers.isEmpty());
    }

    void baseUrlLosesOneTrailingSlash_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << "/panel" << "/panel/player_api.php";
        QTest::newRow("one") << "/panel/" << "/panel/player_api.php";
        QTest::newRow("two") << "/panel//" << "/panel//player_api.php";
        QTest::newRow("bare host with one") << "/" << "/player_api.php";
    }
    void baseUrlLosesOneTrailingSlash()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        auto result = runTask(api(server).accountInfo());
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(m_server.last().path, path);
    }

    void queryOrderAndEncoding()
    {
        auto result = runTask(api().seriesInfo(42));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QVERIFY(result.value().contains("episodes"));
        const CapturedRequest request = m_server.last();
        QCOMPARE(request.queryKeys(), (QList<QString>{"username", "password", "action", "series_id"}));
        QCOMPARE(request.queryValue("username"), QStringLiteral("us&er"));
        QCOMPARE(request.queryValue("password"), apiSecret);
        QCOMPARE(request.queryValue("action"), QStringLiteral("get_series_info"));
        QCOMPARE(request.queryValue("series_id"), QStringLiteral("42"));
        QVERIFY(request.rawQuery.contains("us%26er"));
    }

    void listActions()
    {
        const XtreamApi a = api();
        QCOMPARE(runTask(a.liveCategories()).value().size(), 1);
        QCOMPARE(m_server.last().queryValue("action"), QStringLiteral("get_live_categories"));
        QCOMPARE(runTask(a.liveStreams()).value().size(), 1);
        QCOMPARE(m_server.last().queryValue("action"), QStringLiteral("get_live_streams"));
        QCOMPARE(runTask(a.vodStreams()).value().size(), 1);
        QCOMPARE(m_server.last().queryValue("action"), QStringLiteral("get_vod_streams"));
        QCOMPARE(runTask(a.series()).value().size(), 1);
        QCOMPARE(m_server.last().queryKeys(), (QList<QString>{"username", "password", "action"}));
        QCOMPARE(m_server.last().queryValue("action"), QStringLiteral("get_series"));

        auto channels = runTask(a.liveChannels("src", runTask(a.liveCategoryNames()).value()));
        QVERIFY2(channels.ok(), qPrintable(channels.message()));
        QCOMPARE(channels.value().size(), 1);
        QCOMPARE(channels.value()[0].group, std::optional<QString>("News"));
        QCOMPARE(channels.value()[0].url, a.credentials().liveStreamUrl(11));
    }

    void accountInfoShapes()
    {
        m_server.on("GET", "*", FakeReply::json(QJsonArray{1, 2}));
        auto list = runTask(api().accountInfo());
        QVERIFY(list.failed());
        QVERIFY(list.errorAs<Exception>());
        QCOMPARE(list.message(), QStringLiteral("Unexpected account response"));

        m_server.on("GET", "*", FakeReply::json(QJsonObject{{"server_info", QJsonObject{}}}));
        auto bare = runTask(api().accountInfo());
        QVERIFY2(bare.ok(), qPrintable(bare.message()));
        QVERIFY(!bare.value().contains("user_info"));
    }

    void wrongShapesAndMalformedText()
    {
        m_server.on("GET", "*", FakeReply::json(QJsonObject{{"a", 1}}));
        auto object = runTask(api().liveStreams());
        QVERIFY(object.errorAs<ProgrammingError>());
        m_server.on("GET", "*", FakeReply::json(QJsonArray{}));
        QVERIFY(runTask(api().seriesInfo(1)).errorAs<ProgrammingError>());

        m_server.on("GET", "*", FakeReply::text("[{\"stream_id\": 1,"));
        auto malformed = runTask(api().vodStreams());
        QVERIFY(malformed.errorAs<Exception>());
        QVERIFY(!malformed.errorAs<HttpException>());
    }

    void failuresCarryTheirWordsButNoPassword()
    {
        m_server.on("GET", "*", FakeReply::withStatus(500));
        auto refused = runTask(api().liveStreams());
        const auto status = refused.errorAs<HttpException>();
        QVERIFY(status);
        QCOMPARE(status->status(), 500);
        QVERIFY2(!refused.message().contains(QStringLiteral("s3cr")), qPrintable(refused.message()));

        m_server.on("GET", "*", FakeReply::hang());
        HttpOptions quick = XtreamApi::defaultHttpOptions();
        quick.receiveTimeout = 300ms;
        auto stalled = runTask(api({}, quick).liveCategories());
        const auto timeout = stalled.errorAs<HttpException>();
        QVERIFY(timeout);
        QCOMPARE(timeout->failure(), HttpFailure::Timeout);
        QVERIFY(stalled.message().contains(QStringLiteral("timed out")));
        QVERIFY(stalled.message().contains(QStringLiteral("timeout")));
        QVERIFY2(!stalled.message().contains(QStringLiteral("s3cr")), qPrintable(stalled.message()));
    }

    void apiMayGoWhileItsRequestRuns()
    {
        m_server.on("GET", "*", FakeReply::json(QJsonArray{}).after(100ms));
        auto task = [](XtreamApi *a) { return a->liveStreams(); };
        auto doomed = std::make_unique<XtreamApi>(api());
        auto pending = task(doomed.get());
        doomed.reset();
        auto result = runTask(std::move(pending));
        QVERIFY2(result.ok(), qPrintable(result.message()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestXtreamApi)
#include "tst_xtream_api.moc"
