// The one-time upload after the first sign-in, and a source coming back from the cloud copy.

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/sync/sync_repo.h"
#include "data/favorites/favorites_cloud.h"
#include "data/sources/provider_store.h"
#include "data/sources/providers_notifier.h"
#include "record_fields.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kEmail = "alice@example.com";
const QString kPassword = "pw-alice";

// Sources as the application stores them: no secrets in the preference entry.
const QString kStoredSources =
    R"([{"id":"x1","name":"TV","kind":"xtream","server":"http://tv.example","username":"bob","password":null,)"
    R"("connectionLimit":2,"m3uUrl":null,"shared":false,"token":null,"userId":null,"plexMachineId":null},)"
    R"({"id":"j1","name":"Films","kind":"jellyfin","server":"http://jf","username":"bob","password":null,)"
    R"("connectionLimit":5,"m3uUrl":null,"shared":false,"token":null,"userId":"u","plexMachineId":null}])";

}  // namespace

class TestCloudMigration : public QObject
{
    Q_OBJECT

    static TaskResult<void> signIn(ProviderContainer &container)
    {
        return runTask(container.notifier(authProvider)->signIn(kEmail, kPassword));
    }

private Q_SLOTS:
    void signInUploadsTheLocalData()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setString("providers", kStoredSources);
        account.credentials->put(ProviderStore::credentialKey("x1", "password"), "keychain-pw");
        account.prefs->setString("favorites", R"(["x1:1","x1:2"])");
        account.prefs->setString("recents", R"(["x1:new","x1:mid","x1:old"])");
        account.prefs->setString("playback_positions",
                                 R"({"x1:vod:5":{"p":90,"d":600,"t":1,"n":"Film"},"x1:vod:bad":{"d":3}})");
        account.prefs->setDouble("subs_font_size", 40);
        account.prefs->setInt("subs_text_color", 0xFFFF0000);
        auto container = account.container();

        auto r = signIn(*container);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const auto providers = account.server.records("providers");
        QCOMPARE(field(providers, "clientId"), QStringList{"x1"});   // the Jellyfin source stays local
        QCOMPARE(providers[0].value("password").toString(), QString("keychain-pw"));
        QCOMPARE(providers[0].value("connectionLimit").toInt(), 2);
        QCOMPARE(field(account.server.records("favorites"), "channelId"), (QStringList{"x1:1", "x1:2"}));
        auto repo = runTask(container->readAsync(syncRepoProvider)).value();
        QCOMPARE(runTask(repo->area<RecentsCloud>().pull()).value(), (QStringList{"x1:new", "x1:mid", "x1:old"}));
        const auto positions = account.server.records("playback_positions");
        QCOMPARE(field(positions, "key"), QStringList{"x1:vod:5"});
        QCOMPARE(positions[0].value("positionMs").toInteger(), qint64(90000));
        const auto subtitles = account.server.records("subtitle_prefs");
        QCOMPARE(subtitles.size(), qsizetype(1));
        const QJsonObject style = subtitles[0].value("data").toObject();
        QCOMPARE(style.keys(), (QStringList{"fontSize", "textColor"}));
        QCOMPARE(style.value("fontSize").toDouble(), 40.0);
        QCOMPARE(style.value("textColor").toInteger(), qint64(0xFFFF0000));
        QCOMPARE(account.prefs->getBool("pb_migrated_v1"), std::optional<bool>(true));

        // Done once: the next sign-in sends nothing more.
        QVERIFY(runTask(container->notifier(authProvider)->signOut()).ok());
        QVERIFY(signIn(*container).ok());
        QCOMPARE(account.server.records("favorites").size(), qsizetype(2));
    }

    void cloudSubtitleStyleIsNotOverwritten()
    {
        AccountFixture account;
        const QString alice = account.server.addUser(kEmail, kPassword);
        account.server.seed("subtitle_prefs", {{"owner", alice}, {"data", QJsonObject{{"fontSize", 20}}}});
        account.prefs->setDouble("subs_bg_opacity", 0.9);
        auto container = account.container();
        QVERIFY(signIn(*container).ok());
        QCOMPARE(account.server.records("subtitle_prefs").size(), qsizetype(1));
        const QJsonObject kept = account.server.records("subtitle_prefs")[0].value("data").toObject();
        QCOMPARE(kept.keys(), QStringList{"fontSize"});
        QCOMPARE(kept.value("fontSize").toDouble(), 20.0);
        QVERIFY(account.prefs->getBool("pb_migrated_v1").value_or(false));
    }

    void malformedLegacyValueAbortsAndRunsAgain_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addRow("favourites not JSON") << "favorites" << "[\"a\"";
        QTest::addRow("recents an object") << "recents" << R"({"a":1})";
        QTest::addRow("favourites of numbers") << "favorites" << "[1,2]";
        QTest::addRow("positions a list") << "playback_positions" << "[]";
        QTest::addRow("providers not a list") << "providers" << R"({"id":"x"})";
    }
    void malformedLegacyValueAbortsAndRunsAgain()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setString("providers", kStoredSources);
        account.prefs->setString("favorites", R"(["x1:1"])");
        account.prefs->setString(key, value);
        auto container = account.container();
        auto r = signIn(*container);
        QVERIFY(r.failed());
        QVERIFY(container->read(authProvider).hasError());
        QVERIFY(!account.prefs->contains("pb_migrated_v1"));
        // Nothing went out half-way.
        QVERIFY(account.server.records("providers").isEmpty());
        QVERIFY(account.server.records("favorites").isEmpty());

        account.prefs->remove(key);
        auto again = runTask(runTask(container->readAsync(syncRepoProvider)).value()->migrateLocalToCloud());
        QVERIFY2(again.ok(), qPrintable(again.message()));
        QVERIFY(account.prefs->getBool("pb_migrated_v1").value_or(false));
    }

    // An unreadable stored source stays local; the readable ones still reach the cloud.
    void oneBadStoredSourceDoesNotHoldBackTheOthers()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        QString stored = kStoredSources;
        stored.insert(1, R"(7,{"id":"odd","name":"Odd","kind":"satellite"},)");
        account.prefs->setString("providers", stored);
        account.credentials->put(ProviderStore::credentialKey("x1", "password"), "keychain-pw");
        account.prefs->setString("favorites", R"(["x1:1"])");
        auto container = account.container();
        auto r = signIn(*container);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const auto providers = account.server.records("providers");
        QCOMPARE(field(providers, "clientId"), QStringList{"x1"});
        QCOMPARE(providers[0].value("password").toString(), QString("keychain-pw"));
        QCOMPARE(field(account.server.records("favorites"), "channelId"), QStringList{"x1:1"});
        QVERIFY(account.prefs->getBool("pb_migrated_v1").value_or(false));
        QCOMPARE(*account.prefs->getString("providers"), stored);  // left as it was
    }

    // A source the server refused: nothing else goes and the upload is not marked done, so the next run
    // sends everything once.
    void aRefusedSourceLeavesTheUploadUndone()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setString("providers", kStoredSources);
        account.prefs->setString("favorites", R"(["x1:1"])");
        account.server.http().on("POST", "/api/collections/providers/records", FakeReply::withStatus(400));
        auto container = account.container();
        QVERIFY(signIn(*container).ok());
        QVERIFY(account.server.records("favorites").isEmpty());
        QVERIFY(!account.prefs->contains("pb_migrated_v1"));
    }

    void migrationDoneSkipsEverything()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setBool("pb_migrated_v1", true);
        account.prefs->setString("providers", kStoredSources);
        account.prefs->setString("favorites", R"(["x1:1"])");
        auto container = account.container();
        QVERIFY(signIn(*container).ok());
        QVERIFY(account.server.records("providers").isEmpty());
        QVERIFY(account.server.records("favorites").isEmpty());
    }

    void aSourceComesBackFromTheCloud()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        {
            auto container = account.container();
            QVERIFY(signIn(*container).ok());
            QVERIFY(runTask(container->readAsync(providersProvider)).ok());
            const IptvProvider source =
                sources::xtream("x9", "http://nine.example", "nine").name("Nine").password("secret-9");
            auto added = runTask(container->notifier(providersProvider)->add(source));
            QVERIFY2(added.ok(), qPrintable(added.message()));
            QVERIFY(waitUntil([&] { return field(account.server.records("providers"), "clientId") == QStringList{"x9"}; }));
        }
        // Another machine: nothing local but the sign-in.
        account.prefs->remove("providers");
        QVERIFY(runTask(account.credentials->remove(ProviderStore::credentialKey("x9", "password"))).ok());
        auto container = account.container();
        auto list = runTask(container->readAsync(providersProvider));
        QVERIFY2(list.ok(), qPrintable(list.message()));
        QCOMPARE(list.value().size(), qsizetype(1));
        QCOMPARE(list.value()[0]->id, QString("x9"));
        QCOMPARE(list.value()[0]->password, std::optional<QString>("secret-9"));
        QCOMPARE(list.value()[0]->server, std::optional<QString>("http://nine.example"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCloudMigration)
#include "tst_cloud_migration.moc"
