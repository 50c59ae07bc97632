#include "test_main.h"
#include "data/sources/providers_cloud.h"
#include "data/sources/providers_notifier.h"
#include "data/sources/source_folds.h"
#include "platform/net/redact.h"
#include "container_fixture.h"
#include "json_key_orders.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <optional>

using namespace velmora;
using namespace velmora::test;

namespace {

class FakeSyncRepo : public SyncRepo
{
public:
    bool signedIn = true;
    bool pullFails = false;
    QList<IptvProvider> cloud;
    QStringList deleted;
    QStringList upserted;

    FakeSyncRepo() { setArea<ProvidersCloud>(std::make_shared<Cloud>(*this)); }
    bool isSignedIn() const override { return signedIn; }

private:
    struct Cloud : ProvidersCloud
    {
        explicit Cloud(FakeSyncRepo &fake) : ProvidersCloud(fake), m_fake(fake) {}
        QCoro::Task<QList<IptvProvider>> pull() override
        {
            if (m_fake.pullFails)
                throw Exception(QStringLiteral("cloud down"));
            // A copy: QCoro moves from a member named in co_return.
            QList<IptvProvider> copy = m_fake.cloud;
            co_return copy;
        }
        // The account's copy takes what is sent, as the server would.
        QCoro::Task<> upsert(IptvProvider p) override
        {
            m_fake.upserted << p.id;
            m_fake.cloud.removeIf([&](const IptvProvider &c) { return c.id == p.id; });
            m_fake.cloud.append(p);
            co_return;
        }
        QCoro::Task<> remove(QString id) override
        {
            m_fake.deleted << id;
            throw Exception(QStringLiteral("delete failed"));  // failures are swallowed
            co_return;
        }
        QCoro::Task<> confirmUpsert(IptvProvider p) override { return upsert(std::move(p)); }
        QCoro::Task<> confirmRemove(QString id) override
        {
            m_fake.deleted << id;
            m_fake.cloud.removeIf([&](const IptvProvider &c) { return c.id == id; });
            co_return;
        }
        FakeSyncRepo &m_fake;
    };
};

IptvProvider xtream(const QString &id, const QString &server, const QString &user, bool shared = false)
{
    return sources::xtream(id, server, user).password(QStringLiteral("secret-") + id).shared(shared);
}

struct SourcesFixture : ContainerFixture
{
    std::shared_ptr<FakeSyncRepo> sync = std::make_shared<FakeSyncRepo>();
    std::shared_ptr<MemoryCredentialStore> credentials = setup.credentials();

    SourcesFixture()
    {
        setup.withSync(sync);
        restart();
    }
    void storeLocal(const QList<IptvProvider> &list) { storeSources(*prefs, list); }
    TaskResult<SourceList> load() { return runTask(container->readAsync(providersProvider)); }
};

// Each own source's place in the account's copy; none when not known.
using Places = std::optional<QHash<QString, qsizetype>>;

QStringList ids(const SourceList &list)
{
    QStringList out;
    for (const auto &p : list)
        out << p->id;
    return out;
}

}  // namespace

class TestProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cloudCopyWinsById()
    {
        SourcesFixture f;
        f.storeLocal({xtream("A", "http://a", "u")});
        IptvProvider a2 = xtream("A", "http://a2", "u");
        a2.name = "A from cloud";
        f.sync->cloud = {a2, xtream("B", "http://b", "u")};
        const SourceList list = f.load().value();
        QCOMPARE(ids(list), (QStringList{"A", "B"}));
        QCOMPARE(list[0]->name, QStringLiteral("A from cloud"));
    }

    // Three-way against the account's own sources at the last merge (known), with the changes waiting.
    void mergeIsThreeWay_data()
    {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("cloud");
        QTest::addColumn<std::optional<QSet<QString>>>("known");
        QTest::addColumn<QStringList>("waiting");
        QTest::addColumn<QStringList>("merged");
        const std::optional<QSet<QString>> never;
        QTest::newRow("never merged: nothing is removed") << QStringList{"A", "B"} << QStringList{"B", "C"} << never
                                                         << QStringList{} << QStringList{"A", "B", "C"};
        QTest::newRow("removed from the account elsewhere")
            << QStringList{"A", "B"} << QStringList{"B"} << std::optional(QSet<QString>{"A", "B"}) << QStringList{}
            << QStringList{"B"};
        QTest::newRow("changed here since, kept") << QStringList{"A", "B"} << QStringList{"B"}
                                                  << std::optional(QSet<QString>{"A", "B"}) << QStringList{"A"}
                                                  << QStringList{"A", "B"};
        QTest::newRow("added here, not yet sent") << QStringList{"A", "N"} << QStringList{"A"}
                                                  << std::optional(QSet<QString>{"A"}) << QStringList{"N"}
                                                  << QStringList{"A", "N"};
        QTest::newRow("added here while signed out") << QStringList{"A", "N"} << QStringList{"A"}
                                                     << std::optional(QSet<QString>{"A"}) << QStringList{}
                                                     << QStringList{"A", "N"};
        QTest::newRow("removed here since, stays removed")
            << QStringList{"B"} << QStringList{"A", "B"} << std::optional(QSet<QString>{"A", "B"}) << QStringList{}
            << QStringList{"B"};
        QTest::newRow("removal waiting") << QStringList{"B"} << QStringList{"A", "B"} << std::optional(QSet<QString>{"B"})
                                         << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("added elsewhere") << QStringList{"A"} << QStringList{"A", "C"} << std::optional(QSet<QString>{"A"})
                                         << QStringList{} << QStringList{"A", "C"};
        QTest::newRow("a shared source the account no longer offers stays")
            << QStringList{"shared_S", "A"} << QStringList{"A"} << std::optional(QSet<QString>{"A", "shared_S"})
            << QStringList{} << QStringList{"shared_S", "A"};
    }
    void mergeIsThreeWay()
    {
        QFETCH(QStringList, local);
        QFETCH(QStringList, cloud);
        QFETCH(std::optional<QSet<QString>>, known);
        QFETCH(QStringList, waiting);
        QFETCH(QStringList, merged);
        const auto source = [](const QString &id) { return xtream(id, "http://" + id, "u", id.startsWith("shared_")); };
        SourceList here;
        for (const QString &id : local)
            here.append(std::make_shared<const IptvProvider>(source(id)));
        QList<IptvProvider> account;
        for (const QString &id : cloud)
            account.append(source(id));
        QList<OutboxEntry> pending;
        for (const QString &id : waiting)
            pending.append({local.contains(id) ? OutboxEntry::Op::Add : OutboxEntry::Op::Remove, id, 1});
        QCOMPARE(ids(ProvidersNotifier::mergeCloud(here, account, known, pending)), merged);
    }

    // The account's sources as this device last knew them outlive a restart; a source removed elsewhere
    // goes with its keychain entries.
    void aSourceRemovedElsewhereGoesWithItsSecrets()
    {
        SourcesFixture f;
        f.sync->cloud = {xtream("A", "http://a", "u"), xtream("B", "http://b", "u")};
        QCOMPARE(ids(f.load().value()), (QStringList{"A", "B"}));
        QCOMPARE(f.credentials->entries().value("providers.A.password"), QStringLiteral("secret-A"));
        f.sync->cloud.removeFirst();
        f.restart();
        QCOMPARE(ids(f.load().value()), QStringList{"B"});
        QVERIFY(!f.credentials->entries().contains("providers.A.password"));
        QCOMPARE(ids(runTask(ProviderStore(f.prefs, f.credentials).load()).value()), QStringList{"B"});
    }

    void signedOutOrFailingCloudKeepsLocal()
    {
        SourcesFixture f;
        f.storeLocal({xtream("A", "http://a", "u")});
        f.sync->cloud = {xtream("B", "http://b", "u")};
        f.sync->signedIn = false;
        QCOMPARE(ids(f.load().value()), QStringList{"A"});
        f.sync->signedIn = true;
        f.sync->pullFails = true;
        f.restart();
        QCOMPARE(ids(f.load().value()), QStringList{"A"});
    }

    void duplicatesFold()
    {
        SourcesFixture f;
        f.storeLocal({xtream("A", " HTTP://Host.tv// ", " Bob "), xtream("B", "http://host.tv", "bob"),
                      sources::m3u("M1", "http://x/List.m3u"), sources::m3u("M2", "http://x/list.m3u"),
                      sources::m3u("M3", "http://x/List.m3u/")});
        f.sync->cloud = {};
        const SourceList list = f.load().value();
        QCOMPARE(ids(list), (QStringList{"A", "M1", "M2"}));  // M3U URLs keep their case
        QCOMPARE(f.sync->deleted, (QStringList{"B", "M3"}));
        QCOMPARE(ids(runTask(ProviderStore(f.prefs, f.credentials).load()).value()), ids(list));  // saved
    }

    // Which copy of one source stays decides alike on every device, whatever order each lists them in.
    void copiesFoldIntoTheOneEveryDeviceKeeps_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<Places>("places");
        QTest::addColumn<std::optional<QSet<QString>>>("known");
        QTest::addColumn<QStringList>("kept");
        const Places unknown;
        const std::optional<QSet<QString>> never;
        const Places accountOrder = QHash<QString, qsizetype>{{"A", 0}, {"B", 1}};
        QTest::newRow("nothing tells: the first listed") << QStringList{"B", "A", "C"} << unknown << never
                                                         << QStringList{"B", "C"};
        QTest::newRow("the account's first, listed first") << QStringList{"A", "B", "C"} << accountOrder << never
                                                           << QStringList{"A", "C"};
        QTest::newRow("the account's first, listed last, in the first's place")
            << QStringList{"B", "C", "A"} << accountOrder << never << QStringList{"A", "C"};
        QTest::newRow("one the account holds over one it does not")
            << QStringList{"N", "B"} << accountOrder << never << QStringList{"B"};
        QTest::newRow("order unknown: one the account held") << QStringList{"B", "A"} << unknown
                                                             << std::optional(QSet<QString>{"A"}) << QStringList{"A"};
        QTest::newRow("a shared copy over the account's first")
            << QStringList{"A", "shared_S"} << accountOrder << never << QStringList{"shared_S"};
    }
    void copiesFoldIntoTheOneEveryDeviceKeeps()
    {
        QFETCH(QStringList, listed);
        QFETCH(Places, places);
        QFETCH(std::optional<QSet<QString>>, known);
        QFETCH(QStringList, kept);
        SourceList list;
        for (const QString &id : listed)
            list.append(std::make_shared<const IptvProvider>(
                id == "C" ? xtream(id, "http://other", "u") : xtream(id, "http://host", "bob", id.startsWith("shared_"))));
        QCOMPARE(ids(ProvidersNotifier::deduplicate(list, {.accountPlaces = places, .known = known})), kept);
    }

    // A copy folded here that the account still holds was no removal by a user: it comes back, to fold
    // again, instead of leaving the account.
    void aCopyFoldedHereIsNoRemoval()
    {
        const SourceList here{std::make_shared<const IptvProvider>(xtream("A", "http://host", "bob"))};
        const QList<IptvProvider> account{xtream("A", "http://host", "bob"), xtream("B", "http://host", "bob")};
        const std::optional<QSet<QString>> known = QSet<QString>{"A", "B"};
        QCOMPARE(ids(ProvidersNotifier::mergeCloud(here, account, known, {})), QStringList{"A"});
        QCOMPARE(ids(ProvidersNotifier::mergeCloud(here, account, known, {}, nullptr, {"B"})), (QStringList{"A", "B"}));
    }

    // What pointed at a folded copy ends in the copy kept, through later folds, until the id is in use again.
    void foldsEndInTheCopyKept()
    {
        SourcesFixture f;
        QVERIFY(recordSourceFolds(*f.prefs, {{"B", "A"}}, {"A"}));
        QVERIFY(!recordSourceFolds(*f.prefs, {{"B", "A"}}, {"A"}));
        QVERIFY(recordSourceFolds(*f.prefs, {{"A", "C"}}, {"C"}));
        const SourceFolds folds = readSourceFolds(*f.prefs);
        QCOMPARE(folds.itemId("B:vod:7"), QStringLiteral("C:vod:7"));
        QCOMPARE(folds.foldedInto("C"), (QStringList{"A", "B"}));
        QCOMPARE(foldItemIds({"B:1", "A:1", "C:2", "D:1"}, folds), (QStringList{"C:1", "C:2", "D:1"}));
        QVERIFY(recordSourceFolds(*f.prefs, {}, {"B", "C"}));
        QCOMPARE(readSourceFolds(*f.prefs).itemId("B:1"), QStringLiteral("B:1"));
        QCOMPARE(readSourceFolds(*f.prefs).itemId("A:1"), QStringLiteral("C:1"));
    }

    void sharedSourceReplacesUnsharedHolderInPlace()
    {
        SourcesFixture f;
        f.storeLocal({sources::m3u("M", "http://m"), xtream("A", "http://host", "bob"), xtream("C", "http://c", "u")});
        f.sync->cloud = {xtream("S", "http://HOST/", "BOB", true)};
        QCOMPARE(ids(f.load().value()), (QStringList{"M", "S", "C"}));
        QCOMPARE(f.sync->deleted, QStringList{"A"});
    }

    void sharedSourcesIgnoreRemoveAndUpdate()
    {
        SourcesFixture f;
        f.sync->cloud = {xtream("S", "http://s", "u", true)};
        QCOMPARE(ids(f.load().value()), QStringList{"S"});
        auto notifier = f.container->notifier(providersProvider);
        QVERIFY(runTask(notifier->remove("S")).ok());
        IptvProvider edit = xtream("S", "http://other", "u", true);
        QVERIFY(runTask(notifier->updateProvider(edit)).ok());
        QCOMPARE(f.container->read(providersProvider).requireValue()[0]->server, QStringLiteral("http://s"));
        QVERIFY(f.sync->deleted.isEmpty());
        QVERIFY(f.sync->upserted.isEmpty());
    }

    void addRemoveUpdatePersistAndPush()
    {
        SourcesFixture f;
        auto notifier = f.container->notifier(providersProvider);
        // Two adds started together both survive.
        auto one = notifier->add(xtream("A", "http://a", "u"));
        auto two = notifier->add(xtream("B", "http://b", "u"));
        QVERIFY(runTask(std::move(one)).ok());
        QVERIFY(runTask(std::move(two)).ok());
        QVERIFY(waitUntil([&] { return f.sync->upserted == QStringList{"A", "B"}; }));
        QVERIFY(runTask(notifier->add(xtream("S", "http://s", "u", true))).ok());
        QCOMPARE(f.sync->upserted.size(), 2);  // shared sources are never pushed

        IptvProvider renamed = xtream("A", "http://a", "u");
        renamed.name = "Renamed";
        QVERIFY(runTask(notifier->updateProvider(renamed)).ok());
        QVERIFY(runTask(notifier->remove("B")).ok());
        QVERIFY(waitUntil([&] { return f.sync->deleted == QStringList{"B"}; }));

        f.restart();
        const SourceList list = f.load().value();
        QCOMPARE(ids(list), (QStringList{"A", "S"}));
        QCOMPARE(list[0]->name, QStringLiteral("Renamed"));
        QCOMPARE(list[0]->password, QStringLiteral("secret-A"));
    }

    void storedInFieldOrderAndReadInAnyOrder()
    {
        SourcesFixture f;
        f.sync->signedIn = false;
        const IptvProvider source = sources::xtream("X", "http://x", "u").name("Home").connectionLimit(4);
        QVERIFY(runTask(f.container->notifier(providersProvider)->add(source)).ok());
        const QStringList table{"id", "name", "kind", "server", "username", "password", "connectionLimit",
                                "m3uUrl", "shared", "token", "userId", "plexMachineId"};
        QCOMPARE(jsonKeyOrders(f.prefs->getString("providers")->toUtf8()), QList<QStringList>{table});

        // As older builds wrote it, keys sorted.
        QJsonObject old = source.toJson();
        old.insert("password", QJsonValue::Null);
        f.prefs->setString("providers", QJsonDocument(QJsonArray{old}).toJson(QJsonDocument::Compact));
        QCOMPARE(jsonKeyOrders(f.prefs->getString("providers")->toUtf8())[0].first(),
                 QStringLiteral("connectionLimit"));
        f.restart();
        const SourceList list = f.load().value();
        QCOMPARE(ids(list), QStringList{"X"});
        QCOMPARE(list[0]->toJson(), source.toJson());
    }

    void passwordsLiveInTheCredentialStore()
    {
        SourcesFixture f;
        f.sync->signedIn = false;
        f.storeLocal({xtream("A", "http://a", "u")});  // an older version kept the password here
        const SourceList list = f.load().value();
        QCOMPARE(list[0]->password, QStringLiteral("secret-A"));
        QCOMPARE(f.credentials->entries().value("providers.A.password"), QStringLiteral("secret-A"));
        const QString stored = *f.prefs->getString("providers");
        QVERIFY(!stored.contains("secret-A"));
        QVERIFY(QJsonDocument::fromJson(stored.toUtf8()).array()[0].toObject().value("password").isNull());

        QVERIFY(runTask(f.container->notifier(providersProvider)->remove("A")).ok());
        QVERIFY(!f.credentials->entries().contains("providers.A.password"));
    }

    void m3uAddressCredentialsLiveInTheCredentialStore_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("masked");
        QTest::addRow("query") << "http://p.example/get.php?username=u1&password=pw-9&type=m3u_plus"
                               << "http://p.example/get.php?username=***&password=***&type=m3u_plus";
        QTest::addRow("user info") << "http://u1:pw-9@p.example/list.m3u" << "http://***@p.example/list.m3u";
    }
    void m3uAddressCredentialsLiveInTheCredentialStore()
    {
        QFETCH(QString, address);
        QFETCH(QString, masked);
        SourcesFixture f;
        f.sync->signedIn = false;
        // An older version kept the whole address in the preferences; the first load moves it.
        f.storeLocal({sources::m3u("M", address), sources::m3u("P", "http://p.example/plain.m3u")});
        QCOMPARE(f.load().value()[0]->m3uUrl, address);
        QCOMPARE(f.credentials->entries().value("providers.M.m3uUrl"), address);
        QVERIFY(!f.credentials->entries().contains("providers.P.m3uUrl"));
        const QString stored = *f.prefs->getString("providers");
        QVERIFY2(!stored.contains("pw-9") && !stored.contains("u1"), qPrintable(stored));
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).array()[0].toObject().value("m3uUrl").toString(), masked);
        QVERIFY(stored.contains("http://p.example/plain.m3u"));

        // After a restart the address is whole again, and one saved through the notifier is stored the same way.
        f.restart();
        const SourceList list = f.load().value();
        QCOMPARE(list[0]->m3uUrl, address);
        QCOMPARE(list[1]->m3uUrl, QStringLiteral("http://p.example/plain.m3u"));
        auto notifier = f.container->notifier(providersProvider);
        QVERIFY(runTask(notifier->add(sources::m3u("N", address))).ok());
        QVERIFY(!f.prefs->getString("providers")->contains("pw-9"));
        QCOMPARE(f.credentials->entries().value("providers.N.m3uUrl"), address);

        // An address edited to carry no credentials leaves none behind; a removed source takes its own.
        IptvProvider plain = sources::m3u("M", "http://p.example/open.m3u");
        QVERIFY(runTask(notifier->updateProvider(plain)).ok());
        QVERIFY(!f.credentials->entries().contains("providers.M.m3uUrl"));
        QVERIFY(runTask(notifier->remove("N")).ok());
        QVERIFY(!f.credentials->entries().contains("providers.N.m3uUrl"));
    }

    // A copy from the account that lost a secret (written masked or without its password by an older
    // version) takes this device's where it was made from it, and is mended; the keychain keeps every entry.
    void aCloudCopyThatLostASecretKeepsTheLocalOne()
    {
        const QString whole = "http://p.example/get.php?username=u1&password=pw-9";
        const QString other = "http://q.example/get.php?username=u2&password=pw-7";
        SourcesFixture f;
        f.sync->signedIn = false;
        f.storeLocal({sources::m3u("M", whole), sources::m3u("N", other), xtream("X", "http://x", "u")});
        QVERIFY(f.load().ok());
        f.sync->signedIn = true;
        IptvProvider lostPassword = xtream("X", "http://x", "u");
        lostPassword.password.reset();
        f.sync->cloud = {sources::m3u("M", redact(whole)), sources::m3u("N", redact(whole)), lostPassword};
        for (int start = 0; start < 2; ++start) {
            f.restart();
            const SourceList list = f.load().value();
            QCOMPARE(list[0]->m3uUrl, whole);
            QCOMPARE(list[1]->m3uUrl, redact(whole));  // another address's mask: lost, never completed
            QCOMPARE(list[2]->password, QStringLiteral("secret-X"));
            QCOMPARE(f.credentials->entries().value("providers.M.m3uUrl"), whole);
            QCOMPARE(f.credentials->entries().value("providers.N.m3uUrl"), other);
            QCOMPARE(f.credentials->entries().value("providers.X.password"), QStringLiteral("secret-X"));
            QVERIFY(!f.prefs->getString("providers")->contains("pw-9"));
        }
        QVERIFY(waitUntil([&] { return f.sync->upserted.contains("M") && f.sync->upserted.contains("X"); }));
        QVERIFY(!f.sync->upserted.contains("N"));
    }

    void corruptListIsAnErrorAndOverwritesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addRow("malformed JSON") << "[{";
        QTest::addRow("wrong kind") << R"([{"id":"A","name":"A","kind":"satellite"}])";
    }

    void corruptListIsAnErrorAndOverwritesNothing()
    {
        QFETCH(QString, stored);
        SourcesFixture f;
        f.prefs->setString("providers", stored);
        auto r = f.load();
        QVERIFY(r.failed());
        QCOMPARE(*f.prefs->getString("providers"), stored);
        QVERIFY(f.container->read(providersProvider).hasError());
    }

    void unavailableKeychainFailsClearly()
    {
        SourcesFixture f;
        f.sync->signedIn = false;
        f.credentials->setUnavailable(true);
        auto r = runTask(f.container->readAsync(providersProvider));
        QVERIFY(r.ok());  // nothing stored: nothing to read
        auto add = runTask(f.container->notifier(providersProvider)->add(xtream("A", "http://a", "u")));
        QVERIFY(add.failed());
        QVERIFY2(add.message().contains("Credential store unavailable"), qPrintable(add.message()));
        QVERIFY(!f.prefs->contains("providers") || !f.prefs->getString("providers")->contains("\"A\""));
        // A change whose local write fails is neither published nor pushed.
        QVERIFY(f.container->read(providersProvider).value()->isEmpty());
        QVERIFY(f.sync->upserted.isEmpty());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"
