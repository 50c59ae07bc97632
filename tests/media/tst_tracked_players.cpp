// The player registry with real engine cores: profiles, configure, dispose and disposeAll.

#include "test_main.h"
#include "task_wait.h"
#include "test_paths.h"

#include "data/player/tracked_players.h"
#include "platform/state/provider_container.h"

#include <QTest>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

// Runs a TrackedPlayers registry against real MediaPlayer engines, with a new registry before each
// test and all its players disposed after it. Tests take a player from create(), pass it to
// configure() or dispose(), then ask the registry what it still counts and the player for its
// properties or release state. Disposal is a task: several tests read isReady() before runTask()
// waits for it, to tell a release in flight from one that was never needed. cleanup() goes through
// m_players, so a test that replaces the registry must leave a valid one there.
class TestTrackedPlayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once, before the first player is created, so the engines use mpv's null audio output and
    // need no sound device.
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }

    void init() { m_players = std::make_unique<TrackedPlayers>(); }

    // Qt Test calls this after each test and data row, even a failed one, so players left behind
    // are released before init() replaces their registry.
    void cleanup()
    {
        QVERIFY(runTask(m_players->disposeAll()).ok());
        QCOMPARE(m_players->trackedCount(), 0);
    }

    void oneRegistryPerContainer()
    {
        ProviderContainer first;
        ProviderContainer second;
        const auto registry = first.read(trackedPlayersProvider);
        QCOMPARE(first.read(trackedPlayersProvider), registry);
        QVERIFY(second.read(trackedPlayersProvider) != registry);
        auto player = registry->create(TrackedPlayerProfile::standard);
        QVERIFY(registry->isTracked(player));
        QVERIFY(!second.read(trackedPlayersProvider)->isTracked(player));
        // This registry is not m_players, so cleanup() does not reach its player; it has to be
        // disposed here.
        QVERIFY(runTask(registry->disposeAll()).ok());
    }

    void disposalOutlivesItsRegistry()
    {
        auto player = m_players->create(TrackedPlayerProfile::liveTv);
        auto disposing = m_players->dispose(player);
        QVERIFY(!disposing.isReady());
        // The assignment destroys the old registry while its disposal is still running, and leaves
        // an empty one for cleanup(). The task must finish without the registry that began it.
        m_players = std::make_unique<TrackedPlayers>();
        QVERIFY(runTask(std::move(disposing)).ok());
        QVERIFY(player->isReleased());
    }

    // Expected values are the engine's own text, so seconds carry six decimals and limits are
    // plain bytes: 134217728 is 128 MiB, 33554432 is 32 MiB and 16777216 is 16 MiB.
    void profileSettings_data()
    {
        QTest::addColumn<TrackedPlayerProfile>("profile");
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("hwdec");
        QTest::addColumn<QString>("readahead");
        QTest::addColumn<QString>("maxBytes");
        QTest::addColumn<QString>("maxBackBytes");
        const QString copyBack = QStringLiteral("auto-copy");
        QTest::addRow("standard") << TrackedPlayerProfile::standard << "134217728" << copyBack << "20.000000"
                                  << "134217728" << "134217728";
        QTest::addRow("liveTv") << TrackedPlayerProfile::liveTv << "33554432" << copyBack << "2.000000" << "33554432"
                                << "0";
        // Only in this row does the buffer differ from maxBytes, 32 MiB against 16 MiB, which lets
        // the test tell the state after create() from the one after configure().
        QTest::addRow("quadView") << TrackedPlayerProfile::quadView << "33554432" << "no" << "1.000000" << "16777216"
                                  << "0";
    }

    void profileSettings()
    {
        QFETCH(TrackedPlayerProfile, profile);
        QFETCH(QString, buffer);
        QFETCH(QString, hwdec);
        QFETCH(QString, readahead);
        QFETCH(QString, maxBytes);
        QFETCH(QString, maxBackBytes);
        auto player = m_players->create(profile);
        QVERIFY(m_players->isTracked(player));
        QCOMPARE(player->propertyText("vo"), QStringLiteral("null"));
        QCOMPARE(player->propertyText("demuxer-lavf-o"),
                 QStringLiteral("protocol_whitelist=udp,rtp,tcp,tls,data,file,http,https,crypto"));
        if (profile == TrackedPlayerProfile::quadView) {
            // A tile's player keeps the creation buffer until it configures (its read-ahead and hwdec are the
            // engine's defaults already, so the limits tell).
            QTest::qWait(100);
            QCOMPARE(player->propertyText("demuxer-max-bytes"), buffer);
            QCOMPARE(player->propertyText("demuxer-max-back-bytes"), buffer);
            // Only the quadView row calls configure() itself; for the other two, create() alone
            // must lead to the profile's settings.
            QVERIFY(runTask(TrackedPlayers::configure(player, profile)).ok());
        }
        // The engine applies them in the order sent; the last one tells that it is through.
        QVERIFY(waitUntil([&] {
            return player->propertyText("demuxer-readahead-secs") == readahead
                && player->propertyText("demuxer-max-back-bytes") == maxBackBytes;
        }));
        // These are read once, without waiting, and so rely on the wait above having seen the last
        // setting arrive.
        QCOMPARE(player->propertyText("hwdec"), hwdec);
        QCOMPARE(player->propertyText("demuxer-max-bytes"), maxBytes);
        QCOMPARE(player->propertyText("demuxer-max-back-bytes"), maxBackBytes);
    }

    void configureSwallowsFailures()
    {
        auto player = m_players->create(TrackedPlayerProfile::quadView);
        // With the release finished there is no running engine left to take the settings, yet
        // configure() must still end ok.
        QVERIFY(runTask(player->release()).ok());
        auto configured = runTask(TrackedPlayers::configure(player, TrackedPlayerProfile::liveTv));
        QVERIFY2(configured.ok(), qPrintable(configured.message()));
    }

    // Settings from create() arrive some time after it returns, so this disposal can begin while
    // they are still on their way.
    void disposeRightAfterCreate()
    {
        auto player = m_players->create(TrackedPlayerProfile::standard);
        auto disposed = runTask(m_players->dispose(player));
        QVERIFY2(disposed.ok(), qPrintable(disposed.message()));
        QVERIFY(player->isReleased());
        QVERIFY(!m_players->isTracked(player));
        QCOMPARE(m_players->pendingDisposalCount(), 0);
    }

    void disposeTwiceReleasesOnce()
    {
        auto player = m_players->create(TrackedPlayerProfile::liveTv);
        // The spy is attached before the first dispose(), as the signal may be sent during that
        // call.
        QSignalSpy releasing(player.get(), &MediaPlayer::releasing);
        auto first = m_players->dispose(player);
        QVERIFY(!first.isReady());
        auto second = m_players->dispose(player);
        // The first call already stopped tracking the player, so the second has nothing to do and
        // is ready while the release still runs. Whoever needs the player released must wait on
        // the first task.
        QVERIFY(second.isReady());
        QCOMPARE(m_players->pendingDisposalCount(), 1);
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(player->isReleased());
        QCOMPARE(releasing.count(), 1);
        QCOMPARE(m_players->pendingDisposalCount(), 0);
    }

    // A null or untracked player gives a finished task and is left alone; a foreign player's
    // release stays with its owner.
    void disposeIgnoresForeignPlayers()
    {
        auto foreign = std::make_shared<MediaPlayer>();
        auto none = m_players->dispose(nullptr);
        QVERIFY(none.isReady());
        auto disposed = m_players->dispose(foreign);
        QVERIFY(disposed.isReady());
        QVERIFY(!foreign->isReleasing());
    }

    void disposeAllWithNothingFinishesAtOnce()
    {
        auto all = m_players->disposeAll();
        QVERIFY(all.isReady());
    }

    void disposeAllWaitsForPendingDispose()
    {
        auto disposing = m_players->create(TrackedPlayerProfile::standard);
        auto playing = m_players->create(TrackedPlayerProfile::liveTv);
        auto tile = m_players->create(TrackedPlayerProfile::quadView);
        QVERIFY(runTask(playing->open(QStringLiteral(VELMORA_TEST_MEDIA_DIR "/clip.mp4"))).ok());
        // Waits for real playback, so that disposeAll() meets one player mid-play, one idle and
        // one already being disposed.
        QVERIFY(waitUntil([&] { return playing->state().playing; }, 10s));

        auto pending = m_players->dispose(disposing);
        QVERIFY(!pending.isReady());
        // Three were created and one handed to dispose(), which leaves 2 tracked. disposeAll()
        // must therefore wait for the pending one as well as for those it still tracks.
        QCOMPARE(m_players->trackedCount(), 2);
        auto all = runTask(m_players->disposeAll());
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QVERIFY(disposing->isReleased());
        QVERIFY(playing->isReleased());
        QVERIFY(tile->isReleased());
        QCOMPARE(m_players->trackedCount(), 0);
        // The earlier task stays valid and ends ok, even though disposeAll() has already waited
        // for the same release.
        QVERIFY(runTask(std::move(pending)).ok());
        QCOMPARE(m_players->pendingDisposalCount(), 0);
    }

private:
    // Held by pointer so that init() can renew it and a test can destroy it partway through.
    std::unique_ptr<TrackedPlayers> m_players;
};

VELMORA_TEST_GUILESS_MAIN(TestTrackedPlayers)
#include "tst_tracked_players.moc"
