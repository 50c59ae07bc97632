// How players hold leases: heartbeats only while brokered, a lease forgotten when the heartbeat says it
// is gone, never acquired again by itself, released on stop, switch and destruction.

#include "test_main.h"
#include "broker_fixture.h"
#include "data/broker/stream_lease_holder.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The heartbeat period given to the holders. At 50 ms several beats fall within a short wait, so
// the tests need not sit through a realistic interval.
constexpr std::chrono::milliseconds kShortPeriod{50};

}  // namespace

// Each holder gets a signed-in or signed-out device's container and takes its leases through that
// device's broker. The tests follow a lease from acquire through its heartbeats to its end, and
// judge the holder by its own state and by the records and requests on the fake server. Releases
// run in the background, so their effect on the server is waited for, while the holder's own state
// is checked at once.
class TestStreamLeaseHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brokeredLeaseBeatsUntilTheServerForgetsIt()
    {
        Household home;
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        StreamLeaseHolder holder(*device->container, kShortPeriod);
        auto r = runTask(holder.acquire(liveChannel("A", 1), StreamKind::live));
        QVERIFY2(r.ok() && r.value(), qPrintable(r.message()));
        QVERIFY(r.value()->brokered);
        QVERIFY(holder.isHeartbeating());
        const QString id = *r.value()->id;

        // Beats are timed in real time, but the times they write come from this clock. After the
        // jump, a record with the new time can only have been written by a heartbeat, not by the
        // acquire.
        home.clock->advance(60'000);
        const QString renewed = home.clock->now().toUTC().toString(Qt::ISODateWithMs);
        QVERIFY(waitUntil([&] {
            const auto record = home.server.record(kConnectionLeasesCollection, id);
            return record && record->value("heartbeatAt").toString() == renewed;
        }));

        // A passing failure keeps the lease.
        home.server.fail("PATCH", "/api/collections/connection_leases/*", 500, {}, 2);
        // With one beat before the failures, requests two and three are refused and the fourth
        // comes after both.
        QVERIFY(waitUntil([&] { return home.requestsTo("PATCH") >= 4; }));
        QVERIFY(holder.lease());

        home.server.clearRecords(kConnectionLeasesCollection);
        // The next beat finds no record and reports the lease gone, upon which the holder drops
        // it.
        QVERIFY(waitUntil([&] { return !holder.lease(); }));
        QVERIFY(!holder.isHeartbeating());
        const qsizetype beats = home.requestsTo("PATCH");
        // Four periods long, so a timer left running would send more requests.
        QTest::qWait(200);
        QCOMPARE(home.requestsTo("PATCH"), beats);
        QCOMPARE(home.requestsTo("POST"), 1);   // never acquired again
    }

    void uncoordinatedLeaseHasNoHeartbeat()
    {
        Household home;
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")}, false);
        StreamLeaseHolder holder(*device->container, kShortPeriod);
        auto r = runTask(holder.acquire(liveChannel("A", 1), StreamKind::mini));
        QVERIFY2(r.ok() && r.value(), qPrintable(r.message()));
        QVERIFY(!r.value()->brokered);
        QVERIFY(!holder.isHeartbeating());
        holder.release();
        QTest::qWait(100);
        // Acquire, the wait and release together send nothing: signed out, there is no record to
        // create, renew or delete.
        QCOMPARE(home.server.http().requests().size(), 0);
    }

    void switchStopAndDestructionRelease()
    {
        Household home;
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        {
            StreamLeaseHolder holder(*device->container, kShortPeriod);
            auto first = runTask(holder.acquire(liveChannel("A", 1), StreamKind::quad));
            QVERIFY2(first.ok() && first.value(), qPrintable(first.message()));
            // The holder keeps one lease at a time, so taking the second gives up the first
            // without a call to release.
            auto second = runTask(holder.acquire(liveChannel("A", 2), StreamKind::quad));
            QVERIFY2(second.ok() && second.value(), qPrintable(second.message()));
            QVERIFY(waitUntil([&] { return home.leases().size() == 1; }));
            // The record left must be the new stream's: releasing the wrong one would also leave
            // exactly one.
            QCOMPARE(home.leases().first().value("streamKey").toString(), QString("http://x.com|2"));

            holder.release();
            QVERIFY(!holder.lease());
            QVERIFY(!holder.isHeartbeating());
            QVERIFY(waitUntil([&] { return home.leases().isEmpty(); }));

            QVERIFY(runTask(holder.acquire(liveChannel("A", 3), StreamKind::quad)).ok());
            QCOMPARE(home.leases().size(), 1);
        }
        // The block's end destroyed the holder while it held stream 3. The device is declared
        // outside, so it is still there to send the delete.
        QVERIFY(waitUntil([&] { return home.leases().isEmpty(); }));
    }

    // A stop during an acquire must win. The lease that arrives afterwards would otherwise hold a
    // slot with no player using it.
    void leaseArrivingAfterAStopIsReleased()
    {
        Household home;
        home.server.delay("POST", "/api/collections/connection_leases/records", 200ms);
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua")});
        (void)device->broker();
        StreamLeaseHolder holder(*device->container, kShortPeriod);
        auto pending = holder.acquire(liveChannel("A", 1), StreamKind::live);
        // Called before the delayed create is answered, so the holder has no lease yet to release
        // and must remember the stop.
        holder.release();
        auto r = runTask(std::move(pending));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // The acquire succeeds with an empty value: being stopped is not an error.
        QVERIFY(!r.value());
        QVERIFY(!holder.lease());
        QVERIFY(waitUntil([&] { return home.requestsTo("DELETE") == 1 && home.leases().isEmpty(); }));
    }

    void fullPoolReachesThePlayer()
    {
        Household home;
        // Fills the account's single slot before the player asks for it.
        home.seedLease("http://x.com", "http://x.com|ua");
        auto device = home.device({xtreamAccount("A", "http://x.com", "ua", 1)});
        StreamLeaseHolder holder(*device->container, kShortPeriod);
        auto r = runTask(holder.acquire(liveChannel("A", 1), StreamKind::live));
        // The capacity error passes through the holder with its type intact, so a player can tell
        // it from other failures.
        QVERIFY(r.errorAs<ConnectionCapacityException>());
        QVERIFY(!holder.lease());
        QVERIFY(!holder.isHeartbeating());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestStreamLeaseHolder)
#include "tst_stream_lease_holder.moc"
