// The engine side every playing surface shares, on real clips over loopback and the real broker on a fake
// account server: the lease of the surface's kind, one engine for every channel (a failed stream and a
// stream that never starts leave it usable), the last channel winning over a late lease, and the release.

#include "test_main.h"
#include "../broker/broker_fixture.h"
#include "data/player/engine_binding.h"
#include "data/player/item_kind.h"
#include "data/player/playback_session.h"
#include "data/recordings/recordings_notifier.h"
#include "data/player/tracked_players.h"
#include "fake_server.h"
#include "player_fixture.h"
#include "platform/media/media_player.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

struct SessionRig
{
    Household home;
    FakeServer media;
    std::unique_ptr<Device> device;

    SessionRig()
    {
        media.serveFile(QStringLiteral("/live/ua/pw-ua/1.ts"), kClipTs, "video/mp2t");
        media.serveFile(QStringLiteral("/live/ua/pw-ua/2.ts"), kClipTs, "video/mp2t");
        media.on("GET", QStringLiteral("/live/ua/pw-ua/3.ts"), FakeReply::text("this is no video at all"));
        media.on("GET", QStringLiteral("/live/ua/pw-ua/5.ts"), FakeReply::hang());
        device = home.device({xtreamAccount(QStringLiteral("A"), media.url(), QStringLiteral("ua"))});
    }

    [[nodiscard]] ProviderContainer &container() const { return *device->container; }
    [[nodiscard]] Channel live(qint64 streamId) const
    {
        return liveChannel(QStringLiteral("A"), streamId, media.url(QStringLiteral("/live/ua/pw-ua/%1.ts").arg(streamId)));
    }
    [[nodiscard]] QStringList leaseKinds() const
    {
        QStringList kinds;
        for (const QJsonObject &lease : home.leases())
            kinds << lease.value("streamKind").toString();
        return kinds;
    }
    [[nodiscard]] bool tracked(const std::shared_ptr<MediaPlayer> &player) const
    {
        return container().read(trackedPlayersProvider)->isTracked(player);
    }
};

bool playingFrom(const MediaPlayer &player)
{
    return player.state().playing && player.state().position > 0ms;
}

}  // namespace

class TestPlaybackSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}}); }
    // Releases sent at the end of a test reach the account server before the process ends.
    void cleanupTestCase() { QTest::qWait(200); }

    void surfaceTakesItsOwnLeaseKind_data()
    {
        QTest::addColumn<int>("surface");
        QTest::addColumn<QString>("kind");
        QTest::newRow("full") << int(PlaybackSurface::full) << "live";
        QTest::newRow("mini") << int(PlaybackSurface::mini) << "mini";
    }
    void surfaceTakesItsOwnLeaseKind()
    {
        QFETCH(int, surface);
        QFETCH(QString, kind);
        SessionRig rig;
        PlaybackSession session(rig.container(), PlaybackSurface(surface));
        session.play(rig.live(1));
        QSignalSpy opened(session.binding(), &EngineBinding::opened);
        const std::shared_ptr<MediaPlayer> player = session.player();
        QVERIFY(player && rig.tracked(player));
        QVERIFY(waitUntil([&] { return playingFrom(*player); }, 8s));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(rig.leaseKinds(), QStringList{kind});
        QVERIFY(session.lease() && session.lease()->url.contains(QStringLiteral("/1.ts")));

        // Another channel: the same engine, the old lease gone, one lease for the new stream.
        session.play(rig.live(2));
        QVERIFY(waitUntil([&] { return session.lease() && session.lease()->url.contains(QStringLiteral("/2.ts")); }));
        QCOMPARE(session.player(), player);
        QVERIFY(waitUntil([&] { return rig.home.leases().size() == 1; }));
        QVERIFY(waitUntil([&] { return opened.size() == 2; }));

        session.release();
        QVERIFY(!session.player());
        QVERIFY(!rig.tracked(player));
        QVERIFY(waitUntil([&] { return rig.home.leases().isEmpty(); }));
    }

    void lastChannelWinsOverALateLease()
    {
        SessionRig rig;
        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 400ms);
        PlaybackSession session(rig.container(), PlaybackSurface::mini);
        session.play(rig.live(1));
        session.play(rig.live(2));  // before the first lease came
        QVERIFY(waitUntil([&] { return session.lease().has_value(); }));
        QVERIFY(session.lease()->url.contains(QStringLiteral("/2.ts")));
        QVERIFY(waitUntil([&] { return playingFrom(*session.player()); }, 8s));
        QTest::qWait(500);  // the first lease's answer has come and gone
        QCOMPARE(rig.home.leases().size(), 1);
        QCOMPARE(session.channel()->id, rig.live(2).id);
    }

    // A pick the engine refuses is not one: the stored languages still choose that kind, and a pick made
    // before it stays.
    void aRefusedPickIsNotNoted()
    {
        SessionRig rig;
        PlaybackSession session(rig.container(), PlaybackSurface::full);
        session.play(rig.live(1));
        QVERIFY(waitUntil([&] { return playingFrom(*session.player()); }, 8s));
        QVERIFY(runTask(session.pickAudioTrack(QStringLiteral("not-a-track"))).failed());
        QVERIFY(runTask(session.pickSubtitleFile(QStringLiteral(VELMORA_TEST_MEDIA_DIR "/no-such.srt"))).failed());
        QVERIFY(!session.pickedTracks().any());

        QVERIFY(runTask(session.pickAudioTrack(QStringLiteral("1"))).ok());
        QVERIFY(runTask(session.pickSubtitleTrack(QStringLiteral("not-a-track"))).failed());
        QCOMPARE(session.pickedTracks().audio, std::optional(QStringLiteral("1")));
        QVERIFY(!session.pickedTracks().subtitlePicked());
    }

    // The binding passes on what the engine says about the stream asked for last, nothing of the one left
    // behind while the next waits for its lease; it goes with the hand-off, before the engine moves on.
    void bindingHearsOnlyTheStreamPlayedNow()
    {
        SessionRig rig;
        PlaybackSession session(rig.container(), PlaybackSurface::full);
        const std::shared_ptr<MediaPlayer> engine = session.ensurePlayer(rig.live(1));
        const QPointer<EngineBinding> binding = session.binding();
        QVERIFY(binding);
        QCOMPARE(&binding->engine(), engine.get());
        QSignalSpy pictures(binding, &EngineBinding::pictureStarted);
        QSignalSpy positions(binding, &EngineBinding::positionChanged);
        session.play(rig.live(1));
        QVERIFY(waitUntil([&] { return !pictures.isEmpty() && playingFrom(*engine); }, 8s));

        rig.home.server.delay("POST", "/api/collections/connection_leases/*", 400ms, 1);
        session.play(rig.live(2));
        pictures.clear();
        positions.clear();
        Q_EMIT engine->playbackRestarted();
        Q_EMIT engine->positionChanged(3s);
        QTest::qWait(150);  // channel 1 plays on meanwhile
        QVERIFY(playingFrom(*engine));
        QCOMPARE(pictures.size(), 0);
        QCOMPARE(positions.size(), 0);
        QVERIFY(waitUntil([&] { return !pictures.isEmpty(); }, 8s));
        QVERIFY(engine->propertyText("path").endsWith(QStringLiteral("/2.ts")));

        std::optional<PlayingStream> handed = session.handOff();
        QVERIFY(handed);
        QVERIFY(!binding);
        QVERIFY(!session.binding());
        PlaybackSession mini(rig.container(), PlaybackSurface::mini);
        mini.adopt(std::move(*handed));
        QVERIFY(mini.binding());
        QCOMPARE(&mini.binding()->engine(), engine.get());
        QSignalSpy adopted(mini.binding(), &EngineBinding::positionChanged);
        QVERIFY(waitUntil([&] { return !adopted.isEmpty(); }));
        mini.release();
        QVERIFY(!mini.binding());
    }

    // A broken stream or one that never starts leaves the engine able to play the next channel, and a
    // failure of the stream replaced is never reported as the new one's.
    void engineOutlivesABadStream_data()
    {
        QTest::addColumn<qint64>("badStream");
        QTest::addColumn<bool>("fails");
        QTest::newRow("not a video") << qint64(3) << true;
        QTest::newRow("never starts") << qint64(5) << false;
    }
    void engineOutlivesABadStream()
    {
        QFETCH(qint64, badStream);
        QFETCH(bool, fails);
        SessionRig rig;
        PlaybackSession session(rig.container(), PlaybackSurface::full);
        session.play(rig.live(badStream));
        QSignalSpy failures(session.binding(), &EngineBinding::streamFailed);
        const std::shared_ptr<MediaPlayer> player = session.player();
        if (fails) {
            QVERIFY(waitUntil([&] { return failures.size() == 1; }, 8s));
            // Every surface shows this text: the viewer's words, not the engine's.
            QCOMPARE(failures.first().first().toString(), kNothingPlayableText);
            QVERIFY(!session.lease());  // a dead stream holds no slot
        } else {
            QVERIFY(waitUntil([&] { return session.lease().has_value(); }));
            QTest::qWait(300);
            QVERIFY(!player->state().playing);
        }
        session.play(rig.live(1));
        QVERIFY(waitUntil([&] { return playingFrom(*player); }, 8s));
        QCOMPARE(session.player(), player);
        QCOMPARE(failures.size(), fails ? 1 : 0);
        QVERIFY(session.lease() && session.lease()->url.contains(QStringLiteral("/1.ts")));
        QVERIFY(waitUntil([&] { return rig.home.leases().size() == 1; }));
    }

    // A saved programme is a file on disk: the broker is asked for nothing, and its end is no failure.
    void recordingPlaysFromItsFileWithoutALease_data()
    {
        QTest::addColumn<int>("surface");
        QTest::newRow("full") << int(PlaybackSurface::full);
        QTest::newRow("mini") << int(PlaybackSurface::mini);
    }
    void recordingPlaysFromItsFileWithoutALease()
    {
        QFETCH(int, surface);
        SessionRig rig;
        Recording saved;
        saved.id = QStringLiteral("1700000000000_1f");
        saved.channelId = QStringLiteral("A:1");
        saved.channelName = QStringLiteral("Channel 1");
        saved.title = QStringLiteral("Evening News");
        saved.sourceUrl = rig.media.url(QStringLiteral("/timeshift/ua/***/30/x/1.ts"));
        saved.filePath = kClipTs;
        saved.programmeStart = QDateTime::currentDateTime().addDays(-1);
        saved.programmeStop = saved.programmeStart.addSecs(1800);
        saved.createdAt = saved.programmeStop;
        saved.status = RecordingStatus::completed;
        rig.device->prefs->setString(QStringLiteral("recordings.v1"), QString::fromUtf8(QJsonDocument(QJsonArray{saved.toJson()}).toJson()));

        Channel channel;
        channel.id = recordingChannelId(saved.id);
        channel.providerId = QStringLiteral("A");
        channel.name = saved.title;
        channel.url = saved.filePath;
        PlaybackSession session(rig.container(), PlaybackSurface(surface));
        session.play(channel);
        QSignalSpy failures(session.binding(), &EngineBinding::streamFailed);
        QVERIFY(waitUntil([&] { return playingFrom(*session.player()); }, 8s));
        QCOMPARE(session.localPath(), std::optional<QString>(kClipTs));
        session.player()->seek(4800ms);
        QVERIFY(waitUntil([&] { return session.player()->state().completed; }, 8s));
        QTest::qWait(100);
        QCOMPARE(failures.size(), 0);
        QVERIFY(!session.lease());
        for (const CapturedRequest &request : rig.home.server.http().requests())
            QVERIFY2(!request.path.contains(QStringLiteral("connection_leases")), qPrintable(request.path));
    }
};

VELMORA_TEST_MAIN(TestPlaybackSession)
#include "tst_playback_session.moc"
