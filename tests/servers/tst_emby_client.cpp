// The Emby and Jellyfin client against the fake server: the header, the library calls and their
// queries, the URL builders and the account's library rule, sign-in, Emby Connect and the LAN probe.

#include "test_main.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/sources/iptv_provider.h"
#include "platform/install_id.h"
#include "fake_emby_server.h"
#include "task_wait.h"
#include "unreachable.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

QString installDeviceId()
{
    return "velmora-linux-" + installId();
}

// A server with a user signed in and the fake's library.
struct Library
{
    FakeServer http;
    FakeEmbyServer emby{http};
    QString user = emby.addUser("alice", "secret-1");
    QString token = emby.tokenFor(user);

    Library() { emby.seedLibrary(); }
    [[nodiscard]] EmbyJellyfinClient client() const { return EmbyJellyfinClient(emby.url(), token, user, EmbyServerKind::emby); }
};

QStringList names(const QList<EmbyItem> &items)
{
    QStringList out;
    for (const EmbyItem &item : items)
        out.append(item.value("Name").toString());
    return out;
}

}  // namespace

class TestEmbyClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        EmbyJellyfinClient::setAccountToken(std::nullopt);
        EmbyJellyfinClient::setServices({});
        EmbyJellyfinClient::resetLanProbeForTests();
    }

    void mediaBrowserHeader_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("tail");
        QTest::addRow("with a token") << std::optional<QString>("tok-1") << QString(", Token=\"tok-1\"");
        QTest::addRow("empty token") << std::optional<QString>("") << QString();
        QTest::addRow("no token") << std::optional<QString>() << QString();
    }
    void mediaBrowserHeader()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, tail);
        const QString expected = "MediaBrowser Client=\"Velmorane\", Device=\"Linux\", DeviceId=\"" + installDeviceId()
                                 + "\", Version=\"1.0.0\"" + tail;
        QCOMPARE(EmbyJellyfinClient::mediaBrowserHeader(token), expected);

        // And it is what the server sees.
        FakeServer http;
        FakeEmbyServer emby(http);
        EmbyJellyfinClient client(emby.url() + "/", token, "u1", EmbyServerKind::emby);
        runTask(client.validateSession());
        QCOMPARE(QString::fromUtf8(http.last().header("Authorization")), expected);
        QCOMPARE(http.last().header("Accept"), QByteArray("application/json"));
        QCOMPARE(http.last().path, QString("/Users/u1"));
    }

    void twoInstallsStaySignedInSideBySide()
    {
        FakeServer http;
        FakeEmbyServer emby(http);
        const QString alice = emby.addUser("alice", "secret-1");
        QStringList sentDevices;
        const auto signIn = [&](const QString &install) {
            setInstallId(install);
            auto login = runTask(EmbyJellyfinClient::authenticate(emby.url(), "alice", "secret-1"));
            sentDevices.append(QString::fromUtf8(http.last().header("Authorization")).section("DeviceId=\"", 1).section('"', 0, 0));
            return login.ok() ? login.value() : EmbyLogin{};
        };
        const auto signedIn = [&](const EmbyLogin &login) {
            return runTask(EmbyJellyfinClient(emby.url(), login.accessToken, alice, EmbyServerKind::jellyfin).validateSession()).value();
        };
        const QString before = installId();

        const EmbyLogin laptop = signIn("dev-1-laptop");
        const EmbyLogin desktop = signIn("dev-2-desktop");
        QVERIFY(signedIn(laptop));
        QVERIFY(signedIn(desktop));

        // The same install signing in again replaces its own token only, as the server intends.
        const EmbyLogin again = signIn("dev-1-laptop");
        QVERIFY(!signedIn(laptop));
        QVERIFY(signedIn(again));
        QVERIFY(signedIn(desktop));
        QCOMPARE(sentDevices, (QStringList{"velmora-linux-dev-1-laptop", "velmora-linux-dev-2-desktop",
                                           "velmora-linux-dev-1-laptop"}));
        setInstallId(before);
    }

    void libraryCallsSendTheirQueries()
    {
        Library library;
        const EmbyJellyfinClient client = library.client();

        auto movies = runTask(client.movies());
        QVERIFY2(movies.ok(), qPrintable(movies.message()));
        QCOMPARE(names(movies.value()), (QStringList{"Arrival at Dawn", "The Copper Key", "Harbour Lights",
                                                     "Midnight Orchard", "Quiet Engines", "Salt and Stone"}));
        const CapturedRequest request = library.http.last();
        QCOMPARE(request.path, "/Users/" + library.user + "/Items");
        QCOMPARE(request.rawQuery,
                 QString("IncludeItemTypes=Movie&Recursive=true&Fields=Overview%2CGenres%2CStudios%2CProductionYear%2C"
                         "UserData%2CMediaSources%2CRunTimeTicks%2CSeriesName%2CIndexNumber%2CParentIndexNumber%2CPeople%2C"
                         "Taglines%2CDateCreated%2CChildCount%2CCommunityRating%2COfficialRating&StartIndex=0&Limit=500&SortBy=SortName&SortOrder=Ascending"));
        const EmbyItem first = movies.value().first();
        QCOMPARE(first.value("RunTimeTicks").toDouble(), 6720.0 * FakeEmbyServer::kTicksPerSecond);
        QCOMPARE(first.value("MediaSources").toArray().first().toObject().value("Container").toString(), QString("mp4"));

        auto series = runTask(client.series());
        QCOMPARE(names(series.value()), (QStringList{"Northern Line", "Paper Satellites"}));
        QCOMPARE(library.http.last().queryValue("IncludeItemTypes"), QString("Series"));

        auto resume = runTask(client.resumeItems());
        QCOMPARE(names(resume.value()), (QStringList{"The Copper Key", "Salt and Stone", "Orbit 2"}));
        QCOMPARE(library.http.last().queryKeys(), (QList<QString>{"Limit", "Recursive", "Fields"}));
        QCOMPARE(library.http.last().queryValue("Fields"),
                 QString("Overview,Genres,Studios,ProductionYear,UserData,RunTimeTicks,SeriesName,IndexNumber,"
                         "ParentIndexNumber,DateCreated,OfficialRating"));
        QCOMPARE(resume.value().first().value("UserData").toObject().value("PlaybackPositionTicks").toDouble(),
                 1800.0 * FakeEmbyServer::kTicksPerSecond);

        const QString northern = series.value().first().value("Id").toString();
        auto episodes = runTask(client.episodes(northern));
        QCOMPARE(episodes.value().size(), 6);
        QCOMPARE(library.http.last().path, "/Shows/" + northern + "/Episodes");
        QCOMPARE(library.http.last().queryKeys(), (QList<QString>{"UserId", "Fields", "StartIndex", "Limit"}));
        QCOMPARE(library.http.last().queryValue("Fields"),
                 QString("Overview,UserData,RunTimeTicks,IndexNumber,ParentIndexNumber,PremiereDate,ImageTags,"
                         "OfficialRating"));

        auto collections = runTask(client.collections());
        QCOMPARE(names(collections.value()), QStringList{"The Dawn Collection"});
        // Read on to the empty page after the one that held them.
        QCOMPARE(library.http.last().rawQuery,
                 QString("IncludeItemTypes=BoxSet&Recursive=true&SortBy=SortName&SortOrder=Ascending&StartIndex=1"
                         "&Limit=200&Fields=ChildCount%2COverview"));
        const QString dawn = collections.value().first().value("Id").toString();
        auto members = runTask(client.collectionItems(dawn));
        QCOMPARE(names(members.value()), (QStringList{"Arrival at Dawn", "Harbour Lights"}));
        QCOMPARE(library.http.last().queryKeys(),
                 (QList<QString>{"ParentId", "Recursive", "IncludeItemTypes", "SortBy", "SortOrder", "Fields",
                                 "StartIndex", "Limit"}));
        QCOMPARE(library.http.last().queryValue("SortBy"), QString("PremiereDate,SortName"));

        const QString arrival = movies.value().first().value("Id").toString();
        auto similar = runTask(client.similar(arrival));
        QCOMPARE(similar.value().size(), 5);
        QCOMPARE(library.http.last().path, "/Items/" + arrival + "/Similar");
        QCOMPARE(library.http.last().queryKeys(), (QList<QString>{"UserId", "Limit", "Fields"}));
        QCOMPARE(library.http.last().queryValue("Limit"), QString("12"));

        QCOMPARE(names(runTask(client.localTrailers(arrival)).value()), QStringList{"Arrival at Dawn — Trailer"});
        QCOMPARE(library.http.last().path, "/Users/" + library.user + "/Items/" + arrival + "/LocalTrailers");
        QCOMPARE(names(runTask(client.specialFeatures(arrival)).value()), QStringList{"Making the Lighthouse"});

        auto chapters = runTask(client.chapters(arrival));
        QCOMPARE(chapters.value(), (QList<EmbyChapter>{{"Opening", 0}, {"The Storm", 1'200'000}, {"Landfall", 3'600'000}}));
        QCOMPARE(library.http.last().queryValue("Fields"), QString("Chapters"));
    }

    void favourites()
    {
        Library library;
        const EmbyJellyfinClient client = library.client();
        const QString id = runTask(client.movies()).value().first().value("Id").toString();
        QVERIFY(runTask(client.setFavorite(id, true)).value());
        QCOMPARE(library.http.last().method, QByteArray("POST"));
        QCOMPARE(library.http.last().path, "/Users/" + library.user + "/FavoriteItems/" + id);
        QVERIFY(runTask(client.movies()).value().first().value("UserData").toObject().value("IsFavorite").toBool());
        QVERIFY(runTask(client.setFavorite(id, false)).value());
        QCOMPARE(library.http.last().method, QByteArray("DELETE"));
        QVERIFY(!runTask(client.setFavorite("no-such-item", true)).value());
    }

    void serverIdsAreOnePathSegment()
    {
        Library library;
        runTask(library.client().episodes("a b?c#d%"));
        QCOMPARE(library.http.last().path, QString("/Shows/a b?c#d%/Episodes"));
        QVERIFY(library.http.last().rawQuery.startsWith("UserId="));
    }

    void chapterTicks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<EmbyChapter>>("expected");
        QTest::addRow("ticks to ms, fraction dropped")
            << QByteArray(R"({"Chapters":[{"Name":"A","StartPositionTicks":12345678}]})") << QList<EmbyChapter>{{"A", 1234}};
        QTest::addRow("no Chapters") << QByteArray(R"({"Id":"1"})") << QList<EmbyChapter>{};
        QTest::addRow("Chapters not a list") << QByteArray(R"({"Chapters":{"Name":"A"}})") << QList<EmbyChapter>{};
        QTest::addRow("text, negative and missing ticks skipped")
            << QByteArray(R"({"Chapters":[{"Name":"T","StartPositionTicks":"100"},{"Name":"N","StartPositionTicks":-5},)"
                          R"({"Name":"M"},7,{"StartPositionTicks":20000}]})")
            << QList<EmbyChapter>{{"", 2}};
        QTest::addRow("huge ticks skipped") << QByteArray(R"({"Chapters":[{"StartPositionTicks":1e300}]})")
                                            << QList<EmbyChapter>{};
        QTest::addRow("not JSON") << QByteArray("<html>") << QList<EmbyChapter>{};
    }
    void chapterTicks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<EmbyChapter>, expected);
        Library library;
        library.http.on("GET", "/Users/" + library.user + "/Items/x1", FakeReply::text(reply, 200, "application/json"));
        QCOMPARE(runTask(library.client().chapters("x1")).value(), expected);
    }

    // A total no count can be is no total: the list is read to its end all the same.
    void aTotalPastAnyCountIsNoTotal_data()
    {
        QTest::addColumn<QByteArray>("total");
        QTest::addRow("1e20") << QByteArray("99999999999999999999");
        QTest::addRow("-1e20") << QByteArray("-99999999999999999999");
        QTest::addRow("1e300") << QByteArray("1e300");
    }
    void aTotalPastAnyCountIsNoTotal()
    {
        QFETCH(QByteArray, total);
        Library library;
        library.http.on("GET", "/Shows/s1/Episodes", [total](const CapturedRequest &r) {
            const QByteArray items = r.queryValue("StartIndex") == u"0" ? R"([{"Id":"e1"},{"Id":"e2"}])" : "[]";
            return FakeReply::text(R"({"Items":)" + items + R"(,"TotalRecordCount":)" + total + "}", 200,
                                   "application/json");
        });
        const auto episodes = runTask(library.client().episodes("s1"));
        QVERIFY2(episodes.ok(), qPrintable(episodes.message()));
        QCOMPARE(episodes.value().size(), 2);
    }

    void wrongShapesAndFailures()
    {
        Library library;
        const EmbyJellyfinClient client = library.client();
        const QString items = "/Users/" + library.user + "/Items";
        library.http.on("GET", items, FakeReply::json(QJsonObject{{"TotalRecordCount", 0}}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^library: /Users/.*/Items: .*no Items list"));
        auto movies = runTask(client.movies());
        QCOMPARE(movies.message(), QStringLiteral("The server answered with something other than a library list"));
        QCOMPARE(runTask(client.collections()).value(), QList<EmbyItem>{});

        library.http.on("GET", items, FakeReply::withStatus(500));
        QVERIFY(runTask(client.series()).failed());
        QCOMPARE(runTask(client.collectionItems("c")).value(), QList<EmbyItem>{});

        library.http.on("GET", items, FakeReply::text("{\"Items\": [", 200, "application/json"));
        QVERIFY(runTask(client.movies()).errorAs<Exception>().has_value());

        // A list where an object was expected, and an object where a list was: extras take either.
        const QString features = items + "/m1/SpecialFeatures";
        library.http.on("GET", features, FakeReply::json(QJsonObject{{"Items", QJsonArray{QJsonObject{{"Name", "F"}}}}}));
        QCOMPARE(names(runTask(client.specialFeatures("m1")).value()), QStringList{"F"});
        library.http.on("GET", features, FakeReply::json(QJsonObject{{"Name", "odd"}}));
        QCOMPARE(runTask(client.specialFeatures("m1")).value(), QList<EmbyItem>{});

        const EmbyJellyfinClient nowhere(unreachableUrl(), "t", "u", EmbyServerKind::emby);
        QCOMPARE(runTask(nowhere.similar("1")).value(), QList<EmbyItem>{});
        QCOMPARE(runTask(nowhere.localTrailers("1")).value(), QList<EmbyItem>{});
        QCOMPARE(runTask(nowhere.chapters("1")).value(), QList<EmbyChapter>{});
        QVERIFY(!runTask(nowhere.setFavorite("1", true)).value());
        QVERIFY(runTask(nowhere.resumeItems()).failed());
    }

    void validateSession_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addRow("valid token") << "ok" << true;
        QTest::addRow("401") << "revoked" << false;
        QTest::addRow("other status keeps the login") << "500" << true;
        QTest::addRow("unreachable keeps the login") << "unreachable" << true;
        QTest::addRow("empty user id") << "no user" << false;
    }
    void validateSession()
    {
        QFETCH(QString, answer);
        QFETCH(bool, valid);
        Library library;
        QString base = library.emby.url();
        std::optional<QString> user = library.user;
        if (answer == "revoked")
            library.emby.revokeTokens();
        if (answer == "500")
            library.http.on("GET", "/Users/*", FakeReply::withStatus(500));
        if (answer == "unreachable")
            base = unreachableUrl();
        if (answer == "no user")
            user = "";
        library.http.clearRequests();
        auto result = runTask(EmbyJellyfinClient(base, library.token, user, EmbyServerKind::emby).validateSession());
        QVERIFY2(result.ok(), qPrintable(result.message()));
        QCOMPARE(result.value(), valid);
        if (answer == "no user")
            QVERIFY(library.http.requests().isEmpty());
    }

    void urlBuilders_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addRow("emby") << int(ProviderKind::emby) << "api_key";
        QTest::addRow("jellyfin") << int(ProviderKind::jellyfin) << "ApiKey";
    }
    void urlBuilders()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        IptvProvider source;
        source.kind = ProviderKind(kind);
        source.server = "http://media.example:8096";
        source.token = "to+k/en";
        source.userId = "u";
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(source);
        QCOMPARE(client.imageUrl("42", 400), QString("http://media.example:8096/Items/42/Images/Primary?maxWidth=400&quality=85"));
        QCOMPARE(client.streamUrl("42", ""), "http://media.example:8096/Videos/42/stream.mkv?Static=true&" + key
                                                 + "=to%2Bk%2Fen&DeviceId=" + installDeviceId());
        QCOMPARE(client.streamUrl("42", "mp4"), "http://media.example:8096/Videos/42/stream.mp4?Static=true&" + key
                                                    + "=to%2Bk%2Fen&DeviceId=" + installDeviceId());
        source.server = "http://media.example:8096/";
        const EmbyJellyfinClient fromSource = EmbyJellyfinClient::fromProvider(source);
        QCOMPARE(fromSource.baseUrl(), QString("http://media.example:8096/"));
        QCOMPARE(fromSource.http().options().baseUrl, QString("http://media.example:8096"));
        QCOMPARE(EmbyJellyfinClient::fromProvider(IptvProvider{}).baseUrl(), QString());
    }

    void accountLibrary()
    {
        Library library;
        FakeServer lan;
        lan.on("GET", "/System/Info/Public", FakeReply::json(QJsonObject{{"ServerName", "home"}}));
        // Blanks and every trailing "/" are ignored on both sides; anything else is another server.
        EmbyJellyfinClient::setServices({"  " + library.emby.url() + "//  ", lan.url(), {}});
        EmbyJellyfinClient::setAccountToken("acc+tok");
        QVERIFY(EmbyJellyfinClient::isLibraryServer(library.emby.url() + "/"));
        QVERIFY(!EmbyJellyfinClient::isLibraryServer(library.emby.url() + "/emby"));
        QVERIFY(!EmbyJellyfinClient::isLibraryServer(QString()));

        const EmbyJellyfinClient client = library.client();
        QVERIFY(runTask(client.validateSession()).value());
        QCOMPARE(library.http.last().header("X-Velmora-Auth"), QByteArray("acc+tok"));
        QVERIFY(client.imageUrl("42", 300).endsWith("&quality=85&_pbauth=acc%2Btok"));
        QVERIFY(client.streamUrl("42", "ts").endsWith("&DeviceId=" + installDeviceId() + "&_pbauth=acc%2Btok"));

        const EmbyJellyfinClient other(lan.url(), library.token, library.user, EmbyServerKind::emby);
        QVERIFY(!other.imageUrl("42", 300).contains("_pbauth"));
        QVERIFY(!other.http().options().headers.contains(qMakePair(QByteArray("X-Velmora-Auth"), QByteArray("acc+tok"))));

        // Signed out: no proof anywhere.
        EmbyJellyfinClient::setAccountToken("");
        QVERIFY(!client.imageUrl("42", 300).contains("_pbauth"));
        runTask(library.client().validateSession());
        QVERIFY(library.http.last().header("X-Velmora-Auth").isEmpty());

        // Inside the home network the bytes come from the LAN server, without the proof.
        EmbyJellyfinClient::setAccountToken("acc+tok");
        QVERIFY(runTask(EmbyJellyfinClient::probeLan()).value());
        QCOMPARE(client.imageUrl("42", 300), lan.url() + "/Items/42/Images/Primary?maxWidth=300&quality=85");
        QVERIFY(client.streamUrl("42", "ts").startsWith(lan.url() + "/Videos/42/stream.ts?Static=true&api_key="));
        QVERIFY(!client.streamUrl("42", "ts").contains("_pbauth"));
        QVERIFY(other.imageUrl("42", 300).startsWith(lan.url()));
    }

    void probeLanOncePerProcess()
    {
        FakeServer lan;
        lan.on("GET", "/System/Info/Public", FakeReply::json(QJsonObject{{"Id", "x"}}).after(100ms));
        EmbyJellyfinClient::setServices({{}, lan.url() + "/", {}});
        auto first = EmbyJellyfinClient::probeLan();
        auto second = EmbyJellyfinClient::probeLan();
        QVERIFY(runTask(std::move(first)).value());
        QVERIFY(runTask(std::move(second)).value());
        QVERIFY(runTask(EmbyJellyfinClient::probeLan()).value());
        QCOMPARE(lan.count("GET", "/System/Info/Public"), 1);
        QCOMPARE(EmbyJellyfinClient::lanProbeResult(), std::optional<bool>(true));
    }

    void probeLanFailures_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addRow("no LAN address") << "none";
        QTest::addRow("hangs") << "hang";
        QTest::addRow("404") << "404";
        QTest::addRow("unreachable") << "unreachable";
    }
    void probeLanFailures()
    {
        QFETCH(QString, answer);
        FakeServer lan;
        lan.on("GET", "/System/Info/Public", answer == "hang" ? FakeReply::hang() : FakeReply::withStatus(404));
        const QString url = answer == "none" ? QString() : answer == "unreachable" ? unreachableUrl() : lan.url();
        EmbyJellyfinClient::setServices({{}, url, {}});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runTask(EmbyJellyfinClient::probeLan()).value());
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!runTask(EmbyJellyfinClient::probeLan()).value());
        QCOMPARE(lan.requests().size(), answer == "hang" || answer == "404" ? 1 : 0);
    }

    void authenticate()
    {
        Library library;
        auto login = runTask(EmbyJellyfinClient::authenticate(library.emby.url() + "/", "Alice", "secret-1"));
        QVERIFY2(login.ok(), qPrintable(login.message()));
        QCOMPARE(login.value().userId, library.user);
        QVERIFY(!login.value().accessToken.isEmpty());
        const CapturedRequest request = library.http.last();
        QCOMPARE(request.path, QString("/Users/AuthenticateByName"));
        QCOMPARE(request.jsonBody(), (QJsonObject{{"Username", "Alice"}, {"Pw", "secret-1"}}));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!request.header("Authorization").contains("Token="));
        QVERIFY(runTask(EmbyJellyfinClient(library.emby.url(), login.value().accessToken, login.value().userId, EmbyServerKind::emby).movies()).ok());

        auto refused = runTask(EmbyJellyfinClient::authenticate(library.emby.url(), "alice", "wrong"));
        QCOMPARE(refused.errorAs<HttpException>()->status(), 401);

        library.http.on("POST", "/Users/AuthenticateByName", FakeReply::json(QJsonObject{{"AccessToken", "t"}}));
        auto noUser = runTask(EmbyJellyfinClient::authenticate(library.emby.url(), "alice", "secret-1"));
        QCOMPARE(noUser.message(), QString("Server returned no token / user id"));
        library.http.on("POST", "/Users/AuthenticateByName",
                        FakeReply::json(QJsonObject{{"AccessToken", 12}, {"User", QJsonObject{{"Id", 7}}}}));
        QCOMPARE(runTask(EmbyJellyfinClient::authenticate(library.emby.url(), "a", "b")).value(), (EmbyLogin{"12", "7"}));
    }

    void embyConnect()
    {
        FakeServer connectHttp;
        FakeEmbyConnect connect(connectHttp);
        Library library;
        const QString connectUser = connect.addAccount("alice@example.com", "c0nnect&pw");
        connect.linkServer(connectUser, {{"Url", library.emby.url()}, {"Name", "Home"}, {"AccessKey", "key-1"},
                                         {"LocalAddress", "http://192.168.1.5:8096"}, {"SystemId", FakeEmbyServer::kServerId}});
        library.emby.addConnectLink("key-1", connectUser, library.user);
        EmbyJellyfinClient::setServices({{}, {}, connect.url() + "/"});

        auto login = runTask(EmbyJellyfinClient::connectAuthenticate("alice@example.com", "c0nnect&pw"));
        QVERIFY2(login.ok(), qPrintable(login.message()));
        QCOMPARE(login.value().userId, connectUser);
        QCOMPARE(connectHttp.last().path, QString("/service/user/authenticate"));
        QCOMPARE(connectHttp.last().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(connectHttp.last().header("X-Application"), QByteArray("Velmora/1.0"));
        QCOMPARE(connectHttp.last().body, QByteArray("nameOrEmail=alice%40example.com&rawpw=c0nnect%26pw"));

        auto servers = runTask(EmbyJellyfinClient::connectListServers(login.value().accessToken, connectUser));
        QCOMPARE(servers.value().size(), 1);
        QCOMPARE(connectHttp.last().header("X-Connect-UserToken"), login.value().accessToken.toUtf8());
        const QJsonObject server = servers.value().first();

        auto exchanged = runTask(EmbyJellyfinClient::connectExchange(server.value("AccessKey").toString(), connectUser,
                                                                     server.value("Url").toString() + "/"));
        QVERIFY2(exchanged.ok(), qPrintable(exchanged.message()));
        QCOMPARE(exchanged.value().userId, library.user);
        QCOMPARE(library.http.last().rawQuery, "format=json&ConnectUserId=" + connectUser);
        QCOMPARE(library.http.last().header("X-Emby-Token"), QByteArray("key-1"));

        connectHttp.on("POST", "/service/user/authenticate", FakeReply::json(QJsonObject{{"User", QJsonObject{{"Id", "1"}}}}));
        QCOMPARE(runTask(EmbyJellyfinClient::connectAuthenticate("a", "b")).message(), QString("Emby Connect returned no token"));
        library.http.on("GET", "/Connect/Exchange", FakeReply::json(QJsonObject{{"AccessToken", "t"}}));
        QCOMPARE(runTask(EmbyJellyfinClient::connectExchange("key-1", connectUser, library.emby.url())).message(),
                 QString("Server rejected Connect exchange"));
    }

    void streamsPlayFromTheFake()
    {
        Library library;
        const EmbyJellyfinClient client = library.client();
        const EmbyItem movie = runTask(client.movies()).value().first();
        const QString container = movie.value("MediaSources").toArray().first().toObject().value("Container").toString();
        HttpClient http;
        auto stream = runTask(http.get(client.streamUrl(movie.value("Id").toString(), container)));
        QVERIFY2(stream.ok(), qPrintable(stream.message()));
        QCOMPARE(stream.value().body, FakeMedia::testClip().file);
        auto poster = runTask(http.get(client.imageUrl(movie.value("Id").toString(), 300)));
        QVERIFY(poster.value().body.startsWith("\x89PNG"));

        // A failing stream URL never shows its key.
        library.emby.revokeTokens();
        auto refused = runTask(http.get(client.streamUrl(movie.value("Id").toString(), container)));
        QVERIFY(refused.failed());
        QVERIFY2(!refused.message().contains(library.token), qPrintable(refused.message()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestEmbyClient)
#include "tst_emby_client.moc"
