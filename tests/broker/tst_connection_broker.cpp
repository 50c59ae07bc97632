// The connection broker against a fake account server: the choice of account within a pool, the full
// pool, the URL rewrite, the fallbacks when the server is slow or absent, and heartbeats.

#include "test_main.h"
#include "broker_fixture.h"
#include "platform/install_id.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kPool = QStringLiteral("http://x.com");

QString liveUrl(const IptvProvider &p, qint64 stream)
{
    return QStringLiteral("http://x.com/live/%1/%2/%3.ts").arg(*p.username, *p.password).arg(stream);
}

}  // namespace

// Each test builds a Household, which holds the fake server and the clock, and gets one or more
// devices from it whose brokers share that server's lease records. Records are seeded, or server
// failures set up, before the acquire that should meet them. The checks then compare the lease
// handed to the player with the records left on the server, or count the requests sent. A brokered
// lease has a record behind it. An unbrokered one is a URL alone, played without coordination.
class TestConnectionBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Load is the number of live leases divided by the effective limit, and a full account is out
    // of the running. Ties go to the lower lease count, then to the earlier account in the list.
    void leastLoadedAccountOfThePoolIsChosen_data()
    {
        QTest::addColumn<int>("limitA");
        QTest::addColumn<int>("leasesA");
        QTest::addColumn<int>("limitB");
        QTest::addColumn<int>("leasesB");
        QTest::addColumn<QString>("chosen");
        // 1 of 2 and 2 of 4 are both half full, so the count decides: 1 is less than 2.
        QTest::addRow("equal load: the lower count") << 2 << 1 << 4 << 2 << "A";
        // A is full at 2 of 2, so B is taken although it already holds more leases.
        QTest::addRow("only one below its limit") << 2 << 2 << 4 << 3 << "B";
        QTest::addRow("equal load and count: the first") << 3 << 0 << 3 << 0 << "A";
        // 6 of 10 is 0.6 and 1 of 2 is 0.5, so B wins although either account has room.
        QTest::addRow("lower load wins over lower count") << 10 << 6 << 2 << 1 << "B";
        // With 5 as its limit A stands at 0.8, below B's 0.9. Read literally, a limit of 0 would
        // leave A no room and B would be chosen.
        QTest::addRow("limit 0 counts as 5") << 0 << 4 << 10 << 9 << "A";
        // 99 leases fill A once its limit is cut to 99, which leaves B at 1 of 2.
        QTest::addRow("limit 150 counts as 99") << 150 << 99 << 2 << 1 << "B";
    }
    void leastLoadedAccountOfThePoolIsChosen()
    {
        QFETCH(int, limitA);
        QFETCH(int, leasesA);
        QFETCH(int, limitB);
        QFETCH(int, leasesB);
        QFETCH(QString, chosen);
        Household home;
        // The two accounts differ in the trailing slash of their server, yet must be weighed
        // against each other as one pool.
        const IptvProvider a = xtreamAccount("A", "http://x.com", "ua", limitA);
        const IptvProvider b = xtreamAccount("B", "http://x.com/", "ub", limitB);
        // An account's provider key is the pool key, a bar and the username, which is how a seeded
        // lease is tied to A or B.
        for (int i = 0; i < leasesA; ++i)
            home.seedLease(kPool, "http://x.com|ua");
        for (int i = 0; i < leasesB; ++i)
            home.seedLease(kPool, "http://x.com|ub");
        // Neither a lapsed lease nor one of another server counts.
        home.seedLease(kPool, "http://x.com|ua", -1);
        // The username is B's own, so the server part of the key is what must keep this lease out
        // of B's count.
        home.seedLease("http://y.com", "http://y.com|ub");
        auto device = home.device({a, b});

        // The channel belongs to A in every row. Where B is expected, the broker has to move the
        // stream to the other account and build the URL with that account's credentials.
        auto r = runTask(device->broker()->acquire(liveChannel("A", 1234), StreamKind::live));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(r.value().brokered);
        QCOMPARE(r.value().url, liveUrl(chosen == "A" ? a : b, 1234));
        // The seeds were written first, so the last record is the one this acquire created.
        const QJsonObject record = home.leases().last();
        QCOMPARE(r.value().id, record.value("id").toString());
        QCOMPARE(record.value("providerClientId").toString(), chosen);
        QCOMPARE(record.value("providerKey").toString(), chosen == "A" ? "http://x.com|ua" : "http://x.com|ub");
    }

    void leaseRecordCarriesTheStream()
    {
        Household home;
        // Server and username are given in mixed case, while the keys below are expected in lower
        // case. Both accounts are idle, so the first one, A, is taken.
        auto device = home.device({xtreamAccount("A", "http://X.com/", "UA"), xtreamAccount("B", "http://x.com", "ub")});
        Channel channel = liveChannel("A", 77);
        // The quotes check that the title survives the trip through the request and the stored
        // record unchanged.
        channel.name = "News \"24\"";
        auto r = runTask(device->broker()->acquire(channel, StreamKind::quad));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const QJsonObject record = home.leases().last();
        // Times are compared to the millisecond. That works because the household's clock stands
        // still until a test advances it.
        const QDateTime now = home.clock->now().toUTC();
        QCOMPARE(record.value("owner").toString(), home.alice);
        QCOMPARE(record.value("deviceId").toString(), device->broker()->deviceId());
        QVERIFY(record.value("deviceId").toString().startsWith("dev-"));
        QCOMPARE(record.value("poolKey").toString(), kPool);
        QCOMPARE(record.value("providerKey").toString(), QString("http://x.com|ua"));
        // The stream key joins the pool and the stream id and leaves the account out, so the same
        // stream has the same key whichever account plays it.
        QCOMPARE(record.value("streamKey").toString(), QString("http://x.com|77"));
        QCOMPARE(record.value("streamKind").toString(), QString("quad"));
        QCOMPARE(record.value("title").toString(), channel.name);
        QCOMPARE(record.value("heartbeatAt").toString(), now.toString(Qt::ISODateWithMs));
        // A lease lives 180 seconds from its last heartbeat, and creating it counts as the first
        // one.
        QCOMPARE(record.value("expiresAt").toString(), now.addSecs(180).toString(Qt::ISODateWithMs));
        // The stored time must be marked as UTC, or devices in different time zones would read
        // different expiry times from it.
        QVERIFY(record.value("expiresAt").toString().endsWith("Z"));
    }

    void fullPoolStopsPlayback_data()
    {
        QTest::addColumn<QList<int>>("limits");
        QTest::addColumn<QString>("message");
        // The number in the message is the sum of the effective limits: 1 + 1 + 3 = 5.
        QTest::addRow("1, 1 and 3") << QList<int>{1, 1, 3}
                                    << "All 5 IPTV connections are in use. Stop playback on another device or add "
                                       "another provider account.";
        // A limit of 0 counts as 5 and 150 as 99, so the message must say 104, not 150.
        QTest::addRow("0 and 150") << QList<int>{0, 150}
                                   << "All 104 IPTV connections are in use. Stop playback on another device or add "
                                      "another provider account.";
    }
    void fullPoolStopsPlayback()
    {
        QFETCH(QList<int>, limits);
        QFETCH(QString, message);
        Household home;
        QList<IptvProvider> pool;
        for (int i = 0; i < limits.size(); ++i) {
            const QString user = QStringLiteral("u%1").arg(i);
            pool.append(xtreamAccount(QStringLiteral("P%1").arg(i), "http://x.com", user, limits[i]));
            // Repeats the broker's rule for limits so that each account is filled exactly: below 1
            // becomes 5, above 99 becomes 99.
            const int effective = limits[i] < 1 ? 5 : std::min(limits[i], 99);
            for (int n = 0; n < effective; ++n)
                home.seedLease(kPool, "http://x.com|" + user);
        }
        // Taken after seeding, so the last check shows that a refused acquire leaves no record
        // behind.
        const qsizetype before = home.leases().size();
        auto device = home.device(pool);
        auto r = runTask(device->broker()->acquire(liveChannel("P0", 1), StreamKind::live));
        QVERIFY(r.failed());
        // The error's type matters as well as its text, and the pointer must be checked before the
        // message is read through it.
        const auto capacity = r.errorAs<ConnectionCapacityException>();
        QVERIFY2(capacity, qPrintable(r.message()));
        QCOMPARE(capacity->message(), message);
        QCOMPARE(home.leases().size(), before);
    }

    void serverTextsThatDifferInCaseBlanksAndSlashesAreOnePool()
    {
        Household home;
        // Each account allows one stream, so the pool holds two only if both spellings of the
        // server are recognised as the same.
        auto device = home.device({xtreamAccount("A", " HTTP://X.com// ", "ua", 1), xtreamAccount("B", "http://x.com", "ub", 1)});
        auto broker = device->broker();
        auto first = runTask(broker->acquire(liveChannel("A", 1), StreamKind::live));
        // A is full after the first acquire, so this one must land on B although the channel is
        // A's.
        auto second = runTask(broker->acquire(liveChannel("A", 2), StreamKind::live));
        QVERIFY2(first.ok() && second.ok(), qPrintable(first.message() + second.message()));
        QCOMPARE(home.leases().at(0).value("providerClientId").toString(), QString("A"));
        QCOMPARE(home.leases().at(1).value("providerClientId").toString(), QString("B"));
        QCOMPARE(home.leases().at(1).value("poolKey").toString(), kPool);
        // With both slots taken, the total of 2 in the message confirms that the limits were added
        // up across the spellings.
        auto third = runTask(broker->acquire(liveChannel("B", 3), StreamKind::live));
        QVERIFY(third.errorAs<ConnectionCapacityException>());
        QVERIFY(third.message().startsWith("All 2 IPTV connections"));
    }

    // Lease counts come from the server's records, not from a device's own memory. That is what
    // lets two brokers keep to one limit.
    void twoDevicesOfOneAccountShareThePoolsCount()
    {
        Household home;
        const QList<IptvProvider> providers{xtreamAccount("A", "http://x.com", "ua", 1),
                                            xtreamAccount("B", "http://x.com", "ub", 1)};
        auto laptop = home.device(providers);
        auto desktop = home.device(providers);
        QVERIFY(laptop->broker()->deviceId() != desktop->broker()->deviceId());
        auto one = runTask(laptop->broker()->acquire(liveChannel("A", 1), StreamKind::live));
        // The same channel on a second device still needs a slot of its own. A is taken by the
        // laptop, so the desktop gets B.
        auto two = runTask(desktop->broker()->acquire(liveChannel("A", 1), StreamKind::mini));
        QVERIFY2(one.ok() && two.ok(), qPrintable(one.message() + two.message()));
        QCOMPARE(home.leases().at(1).value("providerClientId").toString(), QString("B"));
        // The laptop opened one stream itself, but the desktop's record fills the other slot, so
        // the pool is full for it too.
        QVERIFY(runTask(laptop->broker()->acquire(liveChannel("B", 2), StreamKind::live)).errorAs<ConnectionCapacityException>());
        // Releasing on one device frees the slot for the other.
        QVERIFY(runTask(laptop->broker()->release(one.value())).ok());
        // The release freed A while the desktop still holds B. A channel of B therefore plays
        // through A.
        auto three = runTask(desktop->broker()->acquire(liveChannel("B", 2), StreamKind::live));
        QVERIFY2(three.ok(), qPrintable(three.message()));
        QCOMPARE(home.leases().last().value("providerClientId").toString(), QString("A"));
    }

    // The rows cover what is kept from the channel's own URL. Server, username and password are
    // replaced by those of the account, and the kind of path decides what happens to the rest.
    void signedOutRewritesToTheChannelsOwnAccount_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<qint64>>("streamId");
        QTest::addColumn<QString>("expected");
        const std::optional<qint64> none;
        // A live stream is asked for as .ts whatever extension the source gave it.
        QTest::addRow("live .m3u8 becomes .ts") << "http://other.tv/live/u1/p1/55.m3u8" << none
                                                << "http://x.com/live/ua/pw-ua/55.ts";
        // The path is read from its live part on, so the leading app, the token and the fragment
        // do not reach the new URL.
        QTest::addRow("query and prefix dropped") << "http://other.tv/app/live/u1/p1/55.ts?token=9#f" << none
                                                  << "http://x.com/live/ua/pw-ua/55.ts";
        QTest::addRow("film keeps its extension") << "http://other.tv/movie/u1/p1/77.mkv" << none
                                                  << "http://x.com/movie/ua/pw-ua/77.mkv";
        QTest::addRow("episode keeps its extension") << "http://other.tv/series/u1/p1/9.mp4" << none
                                                     << "http://x.com/series/ua/pw-ua/9.mp4";
        // The length in minutes and the start time sit between the credentials and the stream id,
        // and must keep that order.
        QTest::addRow("catch-up keeps minutes and start")
            << "http://other.tv/timeshift/u1/p1/120/2024-05-01:20-30/55.ts" << none
            << "http://x.com/timeshift/ua/pw-ua/120/2024-05-01:20-30/55.ts";
        // The path has no known shape, so the URL is built from the stream id as a live one.
        QTest::addRow("other path with a stream id") << "http://other.tv/play/abc" << std::optional<qint64>(12)
                                                     << "http://x.com/live/ua/pw-ua/12.ts";
        // With neither a known path nor a stream id there is nothing to build from, so the URL is
        // played as it stands.
        QTest::addRow("other path without one") << "http://other.tv/play/abc" << none << "http://other.tv/play/abc";
        // Text that cannot be read as a URL is passed through and does not make the acquire fail.
        QTest::addRow("not a URL") << "::" << none << "::";
    }
    void signedOutRewritesToTheChannelsOwnAccount()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<qint64>, streamId);
        QFETCH(QString, expected);
        Household home;
        // The false makes the device signed out. Without a user there are no shared records to
        // consult, so the broker only rewrites the URL.
        auto device = home.device({xtreamAccount("A", "http://x.com/", "ua")}, false);
        Channel channel = liveChannel("A", 1, url);
        // Replaces the id given to liveChannel, so that the rows with none really have no stream
        // id to fall back on.
        channel.streamId = streamId;
        auto r = runTask(device->broker()->acquire(channel, StreamKind::live));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().url, expected);
        QVERIFY(!r.value().brokered);
        QVERIFY(!r.value().id);
        // Neither a look-up nor a create may be sent: signed out, the whole acquire happens on the
        // device.
        QCOMPARE(home.requestsTo("GET") + home.requestsTo("POST"), 0);
    }

    void otherSourcesPlayTheirOwnUrl_data()
    {
        QTest::addColumn<QString>("providerId");
        QTest::addRow("M3U source") << "M";
        QTest::addRow("Plex source") << "X";
        QTest::addRow("source no longer listed") << "gone";
    }
    void otherSourcesPlayTheirOwnUrl()
    {
        QFETCH(QString, providerId);
        Household home;
        // The three sources share one host, so the host alone must not draw the M3U or Plex
        // channel into the account's pool.
        auto device = home.device({sources::m3u("M", "http://x.com/list.m3u"),
                                   SourceBuilder(ProviderKind::plex, "X").server("http://x.com"),
                                   xtreamAccount("A", "http://x.com", "ua")});
        const Channel channel = liveChannel(providerId, 5, "http://x.com/live/u/p/5.m3u8");
        auto r = runTask(device->broker()->acquire(channel, StreamKind::live));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // The .m3u8 ending stays too: no rewrite of any kind is applied to these sources.
        QCOMPARE(r.value().url, channel.url);
        QVERIFY(!r.value().brokered);
        QVERIFY(home.leases().isEmpty());
    }

    // No playable URL can be built without a password, so the acquire fails. It must not look like
    // a full pool, which would tell the user to stop another device.
    void ownAccountWithoutCredentialsFails()
    {
        Household home;
        IptvProvider broken = xtreamAccount("A", "http://x.com", "ua");
        broken.password.reset();
        auto device = home.device({broken}, false);
        auto r = runTask(device->broker()->acquire(liveChannel("A", 1), StreamKind::live));
        QVERIFY(r.failed());
        QVERIFY(!r.errorAs<ConnectionCapacityException>());
    }

    // A is full at 1 of 1, so the broker picks B, which has no password. It then returns to the
    // channel's own account and plays uncoordinated, over A's limit, without writing a record.
    void chosenAccountWithoutCredentialsFallsBackWithoutARecord()
    {
        Household home;
        IptvProvider bare = xtreamAccount("B", "http://x.com", "ub");
        bare.password.reset();
        home.seedLease(kPool, "http://x.com|ua");
        const qsizetype before = home.leases().size();
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua", 1), bare});
        auto r = runTask(device->broker()->acquire(liveChannel("A", 3), StreamKind::live));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(!r.value().brokered);
        QCOMPARE(r.value().url, QString("http://x.com/live/ua/pw-ua/3.ts"));
        QCOMPARE(home.leases().size(), before);
    }

    // The rows break the two steps of an acquire in turn: listing the pool's leases, then creating
    // the new record.
    void failingServerGivesAnUncoordinatedLease_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");   // 0: the server never answers
        QTest::addRow("list refused") << QByteArray("GET") << 500;
        QTest::addRow("list hangs") << QByteArray("GET") << 0;
        QTest::addRow("create refused") << QByteArray("POST") << 400;
    }
    void failingServerGivesAnUncoordinatedLease()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        Household home;
        if (status == 0)
            home.server.hang(method, "/api/collections/connection_leases/records*");
        else
            home.server.fail(method, "/api/collections/connection_leases/records*", status);
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua"), xtreamAccount("B", "http://x.com", "ub")});
        auto broker = device->broker();
        // The channel is B's, while an idle pool would give A. The URL with B's credentials shows
        // that the fallback uses the channel's own account. The time limit makes the broker give
        // up on a silent server by itself.
        auto r = runTask(broker->acquire(liveChannel("B", 8, "http://x.com/live/u/p/8.m3u8"), StreamKind::live), 3000ms);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(!r.value().brokered);
        QCOMPARE(r.value().url, QString("http://x.com/live/ub/pw-ub/8.ts"));
        QVERIFY(home.leases().isEmpty());
    }

    // The acquire must end within 3 seconds although the create is answered after 4.5. Left alone,
    // the unclaimed record would hold a slot until it expired, so the broker looks for it and
    // deletes it.
    void slowCreateIsAbandonedAndItsLateRecordDeleted()
    {
        Household home;
        // The fake makes the record at once and answers late: the record exists, its id never arrives.
        home.server.delay("POST", "/api/collections/connection_leases/records", 4500ms);
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        auto broker = device->broker();
        auto r = runTask(broker->acquire(liveChannel("A", 8), StreamKind::live), 3000ms);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(!r.value().brokered);
        QCOMPARE(r.value().url, QString("http://x.com/live/ua/pw-ua/8.ts"));
        // The clean-up goes on after the acquire has returned, so its effects are polled for
        // rather than checked at once.
        QVERIFY(waitUntil([&] { return home.requestsTo("DELETE") > 0; }));
        QVERIFY(waitUntil([&] { return home.leases().isEmpty(); }));
    }

    void lateRecordSearchEndsWithItsConnection()
    {
        Household home;
        // A create that never arrives leaves no record: the search would look again after 1 s and 4 s.
        home.server.hang("POST", "/api/collections/connection_leases/records");
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        auto broker = device->broker();
        auto r = runTask(broker->acquire(liveChannel("A", 8), StreamKind::live), 3000ms);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(!r.value().brokered);
        // The pool's look-up, then the search's first.
        QVERIFY(waitUntil([&] { return home.requestsTo("GET") == 2; }));
        // The test's own handle and the device are both let go, so that nothing here keeps the
        // broker alive.
        broker.reset();
        device.reset();
        // Longer than the 1 second before the next look, so a search that outlived its broker
        // would show up as a third GET.
        QTest::qWait(1500);
        QCOMPARE(home.requestsTo("GET"), 2);
    }

    // False means the lease is gone and the holder should forget it. A failed or unanswered
    // request says nothing about the record, so it counts as true.
    void heartbeatRenewsOrReportsTheLeaseGone()
    {
        Household home;
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        auto broker = device->broker();
        const StreamLease lease = runTask(broker->acquire(liveChannel("A", 1), StreamKind::live)).value();
        // A minute into the lease the renewal moves its expiry from 180 to 240 seconds after the
        // acquire.
        home.clock->advance(60'000);
        QCOMPARE(runTask(broker->heartbeat(lease)).value(), true);
        const QDateTime now = home.clock->now().toUTC();
        const QJsonObject renewed = *home.server.record(kConnectionLeasesCollection, *lease.id);
        QCOMPARE(renewed.value("heartbeatAt").toString(), now.toString(Qt::ISODateWithMs));
        QCOMPARE(renewed.value("expiresAt").toString(), now.addSecs(180).toString(Qt::ISODateWithMs));

        // The final 1 limits the failure to one request, so the next heartbeat meets the server in
        // its next state.
        home.server.fail("PATCH", "/api/collections/connection_leases/*", 500, {}, 1);
        QCOMPARE(runTask(broker->heartbeat(lease)).value(), true);
        home.server.hang("PATCH", "/api/collections/connection_leases/*", 1);
        auto slow = runTask(broker->heartbeat(lease), 3000ms);
        QVERIFY2(slow.ok(), qPrintable(slow.message()));
        QCOMPARE(slow.value(), true);

        // The PATCH now finds no record, which unlike a server error is a definite answer.
        home.server.clearRecords(kConnectionLeasesCollection);
        QCOMPARE(runTask(broker->heartbeat(lease)).value(), false);
        // Without an id there is no record to renew. A missing id and an empty one are treated
        // alike.
        QCOMPARE(runTask(broker->heartbeat(StreamLease{std::nullopt, lease.url, true})).value(), false);
        QCOMPARE(runTask(broker->heartbeat(StreamLease{QString(), lease.url, true})).value(), false);
    }

    void signedOutHeartbeatAndReleaseSendNothing()
    {
        Household home;
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")}, false);
        auto broker = device->broker();
        // The lease has an id and is marked brokered, so being signed out is the one reason left
        // to send nothing.
        const StreamLease lease{QStringLiteral("abcdefghijklmno"), QStringLiteral("http://x.com/live/ua/pw-ua/1.ts"), true};
        QCOMPARE(runTask(broker->heartbeat(lease)).value(), false);
        QVERIFY(runTask(broker->release(lease)).ok());
        QCOMPARE(home.requestsTo("PATCH") + home.requestsTo("DELETE"), 0);
    }

    // A player releases while it is stopping and has no use for an error, so release reports
    // success whatever the server does.
    void releaseDeletesTheRecordAndNeverFails()
    {
        Household home;
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        auto broker = device->broker();
        const StreamLease lease = runTask(broker->acquire(liveChannel("A", 1), StreamKind::vod)).value();
        QCOMPARE(home.leases().size(), 1);
        QVERIFY(runTask(broker->release(lease)).ok());
        QVERIFY(home.leases().isEmpty());
        // Gone already, or the server failing: still nothing to report.
        QVERIFY(runTask(broker->release(lease)).ok());
        // No count is given here, so the hang stays in place and release has to give up waiting by
        // itself.
        home.server.hang("DELETE", "/api/collections/connection_leases/*");
        QVERIFY(runTask(broker->release(lease), 3000ms).ok());
    }

    void deviceIdIsMadeOnceAndKept()
    {
        MemoryPrefStore prefs;
        ManualClock clock(1'700'000'000'123);
        // An empty stored id is treated like a missing one, so the first call has to make a new
        // id.
        prefs.setString(kDeviceIdPrefKey, QString());
        const QString made = readOrCreateDeviceId(prefs, clock);
        // The middle part is the clock's time in milliseconds at the moment the id was made.
        QVERIFY2(QRegularExpression("^dev-1700000000123-\\d+$").match(made).hasMatch(), qPrintable(made));
        // Split at the dashes, field 2 is the number after the time. It must fit in 32 bits.
        QVERIFY(made.section('-', 2).toULongLong() <= 0xFFFFFFFFull);
        QCOMPARE(prefs.getString(kDeviceIdPrefKey), std::optional<QString>(made));
        // The clock is moved so that an id made anew would carry another time and be noticed.
        clock.advance(5000);
        QCOMPARE(readOrCreateDeviceId(prefs, clock), made);
        // A stored id is taken as it is, even when it does not have the form of a generated one.
        prefs.setString(kDeviceIdPrefKey, "dev-kept");
        QCOMPARE(readOrCreateDeviceId(prefs, clock), QString("dev-kept"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestConnectionBroker)
#include "tst_connection_broker.moc"
