// One programme's catch-up start with this computer on one zone and the panel on another, the panel
// stating its zone, only its wall clock, or nothing: the start is learnt from the panel's account reply,
// written into the catch-up URL, and kept by the broker's rewrite, across the daylight-saving changes of
// either side.

#include "test_main.h"
#include "broker_fixture.h"
#include "computer_zone.h"
#include "data/live/panel_clocks_notifier.h"
#include "data/live/xtream_credentials.h"
#include "fake_server.h"

#include <QTest>
#include <QTimeZone>

using namespace velmora;
using namespace velmora::test;

namespace {

// When the panel answered: 12:00 UTC on 5 March 2025, winter on both sides of the Atlantic.
const QDateTime kAnswered(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);

QString wallClock(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What a panel in that zone answers: the zone, its wall clock and the timestamp.
QJsonObject named(const char *zone)
{
    return {{"timezone", zone},
            {"time_now", wallClock(kAnswered.toTimeZone(QTimeZone(zone)))},
            {"timestamp_now", kAnswered.toSecsSinceEpoch()}};
}

// A panel that names no zone (or one this computer does not know), only its wall clock, offset from UTC.
QJsonObject wallClockOnly(int offsetSeconds, const char *zone = "")
{
    return {{"timezone", zone},
            {"time_now", wallClock(kAnswered.toOffsetFromUtc(offsetSeconds))},
            {"timestamp_now", QString::number(kAnswered.toSecsSinceEpoch())}};
}

QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::UTC);
}

}  // namespace

class TestCatchupClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startIsOnThePanelsClock_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QJsonObject>("serverInfo");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("written");
        const QJsonObject none;
        const int bogota = -5 * 3600;
        // 20:00 UTC: 20:00 in London, 15:00 in Bogotá and New York, midnight in Dubai.
        const QDateTime evening = utc(3, 5, 20, 0);
        QTest::addRow("London computer, London panel") << "Europe/London" << named("Europe/London") << evening
                                                       << "2025-03-05:20-00";
        QTest::addRow("New York computer, London panel") << "America/New_York" << named("Europe/London") << evening
                                                         << "2025-03-05:20-00";
        QTest::addRow("Dubai computer, London panel") << "Asia/Dubai" << named("Europe/London") << evening
                                                      << "2025-03-05:20-00";
        QTest::addRow("Dubai computer, London panel's wall clock") << "Asia/Dubai" << wallClockOnly(0) << evening
                                                                   << "2025-03-05:20-00";
        QTest::addRow("New York computer, Bogotá panel") << "America/New_York" << named("America/Bogota") << evening
                                                         << "2025-03-05:15-00";
        QTest::addRow("London computer, Bogotá panel's wall clock") << "Europe/London" << wallClockOnly(bogota)
                                                                    << evening << "2025-03-05:15-00";
        QTest::addRow("Dubai computer, unknown zone: its wall clock")
            << "Asia/Dubai" << wallClockOnly(bogota, "Mars/Olympus") << evening << "2025-03-05:15-00";
        QTest::addRow("New York computer, panel states nothing") << "America/New_York" << none << evening
                                                                 << "2025-03-05:15-00";
        QTest::addRow("Dubai computer, panel states nothing") << "Asia/Dubai" << none << evening << "2025-03-06:00-00";
        QTest::addRow("Dubai computer, unknown zone and no wall clock")
            << "Asia/Dubai" << QJsonObject{{"timezone", "Mars/Olympus"}} << evening << "2025-03-06:00-00";

        // London's clocks went forward at 01:00 UTC on 30 March, New York's at 07:00 UTC on 9 March.
        QTest::addRow("the panel's summer time began") << "Asia/Dubai" << named("Europe/London") << utc(3, 30, 1, 30)
                                                       << "2025-03-30:02-30";
        QTest::addRow("UTC panel, an hour London skipped") << "Europe/London" << named("UTC") << utc(3, 30, 1, 30)
                                                           << "2025-03-30:01-30";
        QTest::addRow("Bogotá panel, an hour New York skipped")
            << "America/New_York" << named("America/Bogota") << utc(3, 9, 7, 30) << "2025-03-09:02-30";
        QTest::addRow("Bogotá wall clock, an hour New York skipped")
            << "America/New_York" << wallClockOnly(bogota) << utc(3, 9, 7, 30) << "2025-03-09:02-30";
        QTest::addRow("London computer's summer time began, Bogotá panel")
            << "Europe/London" << named("America/Bogota") << utc(3, 30, 1, 30) << "2025-03-29:20-30";
    }
    void startIsOnThePanelsClock()
    {
        QFETCH(QString, computer);
        QFETCH(QJsonObject, serverInfo);
        QFETCH(QDateTime, start);
        QFETCH(QString, written);
        const ComputerZone zone(computer.toUtf8());

        FakeServer panel;
        QJsonObject reply{{"user_info", QJsonObject{{"auth", 1}, {"exp_date", "1999999999"}}}};
        if (!serverInfo.isEmpty())
            reply.insert("server_info", serverInfo);
        panel.on("GET", "/player_api.php", FakeReply::json(reply));
        Household home;
        const IptvProvider source = xtreamAccount("A", panel.url("/"), "ua");
        auto device = home.device({source}, false);
        QVERIFY(runTask(device->container->notifier(panelClocksProvider)->askPanel(source)).ok());
        QCOMPARE(panel.count("GET", "/player_api.php"), qsizetype(1));
        const PanelClocks clocks = runTask(device->container->readAsync(panelClocksProvider)).value();

        const QString url = XtreamCredentials::forSource(source).catchupUrl(90, start, 1234, clocks.value("A"));
        QCOMPARE(url, panel.url() + "/timeshift/ua/pw-ua/90/" + written + "/1234.ts");

        // Rewritten from another host and account onto the source's own, the start stays as written.
        Channel channel = liveChannel("A", 1234, "http://other.tv/timeshift/u1/p1/90/" + written + "/1234.ts");
        channel.id = "A:1234:ts:" + QString::number(start.toMSecsSinceEpoch());
        auto lease = runTask(device->broker()->acquire(channel, StreamKind::live));
        QVERIFY2(lease.ok(), qPrintable(lease.message()));
        QCOMPARE(lease.value().url, url);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCatchupClock)
#include "tst_catchup_clock.moc"
