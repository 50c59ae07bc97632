// The cloud copy's pulls and pushes against the fake account server.

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/records/server_time.h"
#include "data/account/sync/sync_repo.h"
#include "data/favorites/favorites_cloud.h"
#include "data/live/channel_prefs_cloud.h"
#include "data/playback/playback_cloud.h"
#include "data/settings/subtitle_prefs_cloud.h"
#include "data/settings/subtitle_prefs_notifier.h"
#include "data/sources/providers_cloud.h"
#include "json_key_orders.h"
#include "record_fields.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QMap>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Each test runs the sync repo against a fake account server inside the process, then checks the
// answer the caller got, the records the server holds and, in places, the requests that arrived.
// SignedIn sets the usual stage: a user, a container restored to that user's sign-in, and the repo
// read from it. Tests seed records or arm faults on the server before making a call, and runTask
// turns the asynchronous call into a plain result. A fault stays armed until clearFaults, so the
// order of the steps within a test matters. Request counts are cleared where silence is to be
// proved.
struct SignedIn
{
    AccountFixture account;
    QString alice;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<SyncRepo> repo;

    // The user has to exist before the container is made, because the restored sign-in is what
    // gives the repo an owner to work for. Members go in reverse order at the end: first the repo,
    // then the container, and last the server they talk to.
    SignedIn()
    {
        alice = account.addSignedInUser("alice@example.com");
        container = account.container();
        repo = runTask(container->readAsync(syncRepoProvider)).value();
        // The restore's background token refresh goes out first, so request counts start clean.
        waitUntil([&] { return account.server.http().count("POST", "/api/collections/users/auth-refresh") > 0; });
    }
    [[nodiscard]] QList<QJsonObject> records(const QString &collection) const
    {
        return account.server.records(collection);
    }
    // The owner is written over whatever the caller passed, so these records belong to alice
    // without exception. Records of another user or of the shared collection must go through
    // account.server.seed. The stored record comes back, with the id the server gave it.
    QJsonObject seed(const QString &collection, QJsonObject fields)
    {
        fields.insert("owner", alice);
        return account.server.seed(collection, fields);
    }
};

// The limit of 3 differs from 5, the value the repo falls back to, so a test can tell a limit that
// was kept from one that was replaced. The call needs its sources:: prefix, or the function would
// name itself.
IptvProvider xtream(const QString &id)
{
    return sources::xtream(id, "http://tv.example", "bob").name("Name " + id).connectionLimit(3);
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows of the slot it is named after. Every test builds its own fixture, so no
// records or faults carry over from one to the next.
class TestSyncRepo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The four readable rows name the same instant, milliseconds included: 12:00:00.123+02:00 is
    // 10:00:00.123 in UTC. In the two unreadable rows, -1 stands for no result.
    void serverTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        const qint64 t = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC).toMSecsSinceEpoch();
        QTest::addRow("blank form") << "2024-05-01 10:00:00.123Z" << t;
        QTest::addRow("ISO form") << "2024-05-01T10:00:00.123Z" << t;
        QTest::addRow("offset") << "2024-05-01 12:00:00.123+02:00" << t;
        QTest::addRow("no zone is UTC") << "2024-05-01 10:00:00.123" << t;
        QTest::addRow("garbage") << "yesterday" << qint64(-1);
        QTest::addRow("empty") << "" << qint64(-1);
    }
    void serverTimes()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ms);
        const auto parsed = parseServerTime(text);
        QCOMPARE(parsed.value_or(-1), ms);
        // What parses must survive being written and read again, down to the 123 milliseconds.
        // Rows without a result have nothing to write.
        if (parsed)
            QCOMPARE(parseServerTime(serverTimeText(*parsed)).value_or(-1), ms);
    }

    // Without a sign-in, writes report success, pulls answer empty or none, and nothing reaches
    // the server. Callers can therefore call the repo without asking first whether somebody is
    // signed in.
    void everyCallIsSilentWhenSignedOut()
    {
        AccountFixture account;
        // The user exists on the server but isn't signed in on this device, so the silence comes
        // from the missing sign-in and not from a missing account.
        account.server.addUser("alice@example.com", "pw");
        auto container = account.container();
        auto repo = runTask(container->readAsync(syncRepoProvider)).value();
        QVERIFY(!repo->isSignedIn());
        QVERIFY(runTask(repo->area<ProvidersCloud>().upsert(xtream("a"))).ok());
        QVERIFY(runTask(repo->area<ProvidersCloud>().remove("a")).ok());
        QVERIFY(runTask(repo->area<ChannelPrefsCloud>().push("a", ChannelPrefs{})).ok());
        QVERIFY(runTask(repo->area<FavoritesCloud>().add("a:1")).ok());
        QVERIFY(runTask(repo->area<FavoritesCloud>().remove("a:1")).ok());
        QVERIFY(runTask(repo->area<RecentsCloud>().push("a:1")).ok());
        QVERIFY(runTask(repo->area<PlaybackCloud>().push("a:vod:1", PlaybackPosition{})).ok());
        QVERIFY(runTask(repo->area<PlaybackCloud>().remove("a:vod:1")).ok());
        QVERIFY(runTask(repo->area<SubtitlePrefsCloud>().push({{"fontSize", 40}})).ok());
        QVERIFY(runTask(repo->area<ProvidersCloud>().pull()).value().isEmpty());
        QVERIFY(runTask(repo->area<FavoritesCloud>().pull()).value().isEmpty());
        QVERIFY(!runTask(repo->area<ChannelPrefsCloud>().pull("a")).value());
        // A local favourite gives the migration something to move. It still reports success and
        // sends nothing, and it must not mark itself done, since the favourite has not reached the
        // cloud.
        account.prefs->setString("favorites.default", R"(["a:1"])");
        QVERIFY(runTask(repo->migrateLocalToCloud()).ok());
        QVERIFY(!repo->migrationDone());
        // No clearRequests comes before this, so the count covers the making of the container as
        // well as the calls above.
        QCOMPARE(account.server.http().requests().size(), qsizetype(0));
    }

    // A pull answers the user's own records first and the shared ones after them. Seven records
    // are seeded and four come back, because three of the shared ones are not enabled.
    void pullProvidersMapsOwnAndEnabledSharedRecords()
    {
        SignedIn f;
        // Two fallbacks in one record: the empty server becomes no value at all, and a connection
        // limit of 0 becomes 5.
        f.seed("providers", {{"clientId", "own1"}, {"name", "One"}, {"kind", "m3u"}, {"server", ""},
                             {"m3uUrl", "http://list.example/a.m3u"}, {"connectionLimit", 0}});
        // With an empty clientId the record's own id takes its place. The limit of 150 shows that
        // values above zero are kept however large they are.
        const QJsonObject noClientId =
            f.seed("providers", {{"clientId", ""}, {"name", "Two"}, {"kind", "emby"}, {"server", "http://x"},
                                 {"username", "u"}, {"password", "p"}, {"connectionLimit", 150}});
        // A shared record without a clientId gets the id "shared_" plus its record id, the prefix
        // remove goes by. Its limit of -2 falls back to 5 just as 0 does.
        const QJsonObject sharedNoId =
            f.account.server.seed("shared_live_providers", {{"enabled", true}, {"clientId", ""}, {"name", "House"},
                                                            {"server", "http://house"}, {"connectionLimit", -2}});
        // A shared record that has a clientId keeps it as it is, with no prefix added.
        f.account.server.seed("shared_live_providers", {{"enabled", true}, {"clientId", "team"}, {"connectionLimit", 2}});
        // Only the JSON value true enables a shared record. False, the text "true" and a missing
        // field each leave it out.
        f.account.server.seed("shared_live_providers", {{"enabled", false}, {"clientId", "off"}});
        f.account.server.seed("shared_live_providers", {{"enabled", "true"}, {"clientId", "text-true"}});
        f.account.server.seed("shared_live_providers", {{"clientId", "missing"}});

        auto pulled = runTask(f.repo->area<ProvidersCloud>().pull());
        QVERIFY2(pulled.ok(), qPrintable(pulled.message()));
        const QList<IptvProvider> &list = pulled.value();
        QCOMPARE(list.size(), qsizetype(4));
        QCOMPARE(list[0].id, QString("own1"));
        QCOMPARE(list[0].kind, ProviderKind::m3u);
        QCOMPARE(list[0].server, std::optional<QString>());
        QCOMPARE(list[0].m3uUrl, std::optional<QString>("http://list.example/a.m3u"));
        QCOMPARE(list[0].connectionLimit, 5);
        QVERIFY(!list[0].shared);
        QCOMPARE(list[1].id, noClientId.value("id").toString());
        QCOMPARE(list[1].kind, ProviderKind::xtream);   // anything but "m3u"
        QCOMPARE(list[1].password, std::optional<QString>("p"));
        QCOMPARE(list[1].connectionLimit, 150);          // no cap here
        QCOMPARE(list[2].id, "shared_" + sharedNoId.value("id").toString());
        QCOMPARE(list[2].server, std::optional<QString>("http://house"));
        QCOMPARE(list[2].connectionLimit, 5);
        QVERIFY(list[2].shared);
        QCOMPARE(list[2].kind, ProviderKind::xtream);
        QCOMPARE(list[3].id, QString("team"));
        QCOMPARE(list[3].connectionLimit, 2);
        QCOMPARE(list[3].username, std::optional<QString>());
    }

    // The two halves of the pull fail differently. Without the shared list the user's own sources
    // are still worth having, so the pull succeeds with those; without the own list it fails, so
    // that a caller can't take an outage for an empty account.
    void providerPullFailures()
    {
        SignedIn f;
        f.seed("providers", {{"clientId", "own1"}, {"kind", "xtream"}});
        f.account.server.fail("GET", "/api/collections/shared_live_providers/*", 500);
        auto withoutShared = runTask(f.repo->area<ProvidersCloud>().pull());
        QVERIFY2(withoutShared.ok(), qPrintable(withoutShared.message()));
        QCOMPARE(withoutShared.value().size(), qsizetype(1));
        // The fault on the shared collection is still armed here, so both requests would fail. The
        // failing own list is what turns the result into an error.
        f.account.server.fail("GET", "/api/collections/providers/*", 500);
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().pull()).failed());
    }

    // An upsert looks for the user's record with the same clientId, then updates it if found and
    // creates one if not. The second upsert of "a" therefore leaves one record, with the new name
    // and limit.
    void providerUpsertUpdatesOrCreatesOnlyOwnXtreamAndM3u()
    {
        SignedIn f;
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(xtream("a"))).ok());
        QCOMPARE(f.records("providers").size(), qsizetype(1));
        const QJsonObject created = f.records("providers")[0];
        QCOMPARE(created.value("owner").toString(), f.alice);
        QCOMPARE(created.value("clientId").toString(), QString("a"));
        QCOMPARE(created.value("kind").toString(), QString("xtream"));
        QCOMPARE(created.value("password").toString(), QString("pw"));
        QCOMPARE(created.value("connectionLimit").toInt(), 3);
        // Fields the source has no value for are stored as empty text, which the pull reads back
        // as no value.
        QCOMPARE(created.value("m3uUrl").toString(), QString(""));

        IptvProvider renamed = xtream("a").copyWith("Renamed", 4);
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(renamed)).ok());
        QCOMPARE(f.records("providers").size(), qsizetype(1));
        QCOMPARE(f.records("providers")[0].value("name").toString(), QString("Renamed"));
        QCOMPARE(f.records("providers")[0].value("connectionLimit").toInt(), 4);

        // An m3u source is stored with a limit of 5 whatever it holds: the 9 set here doesn't
        // reach the server. An xtream source keeps its own, as the 3 and the 4 above show.
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(sources::m3u("m", "http://list").connectionLimit(9))).ok());
        const QJsonObject m3uRecord = f.records("providers")[1];
        QCOMPARE(m3uRecord.value("connectionLimit").toInt(), 5);
        QCOMPARE(m3uRecord.value("server").toString(), QString(""));
        QCOMPARE(m3uRecord.value("username").toString(), QString(""));

        f.account.server.http().clearRequests();
        // This source has both the flag and the "shared_" prefix, so the test doesn't settle which
        // of them keeps it from being sent.
        IptvProvider shared = xtream("shared_x");
        shared.shared = true;
        IptvProvider emby = xtream("e");
        emby.kind = ProviderKind::emby;
        IptvProvider plex = xtream("p");
        plex.kind = ProviderKind::plex;
        // All three report success without a request. The pull reads every kind but "m3u" as
        // xtream, so a stored emby or plex source would come back as the wrong kind.
        for (const auto &p : {shared, emby, plex})
            QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(p)).ok());
        QCOMPARE(f.account.server.http().requests().size(), qsizetype(0));
    }

    void providerUpsertAndDeleteFailures()
    {
        SignedIn f;
        // A failing look-up counts as none: a create follows.
        f.account.server.fail("GET", "/api/collections/providers/*", 500);
        // The fault covers GET alone, so the create that follows gets through. If the look-up
        // fails while a record does exist, this path can leave a second one.
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(xtream("a"))).ok());
        QCOMPARE(f.records("providers").size(), qsizetype(1));
        f.account.server.clearFaults();
        // A failing update is not retried as a create and reaches the caller.
        f.account.server.fail("PATCH", "/api/collections/providers/*", 400);
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(xtream("a"))).failed());
        QCOMPARE(f.records("providers").size(), qsizetype(1));
        f.account.server.fail("DELETE", "/api/collections/providers/*", 500);
        // The look-up works again by now and finds the record, so the failure comes from the
        // DELETE itself. The record is still there for the next attempt.
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().remove("a")).failed());
        f.account.server.clearFaults();
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().remove("a")).ok());
        QVERIFY(f.records("providers").isEmpty());
        // Removing a source the cloud doesn't know is a success, so a removal can be repeated
        // without harm.
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().remove("gone")).ok());
    }

    // The seeded record belongs to alice and matches the id exactly, so a look-up would have found
    // it. It survives because the id's prefix ends the call before any request goes out.
    void providerDeleteIgnoresSharedIds()
    {
        SignedIn f;
        f.seed("providers", {{"clientId", "shared_1"}});
        f.account.server.http().clearRequests();
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().remove("shared_1")).ok());
        QCOMPARE(f.account.server.http().requests().size(), qsizetype(0));
        QCOMPARE(f.records("providers").size(), qsizetype(1));
    }

    // Adding never looks for an existing record, so two adds of one channel make two records. The
    // pull folds them into a set, and remove has to delete every match or the channel would come
    // back with the next pull.
    void favouritesAddAndRemoveEveryDuplicate()
    {
        SignedIn f;
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().add("a:1")).ok());
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().add("a:1")).ok());
        // This id holds a quote and a backslash, the two characters that would break a quoted
        // filter if they went in as they are. It must be stored unchanged, outlast the removal of
        // "a:1", and then be found by its own removal.
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().add("a:\"2\\")).ok());
        QCOMPARE(f.records("favorites").size(), qsizetype(3));
        QCOMPARE(f.records("favorites")[0].value("owner").toString(), f.alice);
        // The set stands in parentheses because the preprocessor doesn't treat braces as grouping:
        // the comma inside would otherwise split it into two macro arguments.
        QCOMPARE(runTask(f.repo->area<FavoritesCloud>().pull()).value(), (QSet<QString>{"a:1", "a:\"2\\"}));

        QVERIFY(runTask(f.repo->area<FavoritesCloud>().remove("a:1")).ok());
        QCOMPARE(field(f.records("favorites"), "channelId"), QStringList{"a:\"2\\"});
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().remove("a:1")).ok());   // nothing there: swallowed
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().remove("a:\"2\\")).ok());
        QVERIFY(f.records("favorites").isEmpty());

        // With every method failing, add and remove still report success, while pull passes the
        // failure on. Callers of the two writes get no sign that the cloud missed a change.
        f.account.server.fail("*", "/api/collections/favorites/*", 500);
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().add("a:3")).ok());
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().remove("a:3")).ok());
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().pull()).failed());
    }

    // Pushing a channel again updates the time on its record instead of adding another. Pushing a,
    // b, c, a leaves three records and pulls as a, c, b.
    void recentsUpsertByChannelAndPullNewestFirst()
    {
        SignedIn f;
        for (const QString id : {"a", "b", "c", "a"})
            QVERIFY(runTask(f.repo->area<RecentsCloud>().push(id)).ok());
        QCOMPARE(f.records("recents").size(), qsizetype(3));
        // The update keeps the record in its place, so the first one stored is still "a".
        const QJsonObject a = f.records("recents")[0];
        QCOMPARE(a.value("title").toString(), QString(""));
        // The time goes out in the ISO form, with a T and a Z, and must be readable by the same
        // parser that takes the server's blank form.
        QVERIFY(a.value("lastWatched").toString().endsWith("Z"));
        QVERIFY(a.value("lastWatched").toString().contains("T"));
        QVERIFY(parseServerTime(a.value("lastWatched").toString()));
        QCOMPARE(runTask(f.repo->area<RecentsCloud>().pull()).value(), (QStringList{"a", "c", "b"}));

        // A second device's record of the same channel counts once, in its newest place.
        f.seed("recents", {{"channelId", "b"}, {"lastWatched", "2999-01-01T00:00:00.000Z"}});
        // Now "b" has two records, and the one from 2999 puts it first while its older one is
        // dropped. "old" falls behind everything pushed in this test, giving b, a, c, old.
        f.seed("recents", {{"channelId", "old"}, {"lastWatched", "2000-01-01T00:00:00.000Z"}});
        QCOMPARE(runTask(f.repo->area<RecentsCloud>().pull()).value(), (QStringList{"b", "a", "c", "old"}));

        f.account.server.fail("GET", "/api/collections/recents/*", 500);
        QVERIFY(runTask(f.repo->area<RecentsCloud>().push("d")).ok());   // the look-up failed: a create, swallowed if it fails
        QVERIFY(runTask(f.repo->area<RecentsCloud>().pull()).failed());
    }

    // The app counts in seconds and the records in milliseconds, so 130 goes out as 130000. The
    // second push under the same key replaces the first position.
    void playbackUpsertDeleteAndPull()
    {
        SignedIn f;
        PlaybackPosition p{125, 3600, 42, "Film", QString("a:series:9")};
        QVERIFY(runTask(f.repo->area<PlaybackCloud>().push("a:vod:1", p)).ok());
        p.positionSeconds = 130;
        QVERIFY(runTask(f.repo->area<PlaybackCloud>().push("a:vod:1", p)).ok());
        QCOMPARE(f.records("playback_positions").size(), qsizetype(1));
        const QJsonObject record = f.records("playback_positions")[0];
        QCOMPARE(record.value("positionMs").toInteger(), qint64(130000));
        QCOMPARE(record.value("durationMs").toInteger(), qint64(3600000));
        QCOMPARE(record.value("title").toString(), QString("Film"));
        QCOMPARE(record.value("key").toString(), QString("a:vod:1"));

        // Reading back drops the fraction instead of rounding: 61999 ms is 61 seconds, and 1500.7
        // ms is 1 second. No series key is in the record, so the position has none either.
        f.seed("playback_positions", {{"key", "a:episode:7"}, {"positionMs", 61999}, {"durationMs", 1500.7},
                                      {"title", "Ep"}, {"updated", "2024-05-01 10:00:00.123Z"}});
        // A time that can't be read doesn't cost the position: the entry stays in the map with
        // updatedAtMs at 0, which sorts as older than any real time.
        f.seed("playback_positions", {{"key", "a:vod:bad"}, {"positionMs", 1000}, {"updated", "soon"}});
        auto pulled = runTask(f.repo->area<PlaybackCloud>().pull());
        QVERIFY2(pulled.ok(), qPrintable(pulled.message()));
        const auto map = pulled.value();
        QCOMPARE(map.size(), qsizetype(3));
        const PlaybackPosition ep = map.value("a:episode:7");
        QCOMPARE(ep.positionSeconds, qint64(61));
        QCOMPARE(ep.durationSeconds, qint64(1));
        QCOMPARE(ep.title, QString("Ep"));
        QCOMPARE(ep.seriesKey, std::optional<QString>());
        QCOMPARE(ep.updatedAtMs,
                 QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(map.value("a:vod:bad").updatedAtMs, qint64(0));
        QVERIFY(map.value("a:vod:1").updatedAtMs > 0);   // stamped by the server

        QVERIFY(runTask(f.repo->area<PlaybackCloud>().remove("a:vod:1")).ok());
        QVERIFY(runTask(f.repo->area<PlaybackCloud>().remove("a:vod:absent")).ok());
        // Three records less the one deleted. Removing the absent key changed nothing and was no
        // failure.
        QCOMPARE(f.records("playback_positions").size(), qsizetype(2));
        f.account.server.fail("GET", "/api/collections/playback_positions/*", 500);
        QVERIFY(runTask(f.repo->area<PlaybackCloud>().pull()).failed());
    }

    // An empty optional means the stored data can't be used, while default preferences mean the
    // record is there but holds no data. A caller has to keep the two apart.
    void channelPrefsData_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<std::optional<ChannelPrefs>>("expected");
        ChannelPrefs set;
        set.languages = {"en"};
        set.hiddenChannels = {"a:1"};
        set.setupCompleted = true;
        QTest::addRow("object") << QJsonValue(set.toJson()) << std::optional<ChannelPrefs>(set);
        // The data may also arrive as text that holds the JSON. It is parsed then and gives the
        // same preferences as the object itself.
        QTest::addRow("text holding an object")
            << QJsonValue(QString::fromUtf8(QJsonDocument(set.toJson()).toJson())) << std::optional<ChannelPrefs>(set);
        QTest::addRow("no data") << QJsonValue(QJsonValue::Undefined) << std::optional<ChannelPrefs>(ChannelPrefs{});
        QTest::addRow("null data") << QJsonValue(QJsonValue::Null) << std::optional<ChannelPrefs>(ChannelPrefs{});
        // Text must hold an object, so a valid JSON array still answers none. A field of the wrong
        // type spoils the whole record; it is not replaced by that field's default.
        QTest::addRow("text that is no object") << QJsonValue("[1]") << std::optional<ChannelPrefs>();
        QTest::addRow("wrong field type") << QJsonValue(QJsonObject{{"languages", 3}}) << std::optional<ChannelPrefs>();
    }
    void channelPrefsData()
    {
        QFETCH(QJsonValue, data);
        QFETCH(std::optional<ChannelPrefs>, expected);
        SignedIn f;
        QJsonObject record{{"providerId", "p1"}};
        // Undefined marks the row in which the field is left out altogether, since JSON has no
        // such value to store.
        if (!data.isUndefined())
            record.insert("data", data);
        f.seed("channel_prefs", record);
        // A second source's record with other languages shows that the pull chooses by providerId
        // and doesn't just take whichever record it finds.
        f.seed("channel_prefs", {{"providerId", "p2"}, {"data", QJsonObject{{"languages", QJsonArray{"fr"}}}}});
        QCOMPARE(runTask(f.repo->area<ChannelPrefsCloud>().pull("p1")).value(), expected);
    }

    // One record is kept for each source, and a second push replaces its data. Pulling what was
    // pushed must give equal preferences, with nothing lost on the way through JSON.
    void channelPrefsPushUpsertsAndPullAnswersNone()
    {
        SignedIn f;
        QVERIFY(!runTask(f.repo->area<ChannelPrefsCloud>().pull("p1")).value());   // no record
        ChannelPrefs prefs;
        prefs.categories = {"news"};
        QVERIFY(runTask(f.repo->area<ChannelPrefsCloud>().push("p1", prefs)).ok());
        prefs.setupCompleted = true;
        QVERIFY(runTask(f.repo->area<ChannelPrefsCloud>().push("p1", prefs)).ok());
        QCOMPARE(f.records("channel_prefs").size(), qsizetype(1));
        QCOMPARE(f.records("channel_prefs")[0].value("providerId").toString(), QString("p1"));
        QCOMPARE(runTask(f.repo->area<ChannelPrefsCloud>().pull("p1")).value(), std::optional<ChannelPrefs>(prefs));
        // Unlike the pulls of sources, favourites, recents and positions, this one turns a server
        // failure into a success without a value. A caller can't tell it from a source that has no
        // record yet.
        f.account.server.fail("GET", "/api/collections/channel_prefs/*", 500);
        auto failed = runTask(f.repo->area<ChannelPrefsCloud>().pull("p1"));
        QVERIFY(failed.ok());
        QVERIFY(!failed.value());
    }

    // Subtitle preferences have no key besides their owner, so the second push finds the first
    // record and replaces its data: 44 takes the place of 40.
    void subtitlePrefsOnTheFirstRecord()
    {
        SignedIn f;
        QVERIFY(!runTask(f.repo->area<SubtitlePrefsCloud>().pull()).value());
        QVERIFY(runTask(f.repo->area<SubtitlePrefsCloud>().push({{"fontSize", 40}})).ok());
        QVERIFY(runTask(f.repo->area<SubtitlePrefsCloud>().push({{"fontSize", 44}})).ok());
        QCOMPARE(f.records("subtitle_prefs").size(), qsizetype(1));
        QCOMPARE(f.records("subtitle_prefs")[0].value("owner").toString(), f.alice);
        QCOMPARE(runTask(f.repo->area<SubtitlePrefsCloud>().pull()).value(), std::optional<QJsonObject>(QJsonObject{{"fontSize", 44}}));

        f.account.server.clearRecords("subtitle_prefs");
        // Data stored as text is unpacked here too, and just the fields it holds come back, with
        // no defaults filled in.
        f.seed("subtitle_prefs", {{"data", R"({"bgOpacity": 0.2})"}});
        QCOMPARE(runTask(f.repo->area<SubtitlePrefsCloud>().pull()).value(), std::optional<QJsonObject>(QJsonObject{{"bgOpacity", 0.2}}));
        f.account.server.clearRecords("subtitle_prefs");
        // Null data answers none here, whereas channel preferences answer their defaults for the
        // same record. A failing request below answers none as well.
        f.seed("subtitle_prefs", {{"data", QJsonValue::Null}});
        QVERIFY(!runTask(f.repo->area<SubtitlePrefsCloud>().pull()).value());
        f.account.server.fail("GET", "/api/collections/subtitle_prefs/*", 500);
        QVERIFY(!runTask(f.repo->area<SubtitlePrefsCloud>().pull()).value());
    }

    // The order of the keys is checked in the bodies as they were sent. The records the server
    // hands back wouldn't show it, because QJsonObject keeps its keys sorted by name.
    void recordsSentInFieldOrder()
    {
        SignedIn f;
        f.account.server.http().clearRequests();
        QVERIFY(runTask(f.repo->area<SubtitlePrefsCloud>().push(SubtitlePrefs{}.toJson())).ok());
        QVERIFY(runTask(f.repo->area<SubtitlePrefsCloud>().push(SubtitlePrefs{}.toJson())).ok());  // the update
        ChannelPrefs prefs;
        prefs.languages = {"fr"};
        QVERIFY(runTask(f.repo->area<ChannelPrefsCloud>().push("p1", prefs)).ok());
        QVERIFY(runTask(f.repo->area<PlaybackCloud>().push("a:vod:1", PlaybackPosition{5, 100, 1, "T", {}})).ok());
        QVERIFY(runTask(f.repo->area<ProvidersCloud>().upsert(sources::xtream("x1", "http://x", "u"))).ok());

        // By collection, then by request in the order sent, then by JSON object within the body,
        // the outer one first and the nested data after it.
        QMap<QString, QList<QList<QStringList>>> sent;
        // Look-ups are skipped, since only creates and updates carry a record. The path starts
        // with a slash, so section 0 is empty and section 3 of /api/collections/providers/records
        // is "providers".
        for (const CapturedRequest &request : f.account.server.http().requests())
            if (request.method == "POST" || request.method == "PATCH")
                sent[request.path.section('/', 3, 3)] << jsonKeyOrders(request.body);
        const QList<QStringList> subtitles{{"owner", "data"},
                                           {"fontSize", "bgOpacity", "textColor", "audioLang", "subtitleLang",
                                            "playbackSpeed", "autoSkipIntro", "autoSkipCredits", "autoDownloadNext"}};
        // The first push creates and the second updates. Both send the complete record, owner
        // included, so one expected list serves for both.
        QCOMPARE(sent.value("subtitle_prefs").size(), qsizetype(2));
        QCOMPARE(sent.value("subtitle_prefs").value(0), subtitles);
        QCOMPARE(sent.value("subtitle_prefs").value(1), subtitles);
        QCOMPARE(sent.value("channel_prefs").value(0),
                 (QList<QStringList>{{"owner", "providerId", "data"},
                                     {"languages", "categories", "hiddenGroups", "hiddenChannels", "setupCompleted"}}));
        // Neither a time nor a series key is sent. That is why a pulled position gets its time
        // from the server's stamp.
        QCOMPARE(sent.value("playback_positions").value(0),
                 (QList<QStringList>{{"owner", "key", "title", "positionMs", "durationMs"}}));
        QCOMPARE(sent.value("providers").value(0),
                 (QList<QStringList>{{"owner", "clientId", "name", "kind", "server", "username", "password",
                                      "connectionLimit", "m3uUrl"}}));
    }

    // A store's pull still waiting when the container goes ends there, and the sign-in's background refresh
    // ends with its connection: nothing is left holding the account's client.
    void aPullStillWaitingEndsWithTheContainer()
    {
        // SignedIn won't do here: its constructor makes the container at once, and the refresh
        // must find the server already hanging when the restored sign-in sends it.
        AccountFixture account;
        account.addSignedInUser("alice@example.com");
        account.server.hang("POST", "/api/collections/users/auth-refresh");
        account.server.hang("GET", "/api/collections/subtitle_prefs/records");
        auto container = account.container();
        auto repo = runTask(container->readAsync(syncRepoProvider));
        QVERIFY2(repo.ok(), qPrintable(repo.message()));
        const std::weak_ptr<RecordApiClient> client = repo.value()->connection()->sharedClient();
        // The test's own hold on the repo has to go, or the client would outlive the container
        // whatever the container did.
        repo = {};
        [[maybe_unused]] const auto loading = container->read(subtitlePrefsProvider);
        // The container may go only once the request has reached the server; before that there
        // would be no waiting pull to end.
        QVERIFY(waitUntil([&] {
            return account.server.http().count("GET", "/api/collections/subtitle_prefs/records") == 1;
        }));
        container.reset();
        // Checked with no wait in between, so letting go has to be finished by the time reset
        // returns.
        QVERIFY(client.expired());
    }

    // Neither pulling nor removing reaches over to another user's favourites. Bob's record is
    // seeded directly on the server because f.seed would make alice its owner.
    void anotherAccountsRecordsStayUnseen()
    {
        SignedIn f;
        const QString bob = f.account.server.addUser("bob@example.com", "pw-bob");
        f.account.server.seed("favorites", {{"owner", bob}, {"channelId", "bob:1"}});
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().pull()).value().isEmpty());
        // To alice the channel simply isn't there, so her removal succeeds and bob's record stays.
        QVERIFY(runTask(f.repo->area<FavoritesCloud>().remove("bob:1")).ok());
        QCOMPARE(f.records("favorites").size(), qsizetype(1));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSyncRepo)
#include "tst_sync_repo.moc"
