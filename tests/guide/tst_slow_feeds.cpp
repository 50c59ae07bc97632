#include "test_main.h"
#include "data/guide/epg_index_provider.h"
#include "data/live/channel_loader.h"

#include "container_builder.h"
#include "fake_server.h"
#include "guide_test_support.h"
#include "misbehaving_server.h"
#include "scaled_time_outs.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

const QByteArray kPlaylist = "#EXTM3U\n#EXTINF:-1 tvg-id=\"one\",One\nhttp://streams/1.ts\n"
                             "#EXTINF:-1 tvg-id=\"two\",Two\nhttp://streams/2.ts\n";

IptvProviderPtr playlistSource(const QString &id, const QString &url)
{
    return sources::m3u(id, url).name(id).ptr();
}

// The guide server tells sources apart by user name.
IptvProviderPtr guideSource(const QString &user, const QString &server)
{
    return sources::xtream(user, server, user).name(user).password(QStringLiteral("pw")).ptr();
}

qint64 elapsedMs(const QElapsedTimer &clock)
{
    return clock.elapsed();
}

}  // namespace

// Playlists and guides from servers that take their time. A panel may build a big playlist or guide on
// request and send nothing for a long while: the wait for the first byte may take the whole receive time-out
// (120 s), and a server that stays silent so long is tried once more, not over and over. The time-outs run
// at 1/50 of their length here, so 120 s take 2.4 s and a reply after 45 s comes after 0.9 s, beyond the
// 30 s (0.6 s) allowed for a pause once a reply has begun.
class TestSlowFeeds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinTimeZone(); }

    void slowServersLoadAndSilentOnesAreTriedOnceMore()
    {
        const ScaledTimeOuts fast(1.0 / 50);
        const auto late = ScaledTimeOuts::of(45s);
        const auto receiveTimeOut = ScaledTimeOuts::of(120s);
        FakeServer server;
        server.on("GET", "/slow.m3u", FakeReply::text(kPlaylist, 200, "audio/x-mpegurl").after(late));
        server.on("GET", "/silent.m3u", FakeReply::hang());
        server.on("GET", "/xmltv.php", [late](const CapturedRequest &r) {
            if (r.queryValue("username") == QLatin1String("slow"))
                return FakeReply::text(feed(halfHourShow("one", 60, "Late but whole")), 200, "application/xml")
                    .after(late);
            return FakeReply::hang();
        });
        const IptvProviderPtr slowPlaylist = playlistSource("slow-list", server.url("/slow.m3u"));
        const IptvProviderPtr silentPlaylist = playlistSource("silent-list", server.url("/silent.m3u"));
        const IptvProviderPtr slowGuide = guideSource("slow", server.url());
        const IptvProviderPtr silentGuide = guideSource("silent", server.url());

        ContainerBuilder setup;
        setup.withRetry(RetryPolicy{10, 1ms, 1ms});
        const std::unique_ptr<ProviderContainer> container = setup.build();
        QElapsedTimer clock;
        clock.start();
        qint64 silentPlaylistFailedAt = -1;
        qint64 silentGuideFailedAt = -1;
        auto listenSlowPlaylist = container->listen(channelsProvider(slowPlaylist), [](const auto *, const auto &) {});
        auto listenSlowGuide = container->listen(epgIndexProvider(slowGuide), [](const auto *, const auto &) {});
        auto listenSilentPlaylist =
            container->listen(channelsProvider(silentPlaylist), [&](const auto *, const AsyncValue<LineUp> &next) {
                if (next.hasError() && silentPlaylistFailedAt < 0)
                    silentPlaylistFailedAt = elapsedMs(clock);
            });
        auto listenSilentGuide =
            container->listen(epgIndexProvider(silentGuide), [&](const auto *, const AsyncValue<EpgIndex> &next) {
                if (next.hasValue() && next.value()->failure() && silentGuideFailedAt < 0)
                    silentGuideFailedAt = elapsedMs(clock);
            });

        // The slow ones arrive with their first request.
        QVERIFY(waitUntil([&] {
            return container->read(channelsProvider(slowPlaylist)).hasValue()
                && container->read(epgIndexProvider(slowGuide)).hasValue();
        }, 10s));
        QVERIFY2(elapsedMs(clock) >= late.count() - 50, qPrintable(QString::number(elapsedMs(clock))));
        const AsyncValue<LineUp> playlist = container->read(channelsProvider(slowPlaylist));
        QCOMPARE(playlist.value()->size(), 2);
        const AsyncValue<EpgIndex> guide = container->read(epgIndexProvider(slowGuide));
        QVERIFY2(!guide.value()->failure(), qPrintable(guide.value()->failure().value_or(QString())));
        QCOMPARE(guide.value()->programmeCount(), 1);
        QCOMPARE(server.count("GET", "/slow.m3u"), 1);

        // The silent ones wait their receive time-out and are tried once more: the playlist shows its failure
        // meanwhile, the guide (a failed guide is an empty one) after the second try.
        QVERIFY(waitUntil([&] { return silentPlaylistFailedAt >= 0 && silentGuideFailedAt >= 0; }, 15s));
        const qint64 once = receiveTimeOut.count();
        QVERIFY2(silentPlaylistFailedAt >= once - 50 && silentPlaylistFailedAt < once + 1500,
                 qPrintable(QString::number(silentPlaylistFailedAt)));
        QVERIFY2(silentGuideFailedAt >= 2 * once - 100 && silentGuideFailedAt < 2 * once + 3000,
                 qPrintable(QString::number(silentGuideFailedAt)));
        QVERIFY(waitUntil([&] { return server.count("GET", "/silent.m3u") == 2; }, 1s));
        QVERIFY(waitUntil([&] { return elapsedMs(clock) >= 2 * once + 200; }, 10s));
        QVERIFY(container->read(channelsProvider(silentPlaylist)).hasError());
        qsizetype slowGuideRequests = 0;
        for (const CapturedRequest &r : server.requests())
            slowGuideRequests += r.path == QLatin1String("/xmltv.php") && r.queryValue("username") == QLatin1String("slow");
        QCOMPARE(slowGuideRequests, 1);
        QCOMPARE(server.count("GET", "/xmltv.php"), 3);
        const QString tooLong = QStringLiteral("took too long to respond");
        const QString playlistWords = container->read(channelsProvider(silentPlaylist)).errorWords();
        QVERIFY2(playlistWords.contains(tooLong), qPrintable(playlistWords));
        const QString guideWords = container->read(epgIndexProvider(silentGuide)).value()->failure().value_or(QString());
        QVERIFY2(guideWords.contains(tooLong), qPrintable(guideWords));

        // Nothing more is asked of them.
        QTest::qWait(int(receiveTimeOut.count() / 2));
        QCOMPARE(server.count("GET", "/silent.m3u"), 2);
        QCOMPARE(server.count("GET", "/xmltv.php"), 3);
    }

    // A reply cut before its end is tried once more, not over and over, and then fails saying so.
    void cutReplyIsTriedOnceMore_data()
    {
        QTest::addColumn<bool>("isGuide");
        QTest::newRow("playlist") << false;
        QTest::newRow("guide") << true;
    }
    void cutReplyIsTriedOnceMore()
    {
        QFETCH(bool, isGuide);
        MisbehavingServer server(MisbehavingServer::Answer::CutLength, 20'000);
        ContainerBuilder setup;
        setup.withRetry(RetryPolicy{10, 1ms, 1ms});
        const std::unique_ptr<ProviderContainer> container = setup.build();
        QElapsedTimer clock;
        clock.start();
        const IptvProviderPtr guide = guideSource("cut", server.url("/"));
        const IptvProviderPtr playlist = playlistSource("cut-list", server.url("/list.m3u"));
        auto listen = isGuide ? container->listen(epgIndexProvider(guide), [](const auto *, const auto &) {})
                              : container->listen(channelsProvider(playlist), [](const auto *, const auto &) {});
        // A failed guide is an empty one after its last try; the playlist shows its failure while tried again.
        const auto words = [&] {
            if (!isGuide)
                return container->read(channelsProvider(playlist)).errorWords();
            const AsyncValue<EpgIndex> index = container->read(epgIndexProvider(guide));
            return index.hasValue() ? index.value()->failure().value_or(QString()) : QString();
        };
        QVERIFY(waitUntil([&] { return server.requestCount() == 2 && !words().isEmpty(); }, 10s));
        QTest::qWait(300);
        QCOMPARE(server.requestCount(), 2);
        QVERIFY2(words().contains(QStringLiteral("was cut before the reply was complete")), qPrintable(words()));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSlowFeeds)
#include "tst_slow_feeds.moc"
