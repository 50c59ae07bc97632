/*
 * Runs the guide providers in a real container against a fake HTTP server, covering download,
 * caching, retries, failure words, the periodic refresh, the tonight list and the dropping of
 * cached guides. A test builds a Fixture, fills in its settings, calls start() to build the
 * container, adds sources through the notifier and then reads or watches providers. Guides and
 * channels are looked up when they are asked for, so a test may change them later, but the rating
 * limit and refresh period are copied by start(). The server's request counts tell a cached guide
 * from a fresh download.
 */
#include "test_main.h"
#include "data/guide/epg_auto_refresh.h"
#include "data/guide/epg_index_provider.h"
#include "data/guide/tonight_provider.h"
#include "data/guide/xmltv_parser.h"
#include "data/live/channel_loader.h"
#include "data/profiles/profiles_notifier.h"
#include "data/sources/providers_notifier.h"
#include "platform/services.h"

#include "container_builder.h"
#include "fake_server.h"
#include "guide_test_support.h"
#include "source_builder.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

QByteArray fixture(const QString &name)
{
    // The folder is a string literal from the build, joined at compile time. A missing file aborts
    // the whole run, since an empty array would pass for an empty guide.
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/real/xmltv/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The fake server tells sources apart by user name.
IptvProvider xtreamSource(const QString &id, const QString &server, std::optional<QString> password = "pw")
{
    // The id doubles as the user name, so the source "alice" is answered from guides["alice"].
    return sources::xtream(id, server, id).password(std::move(password));
}

// Without a guide id the channel cannot be matched to any programme in a feed.
Channel channel(const QString &id, std::optional<QString> guideId)
{
    Channel c;
    c.id = id;
    c.name = id;
    c.epgChannelId = std::move(guideId);
    return c;
}

QStringList titles(const QList<TonightItem> &items)
{
    QStringList out;
    for (const TonightItem &i : items)
        out.append(i.programme.title);
    return out;
}

// A fresh container over in-memory stores, a fixed clock and a guide server that answers per user name.
struct Fixture
{
    ContainerBuilder setup;
    std::shared_ptr<MemoryPrefStore> prefs = setup.prefs();
    // Stands at the same moment the feed helpers count from, so an offset given to halfHourShow is
    // exactly the distance from the container's "now".
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kGuideNow.toMSecsSinceEpoch());
    FakeServer server;
    QHash<QString, FakeReply> guides;           // by user name; unknown users get 404
    QHash<QString, QList<Channel>> channels;    // by source id
    std::optional<QString> maxRating;
    std::chrono::milliseconds refreshPeriod = kGuideRefreshPeriod;
    // Declared last and so destroyed first, while the server, clock and channel lists that its
    // providers use still exist.
    std::unique_ptr<ProviderContainer> container;

    // The handler keeps a pointer to this object, so a Fixture has to stay where it was built. It
    // looks the user up on each request, which lets a test swap a reply halfway through.
    Fixture()
    {
        server.on("GET", "/xmltv.php", [this](const CapturedRequest &r) {
            return guides.value(r.queryValue("username"), FakeReply::withStatus(404));
        });
    }

    // Set maxRating and refreshPeriod before this call, as both are copied into the overrides
    // here. It must also come before add(), sources() and guide(), which use the container.
    void start()
    {
        Profile profile = Profile::builtInDefault();
        profile.maxRating = maxRating;
        auto *self = this;
        container = setup.withClock(clock).build({
            currentProfileProvider.overrideWithValue(profile),
            epgRefreshPeriodProvider.overrideWithValue(refreshPeriod),
            channelsProvider.overrideWith([self](Ref, IptvProviderPtr source) {
                // Channel lists come straight from the map, without a download. That is why the
                // tests can expect every request on the server to be for a guide.
                return state_detail::ready(LineUp(self->channels.value(source->id)));
            })});
    }

    void add(const IptvProvider &source)
    {
        // A failed check in here only leaves this helper: the test is marked as failed but carries
        // on.
        const auto added = runTask(container->notifier(providersProvider)->add(source));
        QVERIFY2(added.ok(), qPrintable(added.message()));
    }
    QString url(const QString &path = {}) const { return server.url(path); }
    qsizetype guideRequests() const { return server.count("GET", "/xmltv.php"); }
    // The tests index this list by the order in which they added the sources.
    SourceList sources() { return runTask(container->readAsync(providersProvider)).value(); }
    // Reads without leaving a listener behind, so afterwards the guide stays only if the provider
    // itself keeps it.
    TaskResult<EpgIndex> guide(const IptvProviderPtr &source)
    {
        return runTask(container->readAsync(epgIndexProvider(source)));
    }
    // The condition never holds, so this spends the full 50 ms running the event loop and lets
    // pending clean-up happen. Checks that something was dropped, or was kept, need it first.
    void turns() { waitUntil([] { return false; }, 50ms); }
};

}  // namespace

class TestEpgProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pinTimeZone(); }

    void xtreamGuideFromServer()
    {
        Fixture f;
        const QByteArray body = fixture("epgshare01-content.xml");
        f.guides["alice"] = FakeReply::text(body, 200, "application/xml");
        f.start();
        // The ampersand and the space have to be escaped in the query. Sent raw, the ampersand
        // would end the value and the server would see only "p".
        f.add(xtreamSource("alice", f.url(), "p&ss word"));
        const IptvProviderPtr source = f.sources()[0];
        const EpgIndex index = f.guide(source).value();

        // The same bytes parsed directly give the expected guide. The check that it is not empty
        // keeps two empty results from counting as a match.
        const EpgIndex expected = parseXmltv(body);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(index.byChannel().keys(), expected.byChannel().keys());
        QCOMPARE(index.programmeCount(), expected.programmeCount());
        QCOMPARE(f.guideRequests(), 1);
        QCOMPARE(f.server.last().queryValue("password"), QStringLiteral("p&ss word"));
        // Cached: a later reader gets the same guide without a download.
        f.turns();
        // Shared storage shows that this is the very same index, not an equal one parsed again.
        QVERIFY(f.guide(source).value().sharesStorageWith(index));
        QCOMPARE(f.guideRequests(), 1);
    }

    // The empty index, carrying why (redacted) when the load failed; an empty feed is no failure.
    void failedDownloadGivesEmptyIndex_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::addRow("empty body") << 200 << QByteArray() << QString();
        // Cutting 12 bytes removes the closing tv line and the end of the programme's closing tag,
        // which is left as "</progr".
        QTest::addRow("malformed XML") << 200 << feed(halfHourShow("ch1", 60, "x")).chopped(12)
                                       << QStringLiteral("The guide is not well-formed XML.");
        // The tags are balanced, so depth is the only fault: 1100 elements inside tv make 1101
        // levels, over the limit of 1024.
        QTest::addRow("nested too deep") << 200
                                         << "<tv>" + QByteArray("<a>").repeated(1100) + QByteArray("</a>").repeated(1100)
                                                + "</tv>"
                                         << QStringLiteral("The guide nests its elements more than 1024 deep.");
        // The body is a valid guide, so this row shows that the status decides and the body is not
        // used.
        QTest::addRow("404 with a guide") << 404 << feed(halfHourShow("ch1", 60, "x"))
                                          << QStringLiteral("The server no longer has the guide.");
        QTest::addRow("server error") << 500 << QByteArray("oops")
                                      << QStringLiteral("had a problem of its own (error 500). Try again later.");
        // The leading line break makes sure a web page is recognised even when it does not start
        // at the first byte.
        QTest::addRow("web page") << 200 << QByteArray("\n<!DOCTYPE html><html><body>Log in</body></html>")
                                  << QStringLiteral("The address answered with a web page, not a guide");
    }
    void failedDownloadGivesEmptyIndex()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        Fixture f;
        // Allows two more tries after the first, so the row with status 500 makes three requests
        // and the others stop at one.
        f.setup.withRetry(RetryPolicy{2, 1ms, 1ms});
        f.guides["alice"] = FakeReply::text(body, status);
        f.start();
        f.add(xtreamSource("alice", f.url(), "s3cret"));
        const auto result = f.guide(f.sources()[0]);
        // The task succeeds even when the download failed. The reason travels inside the empty
        // index, so callers have to ask failure() to tell it from a feed with no programmes.
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QVERIFY(result.result->isEmpty());
        // Only a server's own failure is worth another try, as for the playlists.
        QCOMPARE(f.guideRequests(), status >= 500 ? 3 : 1);
        if (failure.isEmpty()) {
            QVERIFY(!result.result->failure());
            return;
        }
        QVERIFY(result.result->failure());
        // In words for the page, the raw text (with the line and column of a parse) only in the log.
        QVERIFY2(result.result->failure()->contains(failure), qPrintable(*result.result->failure()));
        QVERIFY2(!result.result->failure()->contains("column"), qPrintable(*result.result->failure()));
        QVERIFY2(!result.result->failure()->contains("s3cret"), qPrintable(*result.result->failure()));
    }

    void transientFailureIsTriedAgain()
    {
        Fixture f;
        f.setup.withRetry(RetryPolicy{3, 1ms, 1ms});
        int calls = 0;
        // Takes over from the Fixture's own handler. Requests one and two get a 503 and the third
        // gets the guide, one try before the policy would give up.
        f.server.on("GET", "/xmltv.php", [&calls](const CapturedRequest &) {
            return ++calls < 3 ? FakeReply::withStatus(503) : FakeReply::text(feed(halfHourShow("ch1", 60, "Back")));
        });
        f.start();
        f.add(xtreamSource("alice", f.url()));
        const auto result = f.guide(f.sources()[0]);
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QVERIFY(!result.result->failure());
        QVERIFY(!result.result->isEmpty());
        QCOMPARE(calls, 3);
    }

    // A failed guide is a loaded (empty) one, not a failed provider: the home's refresh still loads it again.
    void failedGuideIsLoadedAgainByTheRefresh()
    {
        Fixture f;
        f.setup.withRetry(RetryPolicy{1, 1ms, 1ms});
        f.refreshPeriod = 200ms;
        f.guides["alice"] = FakeReply::withStatus(503);
        f.start();
        f.add(xtreamSource("alice", f.url()));
        const IptvProviderPtr source = f.sources()[0];
        QVERIFY(f.guide(source).value().failure());
        // The returned handle keeps the refresh running, so it has to live until the end of the
        // test.
        auto refresh = f.container->listen(epgAutoRefreshProvider, [](const auto *, const auto &) {});
        // Swapped only after the failure was seen, so the new guide can arrive through a later
        // reload and in no other way.
        f.guides["alice"] = FakeReply::text(feed(halfHourShow("ch1", 60, "Back")));
        auto watch = f.container->listen(epgIndexProvider(source), [](const auto *, const auto &) {});
        QVERIFY(waitUntil([&] {
            const auto v = f.container->read(epgIndexProvider(source));
            return v.hasValue() && !v.value()->isEmpty();
        }, 5s));
        QVERIFY(!f.container->read(epgIndexProvider(source)).value()->failure());
    }

    void guideWithoutRequest()
    {
        Fixture f;
        f.start();
        f.add(xtreamSource("alice", f.url(), std::nullopt));
        f.add(sources::m3u("m", f.url("/list.m3u")));
        const SourceList sources = f.sources();

        // A source without a password is a caller's mistake and fails the provider itself, unlike
        // a failed download. The playlist source next to it succeeds with an empty guide, and
        // neither sends a request.
        const auto missingPassword = f.guide(sources[0]);
        QVERIFY(missingPassword.failed());
        QVERIFY(missingPassword.errorAs<ProgrammingError>());
        const auto m3u = f.guide(sources[1]);
        QVERIFY2(m3u.ok(), qPrintable(m3u.message()));
        QVERIFY(m3u.result->isEmpty());
        QCOMPARE(f.server.requests().size(), 0);
        // A guide that fails fails the tonight list.
        QVERIFY(runTask(f.container->readAsync(tonightProvider)).failed());
    }

    void tonightAcrossSources()
    {
        Fixture f;
        f.maxRating = "TV-PG";
        // The list takes programmes that start after now and before four hours from now, so
        // offsets 0 and 14400 both drop out. "Mature" is above the TV-PG limit, "Unrated" has no
        // rating and stays, and no channel carries ch2.
        f.guides["alice"] = FakeReply::text(feed(halfHourShow("ch1", 0, "At now") + halfHourShow("ch1", 3600, "A1")
                                                 + halfHourShow("ch1", 14400, "At horizon") + halfHourShow("ch1", 7200, "Mature", "TV-MA")
                                                 + halfHourShow("ch1", 5400, "Unrated") + halfHourShow("ch1", 1800, "Kids", "TV-G")
                                                 + halfHourShow("ch2", 600, "Unmapped")));
        f.guides["bob"] = FakeReply::text(feed(halfHourShow("ch1", 2700, "B1")));
        // Would show up in the list if the guide of a playlist source were ever asked for.
        f.guides["m"] = FakeReply::text(feed(halfHourShow("ch1", 60, "Not a guide source")));
        // Two channels claim ch1. The later one wins, so the rows below carry alice:1 and not
        // alice:old.
        f.channels["alice"] = {channel("alice:old", "ch1"), channel("alice:1", "ch1"), channel("alice:2", std::nullopt)};
        f.channels["bob"] = {channel("bob:1", "ch1")};
        f.channels["m"] = {channel("m:1", "ch1")};
        f.start();
        f.add(xtreamSource("alice", f.url()));
        f.add(sources::m3u("m", f.url("/list.m3u")));
        f.add(xtreamSource("bob", f.url()));

        const auto result = runTask(f.container->readAsync(tonightProvider));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        const QList<TonightItem> &items = *result.result;
        // Ordered by start across sources, not source by source: 1800, 2700, 3600 and 5400 seconds
        // from now, with bob's B1 between two of alice's.
        QCOMPARE(titles(items), (QStringList{"Kids", "B1", "A1", "Unrated"}));
        QStringList channelIds;
        for (const TonightItem &i : items)
            channelIds.append(i.channel.id);
        QCOMPARE(channelIds, (QStringList{"alice:1", "bob:1", "alice:1", "alice:1"}));
        QCOMPARE(items[0].programme.start, kGuideNow.addSecs(1800));
    }

    void tonightKeepsFortyRows()
    {
        Fixture f;
        QByteArray shows;
        // Written latest first, so cutting to 40 before sorting would keep p49 down to p10. The
        // last start is 60 + 120 * 49 = 5940 seconds away, well within four hours, so only the row
        // limit can drop anything.
        for (int i = 49; i >= 0; --i)
            shows += halfHourShow("ch1", 60 + 120 * i, "p" + QByteArray::number(i));
        f.guides["alice"] = FakeReply::text(feed(shows));
        f.channels["alice"] = {channel("alice:1", "ch1")};
        f.start();
        f.add(xtreamSource("alice", f.url()));

        const auto result = runTask(f.container->readAsync(tonightProvider));
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(result.result->size(), 40);
        QCOMPARE(result.result->first().programme.title, QStringLiteral("p0"));
        QCOMPARE(result.result->last().programme.title, QStringLiteral("p39"));
    }

    void refreshReloadsXtreamGuidesOnly()
    {
        Fixture f;
        f.refreshPeriod = 100ms;
        f.guides["alice"] = FakeReply::text(feed(halfHourShow("ch1", 60, "x")));
        f.start();
        f.add(xtreamSource("alice", f.url()));
        f.add(sources::m3u("m", f.url("/list.m3u")));
        const SourceList sources = f.sources();
        // Loads both guides before the refresh starts, which gives the count of one request that
        // the checks below build on.
        QVERIFY(f.guide(sources[0]).ok());
        QVERIFY(f.guide(sources[1]).ok());

        int m3uChanges = 0;
        auto m3uWatch = f.container->listen(epgIndexProvider(sources[1]),
                                            [&m3uChanges](const auto *, const auto &) { ++m3uChanges; });
        {
            // The block bounds the life of this handle: leaving it removes the only listener,
            // which is what should stop the timer.
            auto refresh = f.container->listen(epgAutoRefreshProvider, [](const auto *, const auto &) {});
            QCOMPARE(f.guideRequests(), 1);  // no tick at the start
            // Three requests are the first load plus two reloads, so the refresh repeats and does
            // not fire just once.
            QVERIFY(waitUntil([&f] { return f.guideRequests() >= 3; }));
            QCOMPARE(m3uChanges, 0);
            QCOMPARE(f.server.requests().size(), f.guideRequests());
        }
        f.turns();
        QVERIFY(!f.container->exists(epgAutoRefreshProvider));
        const qsizetype afterStop = f.guideRequests();
        // Four refresh periods: a timer still running would have sent more requests by then.
        waitUntil([] { return false; }, 400ms);
        QCOMPARE(f.guideRequests(), afterStop);
        QVERIFY(f.guide(sources[0]).value().byChannel().contains("ch1"));
    }

    void guideGoesWithItsSourceRecord()
    {
        Fixture f;
        // Four sources for four fates: alice is removed, bob renamed, carol removed while watched,
        // and dave left alone.
        for (const QString &user : QStringList{"alice", "bob", "carol", "dave"})
            f.guides[user] = FakeReply::text(feed(halfHourShow("ch1", 60, user.toUtf8())));
        f.start();
        for (const QString &user : QStringList{"alice", "bob", "carol", "dave"})
            f.add(xtreamSource(user, f.url()));
        const SourceList old = f.sources();
        for (const IptvProviderPtr &source : old)
            QVERIFY(f.guide(source).ok());
        f.turns();
        for (const IptvProviderPtr &source : old)
            QVERIFY2(f.container->exists(epgIndexProvider(source)), qPrintable(source->id));  // cached unwatched

        auto carolWatch = f.container->listen(epgIndexProvider(old[2]), [](const auto *, const auto &) {});
        auto *providers = f.container->notifier(providersProvider).get();
        QVERIFY(runTask(providers->remove("alice")).ok());
        // A changed copy under the same id. Guides are keyed by the source record and not by its
        // id, so the entry for the old record has to go although bob is still listed.
        IptvProvider renamed = *old[1];
        renamed.name = "Bob renamed";
        QVERIFY(runTask(providers->updateProvider(renamed)).ok());
        QVERIFY(runTask(providers->remove("carol")).ok());
        f.turns();

        QVERIFY(!f.container->exists(epgIndexProvider(old[0])));  // removed
        QVERIFY(!f.container->exists(epgIndexProvider(old[1])));  // replaced by a new record
        QVERIFY(f.container->exists(epgIndexProvider(old[2])));   // removed, but still watched
        QVERIFY(f.container->exists(epgIndexProvider(old[3])));   // still listed
        // Closing the last listener releases the guide of the removed source, which until now was
        // held only by being watched.
        carolWatch.close();
        f.turns();
        QVERIFY(!f.container->exists(epgIndexProvider(old[2])));
        // One download per source: neither the removals nor the rename fetched anything again.
        QCOMPARE(f.guideRequests(), 4);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestEpgProviders)
#include "tst_epg_providers.moc"
