#include "test_main.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "store_fixture.h"

#include <QJsonArray>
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

    void toggleWritesPublishesThenPushes()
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
        QCOMPARE(f.sync->calls,
                 (QStringList{"pull:favorites", "favoriteAdd:a", "favoriteAdd:b", "favoriteRemove:a"}));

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

    void favouritesMergeAsUnion()
    {
        StoreFixture f;
        f.prefs->setString("favorites.default", jsonList({"b", "a"}));
        f.sync->favorites = {"a", "d", "c"};
        QCOMPARE(runTask(f.container->readAsync(favoritesProvider)).value(), (QStringList{"b", "a", "c", "d"}));
        QCOMPARE(f.stored("favorites.default"), jsonList({"b", "a", "c", "d"}));
    }

    void recentsMergeCloudFirst()
    {
        StoreFixture f;
        f.prefs->setString("recents.default", jsonList({"a", "b", "d"}));
        f.sync->recents = {"c", "a"};
        QCOMPARE(runTask(f.container->readAsync(recentsProvider)).value(), (QStringList{"c", "a", "b", "d"}));
        QCOMPARE(f.stored("recents.default"), jsonList({"c", "a", "b", "d"}));
        QCOMPARE(RecentsNotifier::mergeCloud(ids(25, "l"), ids(15)).size(), 30);
        QCOMPARE(RecentsNotifier::mergeCloud(ids(25, "l"), ids(15)).first(), QStringLiteral("c0"));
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
        QCOMPARE(f.sync->calls, (QStringList{"recent:c0", "recent:new", "recent:c5"}));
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
