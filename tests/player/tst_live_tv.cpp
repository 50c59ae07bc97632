// Live TV in the player and the mini player as plain rules: zapping with wrap-around, the zap a page
// takes, "Last Channel" over hidden recents, clock and progress texts, the guide sheet's row lines, the mini
// window's place and times.

#include "test_main.h"
#include "data/player/live_guide_filter.h"
#include "data/player/live_tv.h"
#include "ui/shell/mini_window.h"
#include "ui/screens/live/home_rows.h"

#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

QList<Channel> lineUp(const QStringList &ids)
{
    QList<Channel> channels;
    for (const QString &id : ids) {
        channels.append(Channel{});
        channels.last().id = id;
    }
    return channels;
}

Channel grouped(const QString &id, const QString &group)
{
    Channel c;
    c.id = id;
    c.name = id;
    c.group = group;
    return c;
}

QStringList idsOf(const LineUp &channels)
{
    QStringList ids;
    for (qsizetype i = 0; i < channels.size(); ++i)
        ids.append(channels.id(i));
    return ids;
}

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute), Qt::LocalTime);
}

}  // namespace

class TestLiveTv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zapTarget_data()
    {
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("expected");  // empty: no zap
        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("up from the first wraps") << abc << "A" << -1 << "C";
        QTest::newRow("down from the first") << abc << "A" << 1 << "B";
        QTest::newRow("down from the last wraps") << abc << "C" << 1 << "A";
        QTest::newRow("catch-up id not in the list") << abc << "A:ts:20260301" << 1 << "";
        QTest::newRow("one channel never zaps") << QStringList{QStringLiteral("A")} << "A" << 1 << "";
        QTest::newRow("empty list") << QStringList() << "A" << -1 << "";
    }
    void zapTarget()
    {
        QFETCH(QStringList, visible);
        QFETCH(QString, playing);
        QFETCH(int, delta);
        QFETCH(QString, expected);
        const std::optional<Channel> target = velmora::zapTarget(lineUp(visible), playing, delta);
        QCOMPARE(target ? target->id : QString(), expected);
    }

    void neighbourOfOneChannelIsItself()
    {
        const std::optional<Channel> self = neighborChannel(lineUp({QStringLiteral("A")}), QStringLiteral("A"), 1);
        QVERIFY(self);
        QCOMPARE(self->id, QStringLiteral("A"));
    }

    void pendingZapIsTakenOnlyByItsChannel()
    {
        setPendingZapChannelId(QStringLiteral("B"));
        QVERIFY(!takePendingZap(QStringLiteral("A")));
        QCOMPARE(pendingZapChannelId(), std::optional<QString>(QStringLiteral("B")));
        QVERIFY(takePendingZap(QStringLiteral("B")));
        QVERIFY(!pendingZapChannelId());
        // The same channel opened again without a zap shows no banner.
        QVERIFY(!takePendingZap(QStringLiteral("B")));
    }

    void lastChannelSkipsHiddenRecents()
    {
        const QList<Channel> visible = lineUp({QStringLiteral("current"), QStringLiteral("Y")});
        const QStringList recents{QStringLiteral("current"), QStringLiteral("X"), QStringLiteral("Y")};
        const std::optional<Channel> last = previousRecentChannel(recents, visible, QStringLiteral("current"));
        QVERIFY(last);
        QCOMPARE(last->id, QStringLiteral("Y"));
        QVERIFY(!previousRecentChannel({QStringLiteral("current")}, visible, QStringLiteral("current")));
    }

    void clockText_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after midnight") << at(0, 30) << "12:30 AM";
        QTest::newRow("after noon") << at(12, 5) << "12:05 PM";
        QTest::newRow("evening") << at(21, 7) << "9:07 PM";
        QTest::newRow("morning") << at(9, 5) << "9:05 AM";
    }
    void clockText()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(velmora::clockText(time), expected);
    }

    void programmeProgress()
    {
        QVERIFY(!velmora::programmeProgress(at(20, 0), at(20, 0), at(20, 0)));
        QVERIFY(!velmora::programmeProgress(at(21, 0), at(20, 0), at(20, 30)));
        QCOMPARE(*velmora::programmeProgress(at(20, 0), at(21, 0), at(20, 15)), 0.25);
        QCOMPARE(*velmora::programmeProgress(at(20, 0), at(21, 0), at(19, 0)), 0.0);
        QCOMPARE(*velmora::programmeProgress(at(20, 0), at(21, 0), at(22, 0)), 1.0);
    }

    void liveGuideTabs()
    {
        const QList<Channel> visible{grouped(QStringLiteral("a"), QStringLiteral(" News ")),
                                     grouped(QStringLiteral("b"), QStringLiteral("sports")),
                                     grouped(QStringLiteral("c"), QStringLiteral("Kids")),
                                     grouped(QStringLiteral("d"), QStringLiteral("  "))};
        const QStringList favourites{QStringLiteral("c"), QStringLiteral("hidden"), QStringLiteral("a")};
        const QStringList recents{QStringLiteral("b"), QStringLiteral("gone"), QStringLiteral("c")};
        QCOMPARE(liveGuideGroups(visible), (QStringList{QStringLiteral("Kids"), QStringLiteral("News"), QStringLiteral("sports")}));
        QCOMPARE(idsOf(liveGuideChannels(LiveGuideTab::all, visible, favourites, recents, {})), (QStringList{"a", "b", "c", "d"}));
        // The favourites' own order, without the one the line-up hides.
        QCOMPARE(idsOf(liveGuideChannels(LiveGuideTab::favorites, visible, favourites, recents, {})), (QStringList{"c", "a"}));
        QCOMPARE(idsOf(liveGuideChannels(LiveGuideTab::recent, visible, favourites, recents, {})), (QStringList{"b", "c"}));
        QCOMPARE(idsOf(liveGuideChannels(LiveGuideTab::group, visible, favourites, recents, {})), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(idsOf(liveGuideChannels(LiveGuideTab::group, visible, favourites, recents, QStringLiteral("News"))), (QStringList{"a"}));
        QCOMPARE(liveGuideTabLabel(LiveGuideTab::favorites), QStringLiteral("Favorites"));
    }

    void liveGuideRowLines_data()
    {
        using Programme = std::optional<EpgProgramme>;
        QTest::addColumn<Programme>("now");
        QTest::addColumn<Programme>("next");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("lines");  // now, next, fallback
        const EpgProgramme news{{}, {}, QStringLiteral("Evening News"), {}, {}};
        const EpgProgramme weather{{}, {}, QStringLiteral("Weather"), {}, {}};
        QTest::newRow("now and next") << Programme(news) << Programme(weather) << QStringLiteral("News")
                                      << QStringList{"NOW  Evening News", "NEXT  Weather", ""};
        QTest::newRow("only next") << Programme() << Programme(weather) << QStringLiteral("News")
                                   << QStringList{"", "NEXT  Weather", ""};
        QTest::newRow("only now") << Programme(news) << Programme() << QString()
                                  << QStringList{"NOW  Evening News", "", ""};
        QTest::newRow("no guide: the group") << Programme() << Programme() << QStringLiteral(" News ")
                                             << QStringList{"", "", "News"};
        QTest::newRow("no guide, blank group") << Programme() << Programme() << QStringLiteral("  ")
                                               << QStringList{"", "", "No guide data"};
    }

    void liveGuideRowLines()
    {
        QFETCH(std::optional<EpgProgramme>, now);
        QFETCH(std::optional<EpgProgramme>, next);
        QFETCH(QString, group);
        QFETCH(QStringList, lines);
        const LiveGuideRowLines got = velmora::liveGuideRowLines(now, next, group);
        QCOMPARE((QStringList{got.now, got.next, got.fallback}), lines);
    }

    void miniWindowPlacement_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<std::optional<QPoint>>("stored");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("first place in 1280x800") << QSize(1280, 800) << std::optional<QPoint>() << QPoint(904, 532);
        QTest::newRow("below 392x284") << QSize(300, 200) << std::optional<QPoint>() << QPoint(16, 16);
        QTest::newRow("stored inside") << QSize(1280, 800) << std::optional<QPoint>(QPoint(100, 200))
                                       << QPoint(100, 200);
        QTest::newRow("clamped after a shrink") << QSize(800, 600) << std::optional<QPoint>(QPoint(904, 532))
                                                << QPoint(424, 332);
    }
    void miniWindowPlacement()
    {
        QFETCH(QSize, area);
        QFETCH(std::optional<QPoint>, stored);
        QFETCH(QPoint, expected);
        QCOMPARE(miniWindowPosition(stored, area), expected);
    }

    void miniWindowDragStopsAtTheMargins()
    {
        const QSize area(1280, 800);
        QCOMPARE(dragMiniWindow(QPoint(904, 532), QPoint(500, 0), area), QPoint(904, 532));
        QCOMPARE(dragMiniWindow(QPoint(100, 100), QPoint(-500, -500), area), QPoint(16, 16));
        QCOMPARE(dragMiniWindow(QPoint(100, 100), QPoint(10, 20), area), QPoint(110, 120));
        // Too small to move at all.
        QCOMPARE(dragMiniWindow(QPoint(16, 16), QPoint(40, 40), QSize(390, 280)), QPoint(16, 16));
    }

    void miniTimeText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << qint64(187'000) << "03:07";
        QTest::newRow("just under an hour") << qint64((59 * 60 + 59) * 1000) << "59:59";
        QTest::newRow("over an hour") << qint64((3600 + 2 * 60 + 3) * 1000) << "1:02:03";
        QTest::newRow("zero") << qint64(0) << "00:00";
    }
    void miniTimeText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(velmora::miniTimeText(std::chrono::milliseconds(ms)), expected);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLiveTv)
#include "tst_live_tv.moc"
