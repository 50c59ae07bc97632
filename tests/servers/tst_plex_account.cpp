// The Plex account: sign-in, PIN linking, the account check, its servers from the resources XML, the
// linked account's storage, the watchlist and Discover.

#include "test_main.h"
#include "container_builder.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/servers/plex_discover.h"
#include "fake_plex_server.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"

#include <QElapsedTimer>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// plex.tv, discover and metadata on one fake, with one account.
struct PlexTv
{
    FakeServer http;
    FakePlexTv tv{http};
    QString token = tv.addAccount("alice", "pässword", "alice@example.com", "alice");

    PlexTv() { PlexClient::setServices({http.url(), http.url() + "/", http.url(), "Plex", http.url() + "/link"}); }
    ~PlexTv() { PlexClient::setServices({}); }
};

struct AccountStore
{
    std::shared_ptr<MemoryPrefStore> prefs = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<ProviderContainer> container;

    AccountStore() { restart(); }
    void restart()
    {
        container.reset();
        container = ContainerBuilder().withPrefs(prefs).withCredentials(credentials).build();
    }
    [[nodiscard]] PlexAccount account() { return runTask(container->readAsync(plexAccountProvider)).value(); }
};

QByteArray device(const QByteArray &attributes, const QByteArray &connections)
{
    return "<MediaContainer size=\"1\"><Device " + attributes + ">" + connections + "</Device></MediaContainer>";
}

}  // namespace

class TestPlexAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resources_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QList<PlexServerEntry>>("expected");
        const QByteArray local = "<Connection protocol='http' uri='http://192.168.1.5:32400' local='1'/>";
        const QByteArray remote = "<Connection protocol='https' uri='https://1-2-3-4.abc.plex.direct:32400' local='0'/>";
        QTest::addRow("remote https chosen over a local one first")
            << device("name='Den' clientIdentifier='m1' provides='client,server'", local + remote)
            << QList<PlexServerEntry>{{"https://1-2-3-4.abc.plex.direct:32400", "m1", "Den", {}}};
        QTest::addRow("only a local http connection")
            << device("name='Den' clientIdentifier='m1' provides='server'", local)
            << QList<PlexServerEntry>{{"http://192.168.1.5:32400", "m1", "Den", {}}};
        QTest::addRow("local https is not remote")
            << device("name='Den' clientIdentifier='m1' provides='server'",
                      local + "<Connection uri='https://192-168-1-5.abc.plex.direct:32400' local='1'/>")
            << QList<PlexServerEntry>{{"http://192.168.1.5:32400", "m1", "Den", {}}};
        QTest::addRow("no clientIdentifier: left out")
            << device("name='Den' provides='server'", local) << QList<PlexServerEntry>{};
        QTest::addRow("a player is no server")
            << device("name='TV' clientIdentifier='p1' provides='player,client'", local) << QList<PlexServerEntry>{};
        QTest::addRow("no connection with a uri")
            << device("name='Den' clientIdentifier='m1' provides='server'", "<Connection address='x'/>")
            << QList<PlexServerEntry>{};
        QTest::addRow("no name") << device("clientIdentifier='m1' provides='server'", local)
                                 << QList<PlexServerEntry>{{"http://192.168.1.5:32400", "m1", "Plex", {}}};
        QTest::addRow("a nested Connection is not the device's")
            << device("name='Den' clientIdentifier='m1' provides='server'", "<Other>" + remote + "</Other>" + local)
            << QList<PlexServerEntry>{{"http://192.168.1.5:32400", "m1", "Den", {}}};
        QTest::addRow("devices anywhere, in order")
            << QByteArray("<MediaContainer><Group><Device name=\"A\" clientIdentifier=\"a\" provides=\"server\">" + local
                          + "</Device></Group><Device name=\"B\" clientIdentifier=\"b\" provides=\"server\">" + remote
                          + "</Device></MediaContainer>")
            << QList<PlexServerEntry>{{"http://192.168.1.5:32400", "a", "A", {}}, {"https://1-2-3-4.abc.plex.direct:32400", "b", "B", {}}};
        QTest::addRow("a shared server's own token")
            << device("name='Loft' clientIdentifier='m2' provides='server' owned='0' accessToken=' srv-tok '", local)
            << QList<PlexServerEntry>{{"http://192.168.1.5:32400", "m2", "Loft", "srv-tok"}};
        QTest::addRow("empty document") << QByteArray("<MediaContainer size=\"0\"/>") << QList<PlexServerEntry>{};
    }
    void resources()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QList<PlexServerEntry>, expected);
        QCOMPARE(plex::serversFromResources(xml), expected);
    }

    void malformedResourcesFail()
    {
        for (const QByteArray &xml : {QByteArray("<MediaContainer><Device name=\"x\">"), QByteArray("not xml at all"),
                                      QByteArray("{\"MediaContainer\":{}}"), QByteArray()}) {
            try {
                (void)plex::serversFromResources(xml);
                QFAIL(xml.constData());
            } catch (const Exception &e) {
                QVERIFY2(e.message().contains("line"), qPrintable(e.message()));
            }
        }
    }

    void listServersThroughTheService()
    {
        PlexTv plex;
        plex.tv.setResources(FakePlexTv::resourcesXml("Den", "m1", {{"http://192.168.1.5:32400", true},
                                                                    {"https://1-2-3-4.m1.plex.direct:8443", false}}));
        auto servers = runTask(PlexClient::listServers(plex.token));
        QVERIFY2(servers.ok(), qPrintable(servers.message()));
        QCOMPARE(servers.value(), (QList<PlexServerEntry>{{"https://1-2-3-4.m1.plex.direct:8443", "m1", "Den", {}}}));
        QCOMPARE(plex.http.last().rawQuery, QString("includeHttps=1&includeRelay=1"));
        QCOMPARE(plex.http.last().header("X-Plex-Token"), plex.token.toUtf8());

        auto refused = runTask(PlexClient::listServers("wrong"));
        QCOMPARE(refused.errorAs<HttpException>()->status(), 401);
        plex.tv.setResources("<MediaContainer><Device");
        QVERIFY(runTask(PlexClient::listServers(plex.token)).failed());
    }

    void signIn()
    {
        PlexTv plex;
        auto token = runTask(PlexClient::signIn("alice", "pässword"));
        QVERIFY2(token.ok(), qPrintable(token.message()));
        QCOMPARE(token.value(), plex.token);
        QCOMPARE(plex.http.last().header("Authorization"), "Basic " + QByteArray("alice:p\xc3\xa4ssword").toBase64());
        QVERIFY(plex.http.last().header("X-Plex-Token").isEmpty());
        QCOMPARE(plex.http.last().header("X-Plex-Product"), QByteArray("Velmorane"));

        QCOMPARE(runTask(PlexClient::signIn("alice", "wrong")).errorAs<HttpException>()->status(), 401);
        plex.http.on("POST", "/users/sign_in.json", FakeReply::json(QJsonObject{{"user", QJsonObject{{"authToken", ""}}}}, 201));
        QCOMPARE(runTask(PlexClient::signIn("alice", "pässword")).message(), QString("Plex did not return an auth token"));
    }

    void basicCredentials_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("ASCII") << "bob" << "pw" << QByteArray("bob:pw");
        QTest::addRow("Latin-1 letters") << "jos\u00e9" << "\u00ff" << QByteArray("jos\xc3\xa9:\xc3\xbf");
        QTest::addRow("beyond U+00FF") << "\u0142ukasz" << "\u00e9" << QByteArray("\xc5\x82ukasz:\xc3\xa9");
    }
    void basicCredentials()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, bytes);
        QCOMPARE(PlexClient::basicCredentials(user, password), "Basic " + bytes.toBase64());
    }

    void pinLinking()
    {
        PlexTv plex;
        plex.tv.claimPinAfter(11, plex.token);
        auto start = runTask(PlexClient::startPinAuth({.interval = 20ms, .attempts = 150}));
        QVERIFY2(start.ok(), qPrintable(start.message()));
        // The short code: the link page takes no other.
        QCOMPARE(start.value().code, QString("7XK2"));
        QCOMPARE(plex.http.last().rawQuery, QString("strong=false"));
        QVERIFY(plex.http.last().header("X-Plex-Token").isEmpty());
        QElapsedTimer clock;
        clock.start();
        auto token = runTask(start.value().poll());
        QVERIFY2(token.ok(), qPrintable(token.message()));
        QCOMPARE(token.value(), plex.token);
        QCOMPARE(plex.tv.pinPolls(), 11);
        QVERIFY2(clock.elapsed() >= 11 * 19, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(plex.http.last().path, "/api/v2/pins/" + QString::number(start.value().pinId));
    }

    void pinPollSwallowsFailuresThenTimesOut()
    {
        PlexTv plex;
        auto start = runTask(PlexClient::startPinAuth({.interval = 10ms, .attempts = 6}));
        int polls = 0;
        plex.http.on("GET", "/api/v2/pins/*", [&](const CapturedRequest &) {
            ++polls;
            return polls % 2 ? FakeReply::withStatus(500) : FakeReply::text("{broken", 200, "application/json");
        });
        auto token = runTask(start.value().poll());
        QCOMPARE(token.message(), QString("PIN authorization timed out — try again from Settings."));
        QCOMPARE(polls, 6);
    }

    void cancelledPinAdoptsNothing()
    {
        PlexTv plex;
        plex.tv.claimPinAfter(1, plex.token);
        auto start = runTask(PlexClient::startPinAuth({.interval = 300ms, .attempts = 150}));
        const CancelToken cancel = start.value().cancel;
        QTimer::singleShot(50, [cancel] { cancel.cancel(); });
        QElapsedTimer clock;
        clock.start();
        // The wait ends at the cancel, not after the interval, and the claimed PIN is never asked for.
        auto token = runTask(start.value().poll());
        QVERIFY(token.failed());
        QVERIFY2(clock.elapsed() < 290, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(plex.tv.pinPolls(), 0);

        // A token that arrives after the cancel is dropped.
        auto late = runTask(PlexClient::startPinAuth({.interval = 10ms, .attempts = 150}));
        plex.http.on("GET", "/api/v2/pins/*",
                     FakeReply::json(QJsonObject{{"id", late.value().pinId}, {"authToken", plex.token}}).after(200ms));
        const CancelToken lateCancel = late.value().cancel;
        QTimer::singleShot(80, [lateCancel] { lateCancel.cancel(); });
        auto dropped = runTask(late.value().poll());
        QVERIFY(dropped.failed());
        QVERIFY2(dropped.message().contains("cancel"), qPrintable(dropped.message()));
    }

    void pinWithoutCode()
    {
        PlexTv plex;
        plex.http.on("POST", "/api/v2/pins", FakeReply::json(QJsonObject{{"id", 5}}, 201));
        QCOMPARE(runTask(PlexClient::startPinAuth()).message(), QString("Plex did not return a PIN code"));
    }

    void verifyAccount()
    {
        PlexTv plex;
        QCOMPARE(runTask(PlexClient::verifyAccount(plex.token)).value(), QString("alice@example.com"));
        const QString noEmail = plex.tv.addAccount("bob", "pw", {}, "bobby");
        QCOMPARE(runTask(PlexClient::verifyAccount(noEmail)).value(), QString("bobby"));
        QCOMPARE(runTask(PlexClient::verifyAccount("nope")).errorAs<HttpException>()->status(), 401);
    }

    void linkedAccountIsStored()
    {
        PlexTv plex;
        AccountStore store;
        QVERIFY(!store.account().signedIn());
        QVERIFY(runTask(savePlexToken(*store.container, plex.token)).ok());
        QCOMPARE(store.account(), (PlexAccount{plex.token, QString("alice@example.com")}));
        QCOMPARE(store.credentials->entries().value(kPlexAccountTokenCredential), plex.token);
        QVERIFY(!store.prefs->contains("plex_account_token"));
        QCOMPARE(store.prefs->getString("plex_account_email"), std::optional<QString>("alice@example.com"));

        // A token whose check fails is still stored; the e-mail stays as it was.
        QVERIFY(runTask(savePlexToken(*store.container, "unverified")).ok());
        QCOMPARE(store.account().token, std::optional<QString>("unverified"));
        QCOMPARE(store.prefs->getString("plex_account_email"), std::optional<QString>("alice@example.com"));
        store.restart();
        QCOMPARE(store.account(), (PlexAccount{QString("unverified"), QString("alice@example.com")}));

        QVERIFY(runTask(store.container->notifier(plexAccountProvider)->signOut()).ok());
        QCOMPARE(store.account(), PlexAccount{});
        QVERIFY(!store.credentials->entries().contains(kPlexAccountTokenCredential));
        store.restart();
        QVERIFY(!store.account().signedIn());
        QVERIFY(!store.prefs->contains("plex_account_email"));
    }

    void olderTokenMovesToTheCredentialStore()
    {
        AccountStore store;
        store.prefs->setString("plex_account_token", "legacy-tok");
        store.prefs->setString("plex_account_email", "old@example.com");
        QCOMPARE(store.account(), (PlexAccount{QString("legacy-tok"), QString("old@example.com")}));
        QVERIFY(!store.prefs->contains("plex_account_token"));
        QCOMPARE(store.credentials->entries().value(kPlexAccountTokenCredential), QString("legacy-tok"));
    }

    void watchlist()
    {
        PlexTv plex;
        plex.tv.setWatchlist({{{"ratingKey", "5d776b"}, {"title", "Glass Meridian"}, {"type", "movie"}, {"year", 2022}}});
        auto items = runTask(PlexClient("", plex.token).watchlist());
        QCOMPARE(items.value().size(), 1);
        QCOMPARE(plex.http.last().path, QString("/library/sections/watchlist/all"));
        QCOMPARE(plex.http.last().rawQuery,
                 QString("X-Plex-Container-Start=0&X-Plex-Container-Size=60&includeFields=thumb%2Cart%2Cyear%2Ctype%2Ctitle%2CratingKey"));
        QCOMPARE(runTask(PlexClient("", "bad").watchlist()).value(), QList<PlexItem>{});
        plex.http.on("GET", "/library/sections/watchlist/all", FakeReply::json(QJsonObject{{"size", 1}}));
        QCOMPARE(runTask(PlexClient("", plex.token).watchlist()).value(), QList<PlexItem>{});
    }

    void discover()
    {
        PlexTv plex;
        plex.tv.setSearchResults({{{"ratingKey", "a1"}, {"title", "Winter Signal"}}, {{"ratingKey", "a2"}, {"title", "Winter Light"}}});
        auto found = runTask(PlexDiscover::search("winter", plex.token));
        QCOMPARE(found.value().size(), 2);
        QCOMPARE(plex.http.last().rawQuery, QString("query=winter&limit=5&searchTypes=movies%2Ctv"));
        const HttpHeaders expected{{"Accept", "application/json"}, {"X-Plex-Token", plex.token.toUtf8()},
                                   {"X-Plex-Client-Identifier", PlexClient::clientIdentifier()}, {"X-Plex-Product", "Velmorane"}};
        QCOMPARE(PlexDiscover::headers(plex.token), expected);

        QVERIFY(runTask(PlexDiscover::setWatchlist(true, "a1", plex.token)).value());
        QCOMPARE(plex.http.last().method, QByteArray("PUT"));
        QCOMPARE(plex.tv.watchlistKeys(), QStringList{"a1"});
        QVERIFY(runTask(PlexDiscover::setWatchlist(false, "a1", plex.token)).value());
        QCOMPARE(plex.http.last().path, QString("/actions/removeFromWatchlist"));
        QVERIFY(plex.tv.watchlistKeys().isEmpty());
        QVERIFY(!runTask(PlexDiscover::setWatchlist(true, "a1", "bad")).value());
        QCOMPARE(runTask(PlexDiscover::search("winter", "bad")).value(), QList<PlexItem>{});
    }

    void searchReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::addRow("results without Metadata")
            << QByteArray(R"({"MediaContainer":{"SearchResults":[{"SearchResult":[{"score":1},{"Metadata":[1]}]}]}})") << 0;
        QTest::addRow("no container") << QByteArray(R"({"size":0})") << 0;
        QTest::addRow("odd elements skipped")
            << QByteArray(R"({"MediaContainer":{"SearchResults":[5,{"SearchResult":[7,{"Metadata":{"title":"x"}}]}]}})") << 1;
        QTest::addRow("not JSON") << QByteArray("<html/>") << 0;
    }
    void searchReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QCOMPARE(PlexDiscover::searchResults(reply).size(), count);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPlexAccount)
#include "tst_plex_account.moc"
