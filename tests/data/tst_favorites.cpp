#include "test_main.h"
#include "data/favorites/channel_outbox.h"
#include "data/favorites/cloud_merge.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "store_fixture.h"

#include "platform/background.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <QJsonDocument>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

QStringList ids(int count, const QString &prefix = QStringLiteral("c"))
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out;
}

QString jsonList(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// The stored outbox of a store, as "<op>:<channel id>".
QStringList outboxOf(const StoreFixture &f, const QString &store)
{
    QStringList entries;
    const QJsonObject stored = QJsonDocument::fromJson(f.stored(store + "_outbox.default").toUtf8()).object();
    for (const QJsonValue &entry : stored.value("entries").toArray())
        entries << entry["op"].toString() + ":" + entry["channelId"].toString();
    return entries;
}

}  // namespace

class TestFavorites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void legacyEntriesMove_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("favorites") << "favorites";
        QTest::newRow("recents") << "recents";
    }
    void legacyEntriesMove()
    {
        QFETCH(QString, prefix);
        const auto load = [&](StoreFixture &f) {
            return prefix == "favorites" ? runTask(f.container->readAsync(favoritesProvider)).value()
                                         : runTask(f.container->readAsync(recentsProvider)).value();
        };
        {
            StoreFixture f;
            f.sync->signedIn = false;
            f.prefs->setString(prefix, jsonList({"a", "b"}));
            QCOMPARE(load(f), (QStringList{"a", "b"}));
            QCOMPARE(f.stored(prefix + ".default"), jsonList({"a", "b"}));
            QVERIFY(!f.prefs->contains(prefix));
        }
        {
            StoreFixture f;
            f.sync->signedIn = false;
            f.prefs->setString(prefix, jsonList({"a"}));
            f.prefs->setString(prefix + ".default", jsonList({"z"}));
            QCOMPARE(load(f), QStringList{"z"});
            QCOMPARE(f.stored(prefix), jsonList({"a"}));
        }
        {
            StoreFixture f(QStringLiteral("p_1"));
            f.prefs->setString(prefix, jsonList({"a"}));
            QCOMPARE(load(f), QStringList{});
            QCOMPARE(f.stored(prefix), jsonList({"a"}));
            QVERIFY(!f.prefs->contains(prefix + ".p_1"));
        }
    }

    void toggleShowsAtOnceAndWaitsInTheOutboxUntilTheServerTakesIt()
    {
        StoreFixture f;
        f.sync->pushFails = true;  // never undoes the local change
        auto favorites = f.container->notifier(favoritesProvider);
        QVERIFY(runTask(favorites->toggle("a")).ok());
        QVERIFY(runTask(favorites->toggle("b")).ok());
        QCOMPARE(f.container->read(favoritesProvider).value().value(), (QStringList{"a", "b"}));
        QVERIFY(runTask(favorites->toggle("a")).ok());
        QCOMPARE(f.container->read(favoritesProvider).value().value(), QStringList{"b"});
        QCOMPARE(f.stored("favorites.default"), jsonList({"b"}));
        // The add of "a" failed and waits for its next try; the removal took its place.
        QCOMPARE(f.sync->calls.count("favoriteAdd:a"), 1);
        QCOMPARE(outboxOf(f, "favorites"), (QStringList{"add:b", "remove:a"}));

        f.sync->pushFails = false;
        QVERIFY(waitUntil([&] { return favorites->outbox().entries().isEmpty(); }));
        QCOMPARE(f.sync->calls.mid(f.sync->calls.size() - 2), (QStringList{"favoriteAdd:b", "favoriteRemove:a"}));
        QVERIFY(!f.prefs->contains("favorites_outbox.default"));

        f.sync->signedIn = false;
        f.restart();
        QCOMPARE(runTask(f.container->readAsync(favoritesProvider)).value(), QStringList{"b"});
    }

    void togglesStartedTogetherKeepEachOther()
    {
        StoreFixture f;
        auto favorites = f.container->notifier(favoritesProvider);
        auto first = favorites->toggle("a");
        auto second = favorites->toggle("b");
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(second)).ok());
        QCOMPARE(f.container->read(favoritesProvider).value().value(), (QStringList{"a", "b"}));
    }

    void favouritesMergeAfterTheLocalListShows()
    {
        StoreFixture f;
        f.prefs->setString("favorites.default", jsonList({"b", "a"}));
        f.sync->favorites = {"a", "d", "c"};
        QCOMPARE(runTask(f.container->readAsync(favoritesProvider)).value(), (QStringList{"b", "a"}));
        QVERIFY(waitUntil([&] { return f.stored("favorites.default") == jsonList({"b", "a", "c", "d"}); }));
        QCOMPARE(f.container->read(favoritesProvider).value().value(), (QStringList{"b", "a", "c", "d"}));
        QCOMPARE(f.stored("favorites_cloud.default"), QStringLiteral(R"({"channelIds":["a","c","d"],"owner":""})"));
    }

    void favouritesMerge_data()
    {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("cloud");
        QTest::addColumn<QStringList>("base");  // "?" alone: never known
        QTest::addColumn<QStringList>("pending");  // "+id" an add, "-id" a removal, oldest first
        QTest::addColumn<QStringList>("merged");
        const QStringList unknown{"?"};
        QTest::newRow("no base: local order, then the cloud's sorted")
            << QStringList{"b", "a"} << QStringList{"a", "d", "c"} << unknown << QStringList{}
            << QStringList{"b", "a", "c", "d"};
        QTest::newRow("duplicates here and there come once")
            << QStringList{"c", "a", "c", "b", "a"} << QStringList{"e", "c", "e", "a"} << unknown << QStringList{}
            << QStringList{"c", "a", "b", "e"};
        QTest::newRow("removed elsewhere goes here")
            << QStringList{"a", "b", "c"} << QStringList{"c", "a"} << QStringList{"a", "b", "c"} << QStringList{}
            << QStringList{"a", "c"};
        QTest::newRow("removed here stays gone")
            << QStringList{"a"} << QStringList{"a", "b"} << QStringList{"a", "b"} << QStringList{} << QStringList{"a"};
        QTest::newRow("added elsewhere comes")
            << QStringList{"a"} << QStringList{"z", "a", "m"} << QStringList{"a"} << QStringList{}
            << QStringList{"a", "m", "z"};
        QTest::newRow("the cloud never had it: stays")
            << QStringList{"x", "a"} << QStringList{"a"} << QStringList{"a"} << QStringList{} << QStringList{"x", "a"};
        QTest::newRow("a known empty cloud removes nothing new")
            << QStringList{"a", "b"} << QStringList{} << QStringList{} << QStringList{} << QStringList{"a", "b"};
        QTest::newRow("everything removed elsewhere")
            << QStringList{"a", "b"} << QStringList{} << QStringList{"b", "a"} << QStringList{} << QStringList{};
        QTest::newRow("a waiting add outlives a removal elsewhere")
            << QStringList{"a", "b"} << QStringList{"a"} << QStringList{"a", "b"} << QStringList{"+b"}
            << QStringList{"a", "b"};
        QTest::newRow("a waiting removal beats the cloud")
            << QStringList{"a"} << QStringList{"a", "b"} << QStringList{"a"} << QStringList{"-b"} << QStringList{"a"};
        QTest::newRow("the last waiting change wins")
            << QStringList{"b", "a"} << QStringList{"c"} << QStringList{"b", "c"} << QStringList{"-b", "+b", "+c", "-c"}
            << QStringList{"b", "a"};
    }
    void favouritesMerge()
    {
        QFETCH(QStringList, local);
        QFETCH(QStringList, cloud);
        QFETCH(QStringList, base);
        QFETCH(QStringList, pending);
        QFETCH(QStringList, merged);
        std::optional<QSet<QString>> known;
        if (base != QStringList{"?"})
            known = QSet<QString>(base.cbegin(), base.cend());
        QList<OutboxEntry> waiting;
        for (const QString &change : pending)
            waiting.append({change.startsWith('+') ? OutboxEntry::Op::Add : OutboxEntry::Op::Remove, change.mid(1), 0});
        QCOMPARE(mergeFavorites(local, QSet<QString>(cloud.cbegin(), cloud.cend()), known, waiting), merged);
    }

    void recentsMerge_data()
    {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("cloud");  // "id@ms", newest first
        QTest::addColumn<QStringList>("pending");  // "id@ms"
        QTest::addColumn<QStringList>("merged");
        QTest::newRow("the cloud's order, then the local ones")
            << QStringList{"a", "b", "d"} << QStringList{"c@3000", "a@2000"} << QStringList{}
            << QStringList{"c", "a", "b", "d"};
        QTest::newRow("a channel of the cloud's twice: the newer play")
            << QStringList{} << QStringList{"a@3000", "b@2000", "a@1000"} << QStringList{} << QStringList{"a", "b"};
        QTest::newRow("a waiting play takes its place by time")
            << QStringList{"x", "c", "a"} << QStringList{"c@3000", "a@2000"} << QStringList{"x@2500"}
            << QStringList{"c", "x", "a"};
        QTest::newRow("a waiting play later than the cloud's moves it up")
            << QStringList{"a", "x", "c"} << QStringList{"c@3000", "a@2000"} << QStringList{"x@2500", "a@5000"}
            << QStringList{"a", "c", "x"};
        QTest::newRow("a waiting play older than the cloud's changes nothing")
            << QStringList{"b", "a"} << QStringList{"a@3000", "b@2000"} << QStringList{"b@1000"}
            << QStringList{"a", "b"};
    }
    void recentsMerge()
    {
        QFETCH(QStringList, local);
        QFETCH(QStringList, cloud);
        QFETCH(QStringList, pending);
        QFETCH(QStringList, merged);
        QList<RecentPlay> plays;
        for (const QString &play : cloud)
            plays.append({play.section('@', 0, 0), play.section('@', 1).toLongLong()});
        QList<OutboxEntry> waiting;
        for (const QString &play : pending)
            waiting.append({OutboxEntry::Op::Played, play.section('@', 0, 0), play.section('@', 1).toLongLong()});
        QCOMPARE(mergeRecents(local, plays, waiting, RecentsNotifier::kLimit), merged);
    }

    void recentsMergeCloudFirstAndCut()
    {
        StoreFixture f;
        f.prefs->setString("recents.default", jsonList(ids(25, "l")));
        f.sync->recents = ids(15);
        QCOMPARE(runTask(f.container->readAsync(recentsProvider)).value(), ids(25, "l"));
        QVERIFY(waitUntil([&] { return f.stored("recents.default") == jsonList(ids(15) + ids(15, "l")); }));
        QCOMPARE(f.container->read(recentsProvider).value().value(), ids(15) + ids(15, "l"));
    }

    void largeMergeRunsOnAWorker()
    {
        StoreFixture f;
        const QStringList local = ids(kMergeInBackgroundFrom, "l");
        f.prefs->setString("favorites.default", jsonList(local));
        const QStringList cloud = ids(10, "c");
        f.sync->favorites = QSet<QString>(cloud.cbegin(), cloud.cend());
        static std::atomic<bool> onWorker = false;
        setBackgroundProbe([](const char *job) {
            if (QByteArray(job) == "favorites merge")
                onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        QCOMPARE(runTask(f.container->readAsync(favoritesProvider)).value().size(), local.size());
        QVERIFY(waitUntil([&] { return f.container->read(favoritesProvider).value().value().size() == local.size() + 10; }));
        setBackgroundProbe(nullptr);
        QVERIFY(onWorker);
        QCOMPARE(f.container->read(favoritesProvider).value().value().mid(0, local.size()), local);
    }

    void failingPullKeepsLocal()
    {
        StoreFixture f;
        f.prefs->setString("favorites.default", jsonList({"a"}));
        f.prefs->setString("recents.default", jsonList({"r"}));
        f.sync->pullFails = true;
        QCOMPARE(runTask(f.container->readAsync(favoritesProvider)).value(), QStringList{"a"});
        QCOMPARE(runTask(f.container->readAsync(recentsProvider)).value(), QStringList{"r"});
    }

    void pushMovesToFrontAndCuts()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        f.prefs->setString("recents.default", jsonList(ids(40)));
        auto recents = f.container->notifier(recentsProvider);
        // An older version's longer list stands until the next change.
        QCOMPARE(runTask(f.container->readAsync(recentsProvider)).value().size(), 40);
        QVERIFY(runTask(recents->push("c0")).ok());
        QCOMPARE(f.container->read(recentsProvider).value().value(), ids(30));
        QVERIFY(runTask(recents->push("new")).ok());
        const QStringList list = f.container->read(recentsProvider).value().value();
        QCOMPARE(list.size(), 30);
        QCOMPARE(list.first(), QStringLiteral("new"));
        QCOMPARE(list.last(), QStringLiteral("c28"));
        QVERIFY(runTask(recents->push("c5")).ok());
        QCOMPARE(f.container->read(recentsProvider).value().value().mid(0, 2), (QStringList{"c5", "new"}));
        QCOMPARE(f.stored("recents.default"), jsonList(f.container->read(recentsProvider).value().value()));
        // Signed out without an account, the plays stay here.
        QCOMPARE(f.sync->calls, QStringList{});
        QVERIFY(!f.prefs->contains("recents_outbox.default"));
    }

    void pushOfTheFrontIdStillWritesAndPushes()
    {
        StoreFixture f;
        f.prefs->setString("recents.default", jsonList({"a", "b"}));
        auto recents = f.container->notifier(recentsProvider);
        QCOMPARE(runTask(f.container->readAsync(recentsProvider)).value(), (QStringList{"a", "b"}));
        f.prefs->remove("recents.default");
        QVERIFY(runTask(recents->push("a")).ok());
        QCOMPARE(f.container->read(recentsProvider).value().value(), (QStringList{"a", "b"}));
        QCOMPARE(f.stored("recents.default"), jsonList({"a", "b"}));
        QCOMPARE(f.sync->calls.last(), QStringLiteral("recent:a"));
    }

    void otherProfileNeverTalksToTheCloud()
    {
        StoreFixture f(QStringLiteral("p_1"));
        f.sync->favorites = {"cloud"};
        f.sync->recents = {"cloud"};
        QVERIFY(runTask(f.container->notifier(favoritesProvider)->toggle("a")).ok());
        QVERIFY(runTask(f.container->notifier(recentsProvider)->push("a")).ok());
        QCOMPARE(f.container->read(favoritesProvider).value().value(), QStringList{"a"});
        QCOMPARE(f.stored("favorites.p_1"), jsonList({"a"}));
        QCOMPARE(f.stored("recents.p_1"), jsonList({"a"}));
        QCOMPARE(f.sync->calls, QStringList{});
    }

    void profileSwitchAndNewAccountRebuild()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        f.prefs->setString("favorites.default", jsonList({"d"}));
        f.prefs->setString("favorites.p_1", jsonList({"p"}));
        auto sub = f.container->listen(favoritesProvider, [](const auto *, const auto &) {});
        QCOMPARE(runTask(f.container->readAsync(favoritesProvider)).value(), QStringList{"d"});
        QVERIFY(f.switchProfile("p_1"));
        QVERIFY(waitUntil([&] { return f.container->read(favoritesProvider).valueOrNull()
                                       && f.container->read(favoritesProvider).value().value() == QStringList{"p"}; }));
        QVERIFY(f.switchProfile("default"));
        QVERIFY(waitUntil([&] { return f.container->read(favoritesProvider).valueOrNull()
                                       && f.container->read(favoritesProvider).value().value() == QStringList{"d"}; }));

        // Signing in rebuilds the account client, and the store pulls again.
        f.sync->signedIn = true;
        f.sync->favorites = {"cloud"};
        f.container->invalidate(syncRepoProvider);
        QVERIFY(waitUntil([&] { return f.container->read(favoritesProvider).valueOrNull()
                                       && f.container->read(favoritesProvider).value().value() == QStringList{"d", "cloud"}; }));

        // Another profile's changes never wait for the account either.
        QVERIFY(f.switchProfile("p_1"));
        QVERIFY(runTask(f.container->readAsync(favoritesProvider)).ok());
        QVERIFY(runTask(f.container->notifier(favoritesProvider)->toggle("p2")).ok());
        QVERIFY(!f.prefs->contains("favorites_outbox.p_1"));
    }

    void malformedStoredListFails()
    {
        StoreFixture f;
        f.sync->signedIn = false;
        f.prefs->setString("favorites.default", "{\"a\":1}");
        QVERIFY(runTask(f.container->readAsync(favoritesProvider)).failed());
        QCOMPARE(f.stored("favorites.default"), QStringLiteral("{\"a\":1}"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFavorites)
#include "tst_favorites.moc"
