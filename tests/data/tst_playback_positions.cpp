#include "test_main.h"
#include "data/favorites/recents_notifier.h"
#include "data/playback/playback_notifier.h"
#include "data/profiles/profile_playbacks.h"
#include "json_key_orders.h"
#include "store_fixture.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

PlaybackPosition at(qint64 p, qint64 t, std::optional<QString> pid = std::nullopt)
{
    return PlaybackPosition{p, 100, t, QStringLiteral("Title"), std::move(pid)};
}

QJsonObject storedObject(const StoreFixture &f, const QString &key)
{
    return QJsonDocument::fromJson(f.stored(key).toUtf8()).object();
}

// A playback's end as a switch of profile asks for it: its last save takes a moment, and is made for the
// profile that watched.
QCoro::Task<> lastSave(ProviderContainer *container, QString *inUseThen, int *ends)
{
    ++*ends;
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    *inUseThen = container->read(currentProfileIdProvider);
    co_await container->notifier(playbackProvider)->save("s:vod:1", at(40, 1), "default");
}

}  // namespace

class TestPlaybackPositions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fraction_data()
    {
        QTest::addColumn<qint64>("p");
        QTest::addColumn<qint64>("d");
        QTest::addColumn<double>("fraction");
        QTest::newRow("no duration") << qint64(50) << qint64(0) << 0.0;
        QTest::newRow("past the end") << qint64(150) << qint64(100) << 1.0;
        QTest::newRow("half") << qint64(30) << qint64(60) << 0.5;
    }
    void fraction()
    {
        QFETCH(qint64, p);
        QFETCH(qint64, d);
        QFETCH(double, fraction);
        QCOMPARE(PlaybackPosition({p, d, 0, {}, {}}).fraction(), fraction);
    }

    void episodeWithoutIdIsDroppedAndRewritten()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        f.prefs->setString("playback_positions.default",
                           R"({"src:episode:0":{"p":5},"src:episode:10":{"p":7},"src:vod:1":{"p":9}})");
        const PlaybackPositions positions = runTask(f.container->readAsync(playbackProvider)).value();
        QCOMPARE(positions.keys(), (QStringList{"src:episode:10", "src:vod:1"}));
        QCOMPARE(storedObject(f, "playback_positions.default").keys(), (QStringList{"src:episode:10", "src:vod:1"}));
    }

    void legacyEntryMovesForTheBuiltInProfileOnly()
    {
        {
            StoreFixture f;
            f.sync->signedIn = false;
            f.prefs->setString("playback_positions", R"({"a:vod:1":{"p":5}})");
            QCOMPARE(runTask(f.container->readAsync(playbackProvider)).value().keys(), QStringList{"a:vod:1"});
            QVERIFY(!f.prefs->contains("playback_positions"));
        }
        {
            StoreFixture f(QStringLiteral("p_1"));
            f.prefs->setString("playback_positions", R"({"a:vod:1":{"p":5}})");
            QCOMPARE(runTask(f.container->readAsync(playbackProvider)).value().size(), 0);
            QVERIFY(f.prefs->contains("playback_positions"));
        }
    }

    void newerCloudEntryWins()
    {
        StoreFixture f;
        f.prefs->setString("playback_positions.default",
                           QString::fromUtf8(QJsonDocument(QJsonObject{
                               {"tie", at(10, 1000, "s1").toJson()},
                               {"older", at(10, 1000, "s1").toJson()},
                               {"newer", at(10, 5000).toJson()}}).toJson()));
        f.sync->positions = {{"tie", at(20, 1000)}, {"older", at(30, 2000)}, {"newer", at(40, 4000)},
                             {"cloudOnly", at(50, 1)}};
        const PlaybackPositions merged = runTask(f.container->readAsync(playbackProvider)).value();
        QCOMPARE(merged.value("tie"), at(10, 1000, "s1"));
        QCOMPARE(merged.value("older"), at(30, 2000));  // the cloud copy carries no series key
        QCOMPARE(merged.value("newer"), at(10, 5000));
        QCOMPARE(merged.value("cloudOnly"), at(50, 1));
        QCOMPARE(storedObject(f, "playback_positions.default").size(), 4);
    }

    void saveAndClear()
    {
        StoreFixture f;
        auto playback = f.container->notifier(playbackProvider);
        QVERIFY(runTask(f.container->readAsync(playbackProvider)).ok());
        f.prefs->remove("playback_positions.default");
        QVERIFY(runTask(playback->clear("absent")).ok());
        QVERIFY(!f.prefs->contains("playback_positions.default"));
        QVERIFY(runTask(playback->save("a:vod:1", at(5, 1))).ok());
        QCOMPARE(f.container->read(playbackProvider).value().value().value("a:vod:1"), at(5, 1));
        QVERIFY(runTask(playback->clear("a:vod:1")).ok());
        QCOMPARE(f.container->read(playbackProvider).value().value().size(), 0);
        QCOMPARE(f.sync->calls, (QStringList{"pull:playback", "playback:a:vod:1", "playbackDelete:a:vod:1"}));
    }

    void lateSaveQueuedBeforeClearDoesNotResurrect()
    {
        StoreFixture f;
        f.sync->pushFails = true;
        auto playback = f.container->notifier(playbackProvider);
        QVERIFY(runTask(playback->save("a:vod:1", at(5, 1))).ok());
        auto save = playback->save("a:vod:1", at(15, 2));
        auto clear = playback->clear("a:vod:1");
        QVERIFY(runTask(std::move(save)).ok());
        QVERIFY(runTask(std::move(clear)).ok());
        QCOMPARE(f.container->read(playbackProvider).value().value().size(), 0);
        QCOMPARE(f.stored("playback_positions.default"), QStringLiteral("{}"));
    }

    void persistsAcrossRestart()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        QVERIFY(runTask(f.container->notifier(playbackProvider)->save("a:episode:3", at(5, 1, "a:series:9"))).ok());
        f.restart();
        QCOMPARE(runTask(f.container->readAsync(playbackProvider)).value().value("a:episode:3"), at(5, 1, "a:series:9"));
    }

    void storedInFieldOrderAndReadInAnyOrder()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        auto playback = f.container->notifier(playbackProvider);
        QVERIFY(runTask(playback->save("a:episode:3", at(5, 1, "a:series:9"))).ok());
        QVERIFY(runTask(playback->save("a:vod:1", at(7, 2))).ok());
        QCOMPARE(jsonKeyOrders(f.stored("playback_positions.default").toUtf8()),
                 (QList<QStringList>{{"a:episode:3", "a:vod:1"}, {"p", "d", "t", "n", "pid"}, {"p", "d", "t", "n"}}));

        // As older builds wrote it, keys sorted.
        const QJsonObject old = storedObject(f, "playback_positions.default");
        f.prefs->setString("playback_positions.default", QJsonDocument(old).toJson(QJsonDocument::Compact));
        QCOMPARE(jsonKeyOrders(f.stored("playback_positions.default").toUtf8())[1].first(), QStringLiteral("d"));
        f.restart();
        const PlaybackPositions loaded = runTask(f.container->readAsync(playbackProvider)).value();
        QCOMPARE(loaded.value("a:episode:3"), at(5, 1, "a:series:9"));
        QCOMPARE(loaded.value("a:vod:1"), at(7, 2));
    }

    void otherProfileNeverTalksToTheCloud()
    {
        StoreFixture f(QStringLiteral("p_1"));
        f.sync->positions = {{"cloud", at(1, 1)}};
        auto playback = f.container->notifier(playbackProvider);
        QVERIFY(runTask(playback->save("a:vod:1", at(5, 1))).ok());
        QVERIFY(runTask(playback->clear("a:vod:1")).ok());
        QVERIFY(f.prefs->contains("playback_positions.p_1"));
        QCOMPARE(f.sync->calls, QStringList{});
    }

    // A switch of profile first ends what plays, while the profile that watched is still in use, and waits
    // for its last save; two switches take turns. What is written for a profile once another one is in use
    // lands nowhere.
    void aSwitchEndsThePlaybackUnderTheProfileThatWatched()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        QString inUseThen;
        int ends = 0;
        ProfilePlaybacks::Enrolment playing = f.container->read(profilePlaybacksProvider)->enrol([&] {
            return lastSave(f.container.get(), &inUseThen, &ends);
        });
        QVERIFY(f.switchProfile("default"));
        QCOMPARE(ends, 0);
        auto first = f.container->notifier(currentProfileIdProvider)->set("p_kid");
        auto second = f.container->notifier(currentProfileIdProvider)->set("p_3");
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(second)).ok());
        QCOMPARE(ends, 1);
        QCOMPARE(inUseThen, QStringLiteral("default"));
        QCOMPARE(f.container->read(currentProfileIdProvider), QStringLiteral("p_3"));
        QCOMPARE(storedObject(f, "playback_positions.default").value("s:vod:1").toObject().value("p").toInt(), 40);

        auto positions = f.container->notifier(playbackProvider);
        QVERIFY(runTask(positions->save("s:vod:2", at(50, 2), "default")).ok());
        QVERIFY(runTask(positions->clear("s:vod:1", "default")).ok());
        QVERIFY(runTask(f.container->notifier(recentsProvider)->push("s:vod:2", "default")).ok());
        QVERIFY(!f.prefs->contains("playback_positions.p_3"));
        QVERIFY(!f.prefs->contains("recents.p_3"));
        QVERIFY(storedObject(f, "playback_positions.default").contains("s:vod:1"));
        QVERIFY(runTask(positions->save("s:vod:2", at(50, 2), "p_3")).ok());
        QVERIFY(storedObject(f, "playback_positions.p_3").contains("s:vod:2"));
    }

    void malformedStoredPositionsFail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not an object") << "[1]";
        QTest::newRow("no numeric p") << R"({"a":{"p":"5"}})";
    }
    void malformedStoredPositionsFail()
    {
        QFETCH(QString, text);
        StoreFixture f;
        f.prefs->setString("playback_positions.default", text);
        QVERIFY(runTask(f.container->readAsync(playbackProvider)).failed());
        QCOMPARE(f.stored("playback_positions.default"), text);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPlaybackPositions)
#include "tst_playback_positions.moc"
