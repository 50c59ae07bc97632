// The one-time upload after the first sign-in, and a source coming back from the cloud copy.

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/sync/cloud_notice.h"
#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/favorites/favorites_cloud.h"
#include "data/favorites/favorites_notifier.h"
#include "data/favorites/recents_notifier.h"
#include "data/live/channel_loader.h"
#include "data/playback/playback_notifier.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/playlist_address.h"
#include "data/sources/provider_store.h"
#include "data/sources/providers_notifier.h"
#include "fake_server.h"
#include "record_fields.h"
#include "source_builder.h"
#include "syncing_device.h"
#include "task_wait.h"

#include <QDateTime>
#include <QJsonArray>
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

// A provider's playlist behind its own sign-in, as "get.php" serves it.
struct SignedPlaylist
{
    FakeServer http;
    QString address = http.url("/get.php?username=u1&password=pw-9&type=m3u");
    QString masked = http.url("/get.php?username=***&password=***&type=m3u");

    SignedPlaylist()
    {
        http.on("GET", "/get.php", [](const CapturedRequest &request) {
            if (request.queryValue("username") != "u1" || request.queryValue("password") != "pw-9")
                return FakeReply::withStatus(401);
            return FakeReply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/one.ts\n");
        });
    }
};

std::optional<QJsonObject> providerRecord(const FakeAccountServer &server, const QString &id)
{
    for (const QJsonObject &record : server.records("providers"))
        if (record.value("clientId").toString() == id)
            return record;
    return std::nullopt;
}

QString cloudAddress(const FakeAccountServer &server, const QString &id)
{
    const auto record = providerRecord(server, id);
    return record ? record->value("m3uUrl").toString() : QString();
}

IptvProviderPtr sourceOf(ProviderContainer &container, const QString &id)
{
    const auto list = runTask(container.readAsync(providersProvider));
    if (!list.ok())
        return nullptr;
    for (const auto &source : list.value())
        if (source->id == id)
            return source;
    return nullptr;
}

// Loads the source's channels as the live-TV page would: their names, or the failure's words.
QString lineUpOf(ProviderContainer &container, const QString &id)
{
    const IptvProviderPtr source = sourceOf(container, id);
    if (!source)
        return QStringLiteral("no source ") + id;
    const auto channels = runTask(container.readAsync(channelsProvider(source)));
    if (!channels.ok())
        return channels.message();
    QStringList names;
    for (const Channel &channel : channels.value())
        names << channel.name;
    return names.join(',');
}

// The stores whose outboxes take the first upload, built as the screens build them after a sign-in.
void buildStores(ProviderContainer &container)
{
    (void)runTask(container.readAsync(providersProvider));
    (void)runTask(container.readAsync(favoritesProvider));
    (void)runTask(container.readAsync(recentsProvider));
    (void)runTask(container.readAsync(playbackProvider));
    (void)runTask(container.readAsync(subtitlePrefsProvider));
}

enum class Install { Current, BeforeProfiles };
enum class Server { Healthy, Failing, Restarting };

// The one kind of data of each: kept on one device only, kept on both, and for positions a later one on
// either side.
const QStringList kAllFavorites{"a:1", "a:2", "b:1", "both:1"};
const QStringList kAllRecents{"a:r1", "a:r2", "b:r1", "both:r"};
const QMap<QString, qint64> kAllPositions{{"a:vod:1", 90}, {"b:vod:1", 40}, {"both:vod:1", 500}, {"both:vod:2", 300}};

PlaybackPosition positionAt(qint64 seconds, qint64 atMs)
{
    return {.positionSeconds = seconds, .durationSeconds = 3600, .updatedAtMs = atMs, .title = "Film",
            .seriesKey = std::nullopt};
}

QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

// Each channel or item once, as the account holds them.
QStringList cloudIds(const FakeAccountServer &server, const QString &collection, const QString &field)
{
    return sorted(velmora::test::field(server.records(collection), field));
}

QMap<QString, qint64> cloudPositions(const FakeAccountServer &server)
{
    QMap<QString, qint64> positions;
    for (const QJsonObject &record : server.records("playback_positions"))
        positions.insert(record.value("key").toString(), record.value("positionMs").toInteger() / 1000);
    return positions;
}

// What a device's stores show once their merges are done: favourites, recents (as a set) and positions.
bool deviceHoldsAll(ProviderContainer &container)
{
    const auto favorites = container.read(favoritesProvider);
    const auto recents = container.read(recentsProvider);
    const auto positions = container.read(playbackProvider);
    if (!favorites.valueOrNull() || !recents.valueOrNull() || !positions.valueOrNull())
        return false;
    QMap<QString, qint64> seconds;
    for (auto it = positions.valueOrNull()->cbegin(); it != positions.valueOrNull()->cend(); ++it)
        seconds.insert(it.key(), it.value().positionSeconds);
    return sorted(*favorites.valueOrNull()) == kAllFavorites && sorted(*recents.valueOrNull()) == kAllRecents
        && seconds == kAllPositions;
}

}  // namespace

Q_DECLARE_METATYPE(Install)
Q_DECLARE_METATYPE(Server)

class TestCloudMigration : public QObject
{
    Q_OBJECT

    static TaskResult<void> signIn(ProviderContainer &container)
    {
        return runTask(container.notifier(authProvider)->signIn(kEmail, kPassword));
    }

private Q_SLOTS:
    void init() { CloudOutbox::backOff.base = std::chrono::milliseconds(50); }

    // The built-in profile's entries as a current install keeps them, or unscoped as before profiles.
    static void entryForms()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addRow("current install") << ".default";
        QTest::addRow("install from before profiles") << "";
    }

    void signInUploadsTheLocalData_data() { entryForms(); }
    void signInUploadsTheLocalData()
    {
        QFETCH(QString, suffix);
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setString("providers", kStoredSources);
        account.credentials->put(ProviderStore::credentialKey("x1", "password"), "keychain-pw");
        account.prefs->setString("favorites" + suffix, R"(["x1:1","x1:2"])");
        account.prefs->setString("recents" + suffix, R"(["x1:new","x1:mid","x1:old"])");
        account.prefs->setString("playback_positions" + suffix, R"({"x1:vod:5":{"p":90,"d":600,"t":1,"n":"Film"}})");
        account.prefs->setDouble("subs_font_size", 40);
        account.prefs->setInt("subs_text_color", 0xFFFF0000);
        auto container = account.container();

        auto r = signIn(*container);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(account.prefs->getBool("pb_migrated_v1"), std::optional<bool>(true));
        buildStores(*container);
        QVERIFY(waitUntil([&] {
            return account.server.records("playback_positions").size() == 1
                && account.server.records("subtitle_prefs").size() == 1
                && account.server.records("recents").size() == 3 && account.server.records("favorites").size() == 2
                && !account.server.records("providers").isEmpty();
        }));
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
        const QJsonObject style = account.server.records("subtitle_prefs")[0].value("data").toObject();
        QCOMPARE(style.value("fontSize").toDouble(), 40.0);
        QCOMPARE(style.value("textColor").toInteger(), qint64(0xFFFF0000));

        // Done once: the next sign-in sends nothing more.
        QVERIFY(runTask(container->notifier(authProvider)->signOut()).ok());
        QVERIFY(signIn(*container).ok());
        buildStores(*container);
        QVERIFY(waitUntil([&] { return container->notifier(favoritesProvider)->outbox().entries().isEmpty(); }));
        QCOMPARE(account.server.records("favorites").size(), qsizetype(2));
        QCOMPARE(account.server.records("recents").size(), qsizetype(3));
    }

    // Favourites, recents and positions made signed out on device A reach the account at its first sign-in,
    // whatever the server does meanwhile, and so device B, which signed in before with data of its own: on
    // both devices and in the account everything once, a position the later of its two copies.
    void theFirstSignInCarriesWhatWasMadeSignedOut_data()
    {
        QTest::addColumn<Install>("install");
        QTest::addColumn<Server>("server");
        for (const auto &[installName, install] :
             {std::pair{"current install", Install::Current}, std::pair{"install from before profiles", Install::BeforeProfiles}})
            for (const auto &[serverName, server] : {std::pair{"server healthy", Server::Healthy},
                                                     std::pair{"server failing", Server::Failing},
                                                     std::pair{"server restarting", Server::Restarting}})
                QTest::addRow("%s, %s", installName, serverName) << install << server;
    }
    void theFirstSignInCarriesWhatWasMadeSignedOut()
    {
        QFETCH(Install, install);
        QFETCH(Server, server);
        AccountFixture account;
        const QString alice = account.server.addUser(kEmail, kPassword);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();

        ContainerBuilder bSetup;
        bSetup.withAccountServer(account.server).signedInAs(account.server, alice);
        {
            auto b = bSetup.build();
            buildStores(*b);
            for (const QString id : {"b:1", "both:1"})
                QVERIFY(runTask(b->notifier(favoritesProvider)->toggle(id)).ok());
            for (const QString id : {"b:r1", "both:r"})
                QVERIFY(runTask(b->notifier(recentsProvider)->push(id)).ok());
            auto positions = b->notifier(playbackProvider);
            QVERIFY(runTask(positions->save("b:vod:1", positionAt(40, now - 120'000))).ok());
            QVERIFY(runTask(positions->save("both:vod:1", positionAt(500, now))).ok());
            QVERIFY(runTask(positions->save("both:vod:2", positionAt(200, now - 120'000))).ok());
            QVERIFY(waitUntil([&] { return outboxesEmpty(*bSetup.prefs()); }));
        }

        // Device A, signed out: its changes go nowhere yet.
        auto a = account.container();
        if (install == Install::Current) {
            buildStores(*a);
            for (const QString id : {"a:1", "both:1", "a:2"})
                QVERIFY(runTask(a->notifier(favoritesProvider)->toggle(id)).ok());
            for (const QString id : {"a:r1", "both:r", "a:r2"})
                QVERIFY(runTask(a->notifier(recentsProvider)->push(id)).ok());
            auto positions = a->notifier(playbackProvider);
            QVERIFY(runTask(positions->save("a:vod:1", positionAt(90, now - 60'000))).ok());
            QVERIFY(runTask(positions->save("both:vod:1", positionAt(100, 1000))).ok());
            QVERIFY(runTask(positions->save("both:vod:2", positionAt(300, now + 60'000))).ok());
            QVERIFY(account.prefs->contains("favorites.default"));
        } else {
            account.prefs->setString("favorites", R"(["a:1","both:1","a:2"])");
            account.prefs->setString("recents", R"(["a:r2","both:r","a:r1"])");
            account.prefs->setString("playback_positions",
                                     QStringLiteral(R"({"a:vod:1":{"p":90,"d":3600,"t":%1,"n":"Film"},)"
                                                    R"("both:vod:1":{"p":100,"d":3600,"t":1000,"n":"Film"},)"
                                                    R"("both:vod:2":{"p":300,"d":3600,"t":%2,"n":"Film"}})")
                                         .arg(now - 60'000)
                                         .arg(now + 60'000));
        }
        QVERIFY(account.server.records("favorites").size() == 2 && account.server.records("recents").size() == 2);

        if (server == Server::Failing)
            for (const QString collection : {"favorites", "recents", "playback_positions"})
                account.server.fail("*", "/api/collections/" + collection + "/*", 500);
        auto r = signIn(*a);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        if (server == Server::Restarting)
            account.server.setDown(true);
        buildStores(*a);
        if (server != Server::Healthy) {
            QTest::qWait(300);
            QCOMPARE(cloudIds(account.server, "favorites", "channelId"), (QStringList{"b:1", "both:1"}));
            // Restarted before the server is back, then it is.
            a.reset();
            a = account.container();
            buildStores(*a);
            account.server.clearFaults();
            account.server.setDown(false);
        }
        QVERIFY(waitUntil([&] { return outboxesEmpty(*account.prefs); }));

        QCOMPARE(cloudIds(account.server, "favorites", "channelId"), kAllFavorites);
        QCOMPARE(cloudIds(account.server, "recents", "channelId"), kAllRecents);
        QCOMPARE(account.server.records("playback_positions").size(), qsizetype(kAllPositions.size()));
        QCOMPARE(cloudPositions(account.server), kAllPositions);
        a.reset();
        for (const ContainerBuilder *device : {&account.setup, &bSetup}) {
            for (int start = 0; start < 2; ++start) {
                auto container = device->build();
                buildStores(*container);
                QVERIFY2(waitUntil([&] { return deviceHoldsAll(*container); }),
                         device == &bSetup ? "device B" : "device A");
            }
        }
        QCOMPARE(cloudIds(account.server, "favorites", "channelId"), kAllFavorites);
        QCOMPARE(account.server.records("recents").size(), qsizetype(kAllRecents.size()));
        QCOMPARE(cloudPositions(account.server), kAllPositions);
    }

    // The account's style stays, whether the sign-in's look-up found it or failed and the change that
    // was queued in its stead finds it when it goes.
    void cloudSubtitleStyleIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("lookUpFails");
        QTest::addRow("found at the sign-in") << false;
        QTest::addRow("look-up failed at the sign-in") << true;
    }
    void cloudSubtitleStyleIsNotOverwritten()
    {
        QFETCH(bool, lookUpFails);
        AccountFixture account;
        if (lookUpFails)
            account.server.fail("GET", "/api/collections/subtitle_prefs/*", 500, {}, 1);
        const QString alice = account.server.addUser(kEmail, kPassword);
        account.server.seed("subtitle_prefs", {{"owner", alice}, {"data", QJsonObject{{"fontSize", 20}}}});
        account.prefs->setDouble("subs_bg_opacity", 0.9);
        auto container = account.container();
        QVERIFY(signIn(*container).ok());
        QCOMPARE(account.prefs->getString("subtitle_prefs_outbox").value_or(QString()).contains("if_none"), lookUpFails);
        buildStores(*container);
        QVERIFY(waitUntil([&] { return container->notifier(subtitlePrefsProvider)->outbox().entries().isEmpty(); }));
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
        QTest::addRow("own favourites not JSON") << "favorites.default" << "[\"a\"";
        QTest::addRow("own recents an object") << "recents.default" << R"({"a":1})";
        QTest::addRow("own positions a list") << "playback_positions.default" << "[]";
        QTest::addRow("providers not a list") << "providers" << R"({"id":"x"})";
    }
    void malformedLegacyValueAbortsAndRunsAgain()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setString("providers", kStoredSources);
        if (!key.startsWith("favorites"))
            account.prefs->setString("favorites.default", R"(["x1:1"])");
        account.prefs->setString(key, value);
        auto container = account.container();
        auto r = signIn(*container);
        QVERIFY(r.failed());
        // The password was taken: the device is signed in, the upload left for the next sign-in.
        QVERIFY(waitUntil([&] {
            const AsyncValue<AuthState> auth = container->read(authProvider);
            return auth.hasValue() && auth.valueOrNull()->signedIn;
        }));
        QVERIFY(!account.prefs->contains("pb_migrated_v1"));
        // Nothing was queued half-way.
        QVERIFY(account.prefs->keys("providers_outbox").isEmpty());
        QVERIFY(account.prefs->keys("favorites_outbox").isEmpty());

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
        account.prefs->setString("favorites.default", R"(["x1:1"])");
        auto container = account.container();
        auto r = signIn(*container);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(account.prefs->getBool("pb_migrated_v1").value_or(false));
        // The list the store cannot read leaves it in its error state; its readable sources still go.
        buildStores(*container);
        QVERIFY(container->read(providersProvider).hasError());
        QVERIFY(waitUntil([&] { return account.server.records("providers").size() == 1; }));
        const auto providers = account.server.records("providers");
        QCOMPARE(field(providers, "clientId"), QStringList{"x1"});
        QCOMPARE(providers[0].value("password").toString(), QString("keychain-pw"));
        QVERIFY(waitUntil([&] { return field(account.server.records("favorites"), "channelId") == QStringList{"x1:1"}; }));
        QCOMPARE(*account.prefs->getString("providers"), stored);  // left as it was
    }

    // A source the server refuses for good is said once, naming what did not reach the account; the rest
    // of the upload still goes, and the sign-in stays a success.
    void aRefusedSourceIsSaidAndTheRestStillGoes()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setString("providers", kStoredSources);
        account.prefs->setString("favorites.default", R"(["x1:1"])");
        account.server.fail("POST", "/api/collections/providers/records", 400, FakeAccountServer::kCreateFailed);
        auto container = account.container();
        QVERIFY(signIn(*container).ok());
        QVERIFY(container->read(authProvider).value()->signedIn);
        QVERIFY(account.prefs->getBool("pb_migrated_v1").value_or(false));
        buildStores(*container);
        QVERIFY(waitUntil([&] { return field(account.server.records("favorites"), "channelId") == QStringList{"x1:1"}; }));
        QVERIFY(waitUntil([&] { return container->notifier(providersProvider)->outbox().entries().isEmpty(); }));
        QVERIFY(account.server.records("providers").isEmpty());
        const CloudNotice notice = container->read(cloudNoticeProvider);
        QCOMPARE(notice.serial, quint64(1));
        QVERIFY2(notice.message.startsWith("The account server refused a change of your sources"),
                 qPrintable(notice.message));
        QVERIFY(!notice.message.contains("keychain-pw"));
    }

    void migrationDoneSkipsEverything()
    {
        AccountFixture account;
        account.server.addUser(kEmail, kPassword);
        account.prefs->setBool("pb_migrated_v1", true);
        account.prefs->setString("providers", kStoredSources);
        account.prefs->setString("favorites.default", R"(["x1:1"])");
        auto container = account.container();
        QVERIFY(signIn(*container).ok());
        QVERIFY(account.server.records("providers").isEmpty());
        QVERIFY(account.server.records("favorites").isEmpty());
    }

    // A playlist whose address carries its sign-in: the account holds the whole address, and every device
    // keeps it in its keychain and plays it, through the sign-in's rebuild and restarts.
    void aPlaylistKeepsItsSignInOnEveryDevice()
    {
        AccountFixture account;
        const QString alice = account.server.addUser(kEmail, kPassword);
        SignedPlaylist playlist;
        QVERIFY(runTask(ProviderStore(account.prefs, account.credentials).save({sources::m3u("m1", playlist.address).ptr()})).ok());
        {
            auto container = account.container();
            QVERIFY(runTask(container->readAsync(providersProvider)).ok());
            QVERIFY(signIn(*container).ok());
            QVERIFY(waitUntil([&] { return !cloudAddress(account.server, "m1").isEmpty(); }));
            QCOMPARE(cloudAddress(account.server, "m1"), playlist.address);
            QCOMPARE(sourceOf(*container, "m1")->m3uUrl, playlist.address);
        }
        ContainerBuilder other;
        other.withAccountServer(account.server).signedInAs(account.server, alice);
        for (const ContainerBuilder *device : {&account.setup, &other}) {
            for (int start = 0; start < 2; ++start) {
                auto container = device->build();
                QCOMPARE(sourceOf(*container, "m1")->m3uUrl, playlist.address);
                QCOMPARE(lineUpOf(*container, "m1"), QString("One"));
                QCOMPARE(device->credentials()->entries().value("providers.m1.m3uUrl"), playlist.address);
                QVERIFY(!device->prefs()->getString("providers")->contains("pw-9"));
            }
        }
        QCOMPARE(cloudAddress(account.server, "m1"), playlist.address);
    }

    // The account's copy of a playlist masked by an older version: a device whose keychain still holds
    // the whole address mends the copy; one without it says so and never asks the provider with the mask.
    void aMaskedCopyFromBeforeIsMendedOrSaidLost_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addRow("the keychain holds the address") << true;
        QTest::addRow("no device holds it") << false;
    }
    void aMaskedCopyFromBeforeIsMendedOrSaidLost()
    {
        QFETCH(bool, held);
        AccountFixture account;
        const QString alice = account.addSignedInUser(kEmail, kPassword);
        account.prefs->setBool("pb_migrated_v1", true);
        SignedPlaylist playlist;
        account.server.seed("providers", {{"owner", alice}, {"clientId", "m1"}, {"name", "Playlist"}, {"kind", "m3u"},
                                          {"server", ""}, {"username", ""}, {"password", ""},
                                          {"connectionLimit", 5}, {"m3uUrl", playlist.masked}});
        if (held)
            QVERIFY(runTask(ProviderStore(account.prefs, account.credentials).save({sources::m3u("m1", playlist.address).ptr()})).ok());
        for (int start = 0; start < 2; ++start) {
            auto container = account.container();
            if (held) {
                QCOMPARE(sourceOf(*container, "m1")->m3uUrl, playlist.address);
                QCOMPARE(lineUpOf(*container, "m1"), QString("One"));
                QVERIFY(waitUntil([&] { return cloudAddress(account.server, "m1") == playlist.address; }));
                QCOMPARE(account.credentials->entries().value("providers.m1.m3uUrl"), playlist.address);
                continue;
            }
            const IptvProviderPtr lost = sourceOf(*container, "m1");
            QVERIFY(playlistAddressMasked(*lost));
            QCOMPARE(lineUpOf(*container, "m1"), playlistAddressLostText());
            QCOMPARE(playlist.http.count("GET", "/get.php"), qsizetype(0));
            // A rename reaches the account; the masked address is never written back.
            const QString name = QStringLiteral("Renamed %1").arg(start);
            QVERIFY(runTask(container->notifier(providersProvider)->updateProvider(lost->copyWith(name, 5))).ok());
            QVERIFY(waitUntil([&] { return providerRecord(account.server, "m1")->value("name").toString() == name; }));
            QCOMPARE(cloudAddress(account.server, "m1"), playlist.masked);
            QVERIFY(!account.credentials->entries().contains("providers.m1.m3uUrl"));
        }
        if (held)
            return;
        // Entered again, the address is whole everywhere.
        auto container = account.container();
        IptvProvider entered = *sourceOf(*container, "m1");
        entered.m3uUrl = playlist.address;
        QVERIFY(runTask(container->notifier(providersProvider)->updateProvider(entered)).ok());
        QVERIFY(waitUntil([&] { return cloudAddress(account.server, "m1") == playlist.address; }));
        QCOMPARE(providerRecord(account.server, "m1")->value("name").toString(), QString("Renamed 1"));
        QCOMPARE(account.credentials->entries().value("providers.m1.m3uUrl"), playlist.address);
        QCOMPARE(lineUpOf(*container, "m1"), QString("One"));
    }

    // The first sign-in while the account server fails its collections: the sign-in succeeds, and every
    // kind of data reaches the account once the fault clears, across restarts, and so the other device.
    void theFirstUploadOutlastsAFailingServer_data() { entryForms(); }
    void theFirstUploadOutlastsAFailingServer()
    {
        QFETCH(QString, suffix);
        AccountFixture account;
        const QString alice = account.server.addUser(kEmail, kPassword);
        SignedPlaylist playlist;
        QVERIFY(runTask(ProviderStore(account.prefs, account.credentials)
                            .save({sources::xtream("x1", "http://127.0.0.1:9", "bob").password("keychain-pw").ptr(),
                                   sources::m3u("m1", playlist.address).ptr()}))
                    .ok());
        account.prefs->setString("favorites" + suffix, R"(["x1:1","x1:2"])");
        account.prefs->setString("recents" + suffix, R"(["x1:2","m1:0"])");
        account.prefs->setString("playback_positions" + suffix, R"({"x1:vod:5":{"p":90,"d":600,"t":1,"n":"Film"}})");
        for (const QString collection : {"providers", "favorites", "recents", "playback_positions"})
            account.server.fail("*", "/api/collections/" + collection + "/*", 500);
        {
            auto container = account.container();
            QVERIFY(runTask(container->readAsync(providersProvider)).ok());
            auto r = signIn(*container);
            QVERIFY2(r.ok(), qPrintable(r.message()));
            QVERIFY(container->read(authProvider).value()->signedIn);
            QVERIFY(account.prefs->getBool("pb_migrated_v1").value_or(false));
            buildStores(*container);
            QVERIFY(waitUntil([&] { return account.server.http().count("GET", "/api/collections/recents/records") > 0; }));
        }
        QVERIFY(account.server.records("providers").isEmpty());
        QVERIFY(account.server.records("favorites").isEmpty());

        // Restarted while the server still fails, then the fault clears.
        {
            auto container = account.container();
            buildStores(*container);
            account.server.clearFaults();
            QVERIFY(waitUntil([&] {
                return account.server.records("providers").size() == 2 && account.server.records("favorites").size() == 2
                    && account.server.records("recents").size() == 2
                    && account.server.records("playback_positions").size() == 1;
            }));
        }
        QCOMPARE(cloudAddress(account.server, "m1"), playlist.address);
        QCOMPARE(providerRecord(account.server, "x1")->value("password").toString(), QString("keychain-pw"));

        ContainerBuilder other;
        other.withAccountServer(account.server).signedInAs(account.server, alice);
        for (const ContainerBuilder *device : {&account.setup, &other}) {
            for (int start = 0; start < 2; ++start) {
                auto container = device->build();
                buildStores(*container);
                QVERIFY(waitUntil([&] {
                    const auto favorites = container->read(favoritesProvider);
                    const auto recents = container->read(recentsProvider);
                    return favorites.valueOrNull() && recents.valueOrNull()
                        && QSet<QString>(favorites.valueOrNull()->cbegin(), favorites.valueOrNull()->cend())
                               == QSet<QString>{"x1:1", "x1:2"}
                        && *recents.valueOrNull() == QStringList{"x1:2", "m1:0"};
                }));
                QVERIFY(container->read(playbackProvider).valueOrNull()->contains("x1:vod:5"));
                QCOMPARE(lineUpOf(*container, "m1"), QString("One"));
                QCOMPARE(sourceOf(*container, "x1")->password, std::optional<QString>("keychain-pw"));
            }
        }
    }

    void aSourceComesBackFromTheCloud()
    {
        AccountFixture account;
        const QString alice = account.server.addUser(kEmail, kPassword);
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
        ContainerBuilder other;
        other.withAccountServer(account.server).signedInAs(account.server, alice);
        auto container = other.build();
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
