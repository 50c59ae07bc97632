#include "test_main.h"
#include "account_fixture.h"
#include "data/account/sync/watch_history.h"
#include "data/profiles/profiles_notifier.h"
#include "task_wait.h"
#include "ui/screens/library/history_chart_view.h"
#include "ui/screens/library/history_list.h"
#include "ui/screens/library/history_screen.h"
#include "ui/screens/library/history_texts.h"

#include <QListView>
#include <QTest>

#include <algorithm>
#include <ctime>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

const QString kScrobblesPath = QStringLiteral("/api/collections/scrobbles/records");

QString serverText(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('Z');
}

QJsonObject historyEvent(const QString &action, const QDateTime &at, qint64 durationMs = 0, qint64 positionMs = 0)
{
    return {{"action", action}, {"created", serverText(at)}, {"durationMs", durationMs}, {"positionMs", positionMs}};
}

}  // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A zone with summer time, so the chart's week can cross a change of the clocks.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void filters_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("filter");
        QTest::addRow("synced profile") << "u1" << "default" << "user = \"u1\" && (profile = \"default\" || profile = \"\")";
        QTest::addRow("other profile") << "u1" << "p_1" << "user = \"u1\" && profile = \"p_1\"";
        QTest::addRow("quote in an id") << "u1" << "p\" || user != \"x" << "user = \"u1\" && profile = \"p\\\" || user != \\\"x\"";
    }
    void filters()
    {
        QFETCH(QString, user);
        QFETCH(QString, profile);
        QFETCH(QString, filter);
        QCOMPARE(historyFilter(user, profile), filter);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << "0:00";
        QTest::addRow("under a minute") << qint64(59'999) << "0:59";
        QTest::addRow("minutes") << qint64(245'000) << "4:05";
        QTest::addRow("an hour") << qint64(3'600'000) << "1:00:00";
        QTest::addRow("hours") << qint64(3'725'000) << "1:02:05";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(history_row::fmt(ms), text);
    }

    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::addRow("59 s") << qint64(59) << "just now";
        QTest::addRow("in the future") << qint64(-300) << "just now";
        QTest::addRow("61 s") << qint64(61) << "1m ago";
        QTest::addRow("3 h") << qint64(3 * 3600 + 5) << "3h ago";
        QTest::addRow("25 h") << qint64(25 * 3600) << "1d ago";
        QTest::addRow("8 days") << qint64(8 * 86400) << "2026-03-01";
    }
    void relativeTimes()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 9), QTime(12, 0));
        QCOMPARE(history_row::when(now.addSecs(-secondsAgo), now), text);
    }

    void rowTexts()
    {
        const QDateTime now(QDate(2026, 3, 9), QTime(12, 0));
        QJsonObject record = historyEvent(QStringLiteral("stop"), now.addSecs(-120), 5'400'000, 245'000);
        QCOMPARE(history_row::title(record), QStringLiteral("(untitled)"));
        QCOMPARE(history_row::subtitle(record, now), QStringLiteral("Stop · 4:05 / 1:30:00 · 2m ago"));
        record.insert(QStringLiteral("title"), QStringLiteral("Arrival"));
        record.insert(QStringLiteral("action"), QString());
        record.insert(QStringLiteral("created"), QStringLiteral("yesterday"));
        record.remove(QStringLiteral("durationMs"));
        QCOMPARE(history_row::title(record), QStringLiteral("Arrival"));
        QCOMPARE(history_row::subtitle(record, now), QStringLiteral("event · 4:05"));
    }

    // Stops with a length chart the watch time; today's hour is the full bar and yesterday's half hour half of it.
    void chartsWatchTimeOfStops()
    {
        const QDateTime now(QDate(2026, 3, 9), QTime(20, 0));
        const HistoryChart chart = historyChart({historyEvent(QStringLiteral("stop"), now.addSecs(-60), 3'600'000),
                                                 historyEvent("stop", now.addDays(-1), 1'800'000),
                                                 historyEvent("finish", now, 9'000'000),
                                                 historyEvent("stop", now.addDays(-7), 9'000'000)},
                                                now);
        QVERIFY(chart.watchTime);
        QCOMPARE(chart.heading(), QStringLiteral("Watch time · last 7 days"));
        QCOMPARE(chart.values[6], qint64(3'600'000));
        QCOMPARE(chart.values[5], qint64(1'800'000));
        QCOMPARE(chart.days[6], now.date());
        HistoryChartView view;
        view.setChart(chart, now.date());
        QCOMPARE(view.barHeights()[6], 64);
        QCOMPARE(view.barHeights()[5], 32);
        QCOMPARE(view.barHeights()[0], 2);
    }

    void chartsCountsWithoutWatchTime()
    {
        const QDateTime now(QDate(2026, 3, 9), QTime(20, 0));
        const HistoryChart chart = historyChart({historyEvent("start", now), historyEvent("stop", now, 0), historyEvent("pause", now.addDays(-2)),
                                                 QJsonObject{{"action", "stop"}, {"created", "not a time"}, {"durationMs", 60000}}},
                                                now);
        QVERIFY(!chart.watchTime);
        QCOMPARE(chart.heading(), QStringLiteral("Events · last 7 days"));
        QCOMPARE(chart.values[6], qint64(2));
        QCOMPARE(chart.values[4], qint64(1));
    }

    // Days are calendar dates: the week in which the clocks go back keeps one event on each day.
    void chartDaysAcrossAClockChange()
    {
        const QDateTime now(QDate(2026, 10, 28), QTime(12, 0));
        QList<QJsonObject> records;
        for (int day = 0; day < 7; ++day)
            records.append(historyEvent("start", QDateTime(QDate(2026, 10, 22).addDays(day), QTime(0, 30))));
        const HistoryChart chart = historyChart(records, now);
        for (int day = 0; day < 7; ++day)
            QCOMPARE(chart.values[size_t(day)], qint64(1));
        QCOMPARE(chart.days[0], QDate(2026, 10, 22));
    }

    void signedOutShowsTheEmptyStateWithoutAsking()
    {
        AccountFixture account;
        auto container = account.container();
        HistoryScreen screen(*container);
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown() == HistoryScreen::Shown::empty, 10'000);
        QCOMPARE(account.server.http().count("GET", kScrobblesPath), 0);
    }

    // The newest 200 of the user's events for the profile, newest first; others' events stay out.
    void signedInListsTheNewest200()
    {
        AccountFixture account;
        const QString user = account.addSignedInUser(QStringLiteral("ann@example.com"));
        const QString other = account.server.addUser(QStringLiteral("bob@example.com"), QStringLiteral("pw-123456"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 230; ++i) {
            account.server.seed(QStringLiteral("scrobbles"),
                                {{"user", user}, {"title", QStringLiteral("Film %1").arg(i)}, {"action", "stop"},
                                 {"positionMs", 1000}, {"durationMs", 2000}, {"profile", i % 2 ? "default" : ""},
                                 {"created", serverText(now.addSecs(-60L * (230 - i)))}});
        }
        account.server.seed(QStringLiteral("scrobbles"), {{"user", user}, {"title", "Kid's film"}, {"profile", "p_1"}});
        account.server.seed(QStringLiteral("scrobbles"), {{"user", other}, {"title", "Bob's"}, {"profile", "default"}});
        auto container = account.container();
        HistoryScreen screen(*container);
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown() == HistoryScreen::Shown::list, 5000);
        QCOMPARE(screen.model()->rowCount(), 200);
        QCOMPARE(screen.model()->index(0).data().toString(), QStringLiteral("Film 229"));
        QCOMPARE(screen.model()->index(199).data().toString(), QStringLiteral("Film 30"));
        QVERIFY(screen.chart()->chart().watchTime);
        // The list's own request: the sign-in's background refresh may come in after it.
        const QList<CapturedRequest> &requests = account.server.http().requests();
        const auto asked = std::find_if(requests.crbegin(), requests.crend(),
                                        [](const CapturedRequest &r) { return r.path == kScrobblesPath; });
        QVERIFY(asked != requests.crend());
        QCOMPARE(asked->queryValue(QStringLiteral("perPage")), QStringLiteral("200"));
        QCOMPARE(asked->queryValue(QStringLiteral("sort")), QStringLiteral("-created"));

        // Another profile lists its own events alone.
        (void)runTask(container->notifier(currentProfileIdProvider)->set(QStringLiteral("p_1")));
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown() == HistoryScreen::Shown::list && screen.model()->rowCount() == 1, 5000);
        QCOMPARE(screen.model()->index(0).data().toString(), QStringLiteral("Kid's film"));
    }

    void failingServerShowsTheEmptyState()
    {
        AccountFixture account;
        account.addSignedInUser(QStringLiteral("ann@example.com"));
        account.server.fail("GET", kScrobblesPath, 500);
        auto container = account.container();
        HistoryScreen screen(*container);
        QTRY_VERIFY_WITH_TIMEOUT(screen.shown() == HistoryScreen::Shown::empty, 5000);
        QVERIFY(account.server.http().count("GET", kScrobblesPath) >= 1);
    }
};

VELMORA_TEST_MAIN(TestHistory)
#include "tst_history.moc"
