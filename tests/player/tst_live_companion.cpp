// The live-TV companion of the player page without a window: the line-up it holds across channel changes,
// a zap asked for before the line-up is there, the banner's pending channel, the last channel, and the
// programme a catch-up item shows (its own, not the one on air).

#include "test_main.h"
#include "container_builder.h"
#include "data/favorites/recents_notifier.h"
#include "data/guide/epg_index_provider.h"
#include "data/guide/xmltv_parser.h"
#include "data/live/visible_channels.h"
#include "data/player/item_kind.h"
#include "data/player/live_tv.h"
#include "source_builder.h"
#include "task_wait.h"
#include "ui/screens/player/live_companion.h"

#include <QCoroTimer>
#include <QTest>

#include <atomic>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

Channel channel(int n)
{
    Channel c;
    c.id = QStringLiteral("A:live:%1").arg(n);
    c.providerId = QStringLiteral("A");
    c.name = QStringLiteral("Channel %1").arg(n);
    c.epgChannelId = QStringLiteral("c%1").arg(n);
    return c;
}

QByteArray xmltvTime(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

struct CompanionRig
{
    QList<Channel> lineUp{channel(1), channel(2), channel(3)};
    std::shared_ptr<std::atomic<int>> builds = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> finished = std::make_shared<std::atomic<int>>(0);
    QDateTime pastStart = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;

    CompanionRig()
    {
        setup.withSources({sources::m3u(QStringLiteral("A"), QStringLiteral("http://127.0.0.1:9/list.m3u"))});
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray feed = "<tv>"
            "<programme start=\"" + xmltvTime(pastStart) + "\" stop=\"" + xmltvTime(pastStart.addSecs(3600))
            + "\" channel=\"c1\"><title>The Final</title></programme>"
            "<programme start=\"" + xmltvTime(now.addSecs(-600)) + "\" stop=\"" + xmltvTime(now.addSecs(3000))
            + "\" channel=\"c1\"><title>Evening News</title></programme></tv>";
        const QList<Channel> channels = lineUp;
        auto counter = builds;
        auto done = finished;
        container = setup.build({
            visibleChannelsProvider.overrideWith([channels, counter, done](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> {
                ++*counter;
                co_await QCoro::sleepFor(50ms);
                ++*done;
                co_return channels;
            }),
            epgIndexProvider.overrideWith([feed](Ref, IptvProviderPtr) -> QCoro::Task<EpgIndex> {
                co_return parseXmltv(feed);
            }),
        });
    }
    // A line-up still loading when a test ends would stay suspended for good.
    ~CompanionRig() { (void)QTest::qWaitFor([this] { return *finished == *builds; }, 2000); }
};

}  // namespace

class TestLiveCompanion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zapBeforeTheLineUpGoesOnceItIsThere()
    {
        CompanionRig rig;
        LiveCompanion live(*rig.container, channel(1));
        QList<Channel> switches;
        connect(&live, &LiveCompanion::switchRequested, this, [&switches](const Channel &c) { switches.append(c); });
        live.zap(-1);  // the line-up is still loading
        QVERIFY(switches.isEmpty());
        QVERIFY(waitUntil([&] { return switches.size() == 1; }));
        const Channel target = switches.first();
        QCOMPARE(target.id, QStringLiteral("A:live:3"));  // up from the first wraps to the last
        QCOMPARE(pendingZapChannelId(), std::optional(target.id));

        // The page plays it: the banner shows for the channel the zap went to, and the line-up stays.
        live.setChannel(target);
        live.maybeShowZapBanner();
        QVERIFY(live.isZapBannerVisible());
        QVERIFY(!pendingZapChannelId());
        live.zap(1);
        QCOMPARE(switches.size(), 2);
        QCOMPARE(switches.last().id, QStringLiteral("A:live:1"));
        QVERIFY(takePendingZap(QStringLiteral("A:live:1")));
        QCOMPARE(rig.builds->load(), 1);
    }

    void lastChannelIsTheNewestOtherRecentInTheLineUp()
    {
        CompanionRig rig;
        auto recents = rig.container->notifier(recentsProvider);
        QVERIFY(runTask(recents->push(QStringLiteral("A:live:2"))).ok());
        QVERIFY(runTask(recents->push(QStringLiteral("A:live:1"))).ok());
        LiveCompanion live(*rig.container, channel(1));
        QVERIFY(waitUntil([&] { return live.lastChannel().has_value(); }));
        QCOMPARE(live.lastChannel()->id, QStringLiteral("A:live:2"));
        live.setChannel(channel(2));
        QCOMPARE(live.lastChannel()->id, QStringLiteral("A:live:1"));
    }

    void catchUpShowsItsOwnProgramme()
    {
        CompanionRig rig;
        LiveCompanion live(*rig.container, channel(1));
        QVERIFY(waitUntil([&] { return live.guide().has_value(); }));
        QCOMPARE(live.nowTitle(), QStringLiteral("Evening News"));
        Channel catchup = channel(1);
        catchup.id += QStringLiteral(":ts:") + QString::number(rig.pastStart.toMSecsSinceEpoch());
        live.setChannel(catchup);
        QCOMPARE(live.nowTitle(), QStringLiteral("The Final"));
    }

    // A recording or an extra of the channel keeps the channel's guide id, but what is on air there now is
    // not what plays.
    void fileOfItsOwnShowsNoGuideProgramme_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("recording") << recordingChannelId(QStringLiteral("r-1"));
        QTest::newRow("extra") << QStringLiteral("A:extra:trailer-1");
    }
    void fileOfItsOwnShowsNoGuideProgramme()
    {
        QFETCH(QString, id);
        CompanionRig rig;
        LiveCompanion live(*rig.container, channel(1));
        QVERIFY(waitUntil([&] { return live.guide().has_value(); }));
        Channel item = channel(1);
        item.id = id;
        live.setChannel(item);
        QCOMPARE(live.nowTitle(), QString());
        QVERIFY(!live.nowProgramme());
        QVERIFY(!live.nextProgramme());

        // Opened straight away, it never waits on the guide either.
        CompanionRig fresh;
        LiveCompanion opened(*fresh.container, item);
        QTest::qWait(100);
        QVERIFY(!opened.guide());
        QCOMPARE(opened.nowTitle(), QString());
    }
};

VELMORA_TEST_MAIN(TestLiveCompanion)
#include "tst_live_companion.moc"
