// The Plex Media Server client against the fake server: headers, the library calls, the URL builders,
// and what failures give.

#include "test_main.h"
#include "data/servers/plex_client.h"
#include "data/sources/iptv_provider.h"
#include "platform/install_id.h"
#include "fake_plex_server.h"
#include "task_wait.h"
#include "unreachable.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

struct PlexLibrary
{
    FakeServer http;
    FakePlexServer plex{http};

    PlexLibrary() { plex.seedLibrary(); }
    [[nodiscard]] PlexClient client() const { return PlexClient(plex.url(), plex.token()); }
};

QStringList titles(const QList<PlexItem> &items)
{
    QStringList out;
    for (const PlexItem &item : items)
        out.append(item.value("title").toString());
    return out;
}

}  // namespace

class TestPlexClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commonHeaders()
    {
        const HttpHeaders expected{{"Accept", "application/json"},
                                   {"X-Plex-Client-Identifier", PlexClient::clientIdentifier()},
                                   {"X-Plex-Product", "Velmorane"},
                                   {"X-Plex-Version", "1.0.0"},
                                   {"X-Plex-Platform", "Linux"},
                                   {"X-Plex-Device", "Linux"},
                                   {"X-Plex-Device-Name", "Velmorane"}};
        QCOMPARE(PlexClient::commonHeaders(std::nullopt), expected);
        QCOMPARE(PlexClient::commonHeaders(QString()), expected);
        HttpHeaders withToken = expected;
        withToken.append(qMakePair(QByteArray("X-Plex-Token"), QByteArray("tok")));
        QCOMPARE(PlexClient::commonHeaders(QString("tok")), withToken);
    }

    void libraryCalls()
    {
        PlexLibrary library;
        const PlexClient client = library.client();
        auto sections = runTask(client.sections());
        QVERIFY2(sections.ok(), qPrintable(sections.message()));
        QCOMPARE(titles(sections.value()), (QStringList{"Films", "TV Shows"}));
        QCOMPARE(library.http.last().header("X-Plex-Token"), library.plex.token().toUtf8());
        QCOMPARE(library.http.last().header("X-Plex-Platform"), QByteArray("Linux"));

        auto films = runTask(client.sectionItems("1", 1));
        QCOMPARE(films.value().size(), 6);
        QCOMPARE(library.http.last().path, QString("/library/sections/1/all"));
        QCOMPARE(library.http.last().rawQuery, QString("type=1"));
        const PlexItem first = films.value().first();
        QCOMPARE(first.value("Media").toArray().first().toObject().value("Part").toArray().first().toObject()
                     .value("key").toString().startsWith("/library/parts/"), true);
        auto shows = runTask(client.sectionItems("2", 2));
        QCOMPARE(titles(shows.value()), (QStringList{"Harbor Street", "Quiet Hours"}));

        auto deck = runTask(client.onDeck());
        QCOMPARE(titles(deck.value()), (QStringList{"North of Nowhere", "Hour 3"}));
        QCOMPARE(library.http.last().rawQuery, QString("X-Plex-Container-Size=24"));
        QCOMPARE(deck.value().first().value("viewOffset").toInt(), 2'400'000);

        const QString harbor = shows.value().first().value("ratingKey").toString();
        auto seasons = runTask(client.children(harbor));
        QCOMPARE(titles(seasons.value()), (QStringList{"Season 1", "Season 2"}));
        auto episodes = runTask(client.children(seasons.value().first().value("ratingKey").toString()));
        QCOMPARE(episodes.value().size(), 3);
        QCOMPARE(episodes.value().first().value("grandparentTitle").toString(), QString("Harbor Street"));

        auto collections = runTask(client.collections("1"));
        QCOMPARE(titles(collections.value()), QStringList{"Meridian Stories"});
        auto members = runTask(client.collectionItems(collections.value().first().value("ratingKey").toString()));
        QCOMPARE(titles(members.value()), (QStringList{"Glass Meridian", "A River Apart"}));

        const QString glass = members.value().first().value("ratingKey").toString();
        auto extras = runTask(client.extras(glass));
        QCOMPARE(titles(extras.value()), (QStringList{"Glass Meridian — Trailer", "Scoring the Meridian"}));
        QCOMPARE(library.http.last().rawQuery, QString("includeExtras=1&asyncAugmentMetadata=0"));
        QCOMPARE(runTask(client.extras(harbor)).value(), QList<PlexItem>{});

        auto similar = runTask(client.similar(glass));
        QCOMPARE(similar.value().size(), 5);
        QCOMPARE(library.http.last().path, "/library/metadata/" + glass + "/similar");
        QCOMPARE(library.http.last().rawQuery, QString("X-Plex-Container-Size=12"));
    }

    void extrasOfOddReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addRow("empty Metadata") << QByteArray(R"({"MediaContainer":{"Metadata":[]}})");
        QTest::addRow("Extras not an object") << QByteArray(R"({"MediaContainer":{"Metadata":[{"Extras":[1]}]}})");
        QTest::addRow("no MediaContainer") << QByteArray(R"({"Metadata":[]})");
        QTest::addRow("not JSON") << QByteArray("<html>");
    }
    void extrasOfOddReplies()
    {
        QFETCH(QByteArray, reply);
        PlexLibrary library;
        library.http.on("GET", "/library/metadata/7", FakeReply::text(reply, 200, "application/json"));
        QCOMPARE(runTask(library.client().extras("7")).value(), QList<PlexItem>{});
    }

    // A total no count can be is no total: the list is read to its end all the same.
    void aTotalPastAnyCountIsNoTotal_data()
    {
        QTest::addColumn<QByteArray>("total");
        QTest::addRow("1e20") << QByteArray("99999999999999999999");
        QTest::addRow("-1e20") << QByteArray("-99999999999999999999");
    }
    void aTotalPastAnyCountIsNoTotal()
    {
        QFETCH(QByteArray, total);
        PlexLibrary library;
        library.http.on("GET", "/library/metadata/7/children", [total](const CapturedRequest &r) {
            const QByteArray items = r.header("X-Plex-Container-Start") == "0" ? R"([{"title":"a"},{"title":"b"}])" : "[]";
            return FakeReply::text(R"({"MediaContainer":{"Metadata":)" + items + R"(,"totalSize":)" + total + "}}", 200,
                                   "application/json");
        });
        const auto children = runTask(library.client().children("7"));
        QVERIFY2(children.ok(), qPrintable(children.message()));
        QCOMPARE(titles(children.value()), (QStringList{"a", "b"}));
    }

    void failures()
    {
        PlexLibrary library;
        library.http.on("GET", "/library/sections", FakeReply::json(QJsonObject{{"size", 0}}));
        auto shapeless = runTask(library.client().sections());
        QVERIFY(shapeless.failed());
        QCOMPARE(shapeless.message(), QStringLiteral("The server answered with something other than a library list"));

        // A container without the list is an empty list, as Plex leaves empty lists out.
        library.http.on("GET", "/library/onDeck", FakeReply::json(QJsonObject{{"MediaContainer", QJsonObject{{"size", 0}}}}));
        QCOMPARE(runTask(library.client().onDeck()).value(), QList<PlexItem>{});

        auto badToken = runTask(PlexClient(library.plex.url(), "wrong").sectionItems("1", 1));
        QCOMPARE(badToken.errorAs<HttpException>()->status(), 401);

        const PlexClient nowhere(unreachableUrl(), "tok");
        QVERIFY(runTask(nowhere.sections()).failed());
        QVERIFY(runTask(nowhere.children("1")).failed());
        QCOMPARE(runTask(nowhere.similar("1")).value(), QList<PlexItem>{});
        QCOMPARE(runTask(nowhere.collections("1")).value(), QList<PlexItem>{});
        QCOMPARE(runTask(nowhere.collectionItems("1")).value(), QList<PlexItem>{});
        QCOMPARE(runTask(nowhere.extras("1")).value(), QList<PlexItem>{});
    }

    void imageUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("expected");
        QTest::addRow("relative") << std::optional<QString>("/library/metadata/5/thumb/1")
                                  << QString("http://pms.local:32400/library/metadata/5/thumb/1?X-Plex-Token=tok");
        QTest::addRow("http") << std::optional<QString>("http://img.example/a.jpg") << QString("http://img.example/a.jpg");
        QTest::addRow("https") << std::optional<QString>("https://img.example/a.jpg") << QString("https://img.example/a.jpg");
        QTest::addRow("empty") << std::optional<QString>("") << QString();
        QTest::addRow("absent") << std::optional<QString>() << QString();
    }
    void imageUrl()
    {
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, expected);
        QCOMPARE(PlexClient("http://pms.local:32400", "tok").imageUrl(path), expected);
    }

    void hlsUrl()
    {
        setInstallId("dev-1-2");
        QCOMPARE(PlexClient("http://pms.local:32400", "t/k").hlsUrl("42"),
                 QString("http://pms.local:32400/video/:/transcode/universal/start.m3u8?path=%2Flibrary%2Fmetadata%2F42"
                         "&protocol=hls&X-Plex-Token=t%2Fk&X-Plex-Client-Identifier=velmora-client-dev-1-2&directStream=1"
                         "&directPlay=0&mediaIndex=0&partIndex=0&maxVideoBitrate=20000&videoQuality=100"
                         "&videoResolution=1920x1080"));
    }

    void sourceWithoutToken()
    {
        PlexLibrary library;
        IptvProvider source;
        source.server = library.plex.url() + "/";
        const PlexClient client = PlexClient::fromProvider(source);
        QCOMPARE(client.token(), QString());
        QVERIFY(runTask(client.sections()).failed());
        QVERIFY(!library.http.last().headers.contains(qMakePair(QByteArray("x-plex-token"), QByteArray())));
        QVERIFY(library.http.last().header("X-Plex-Token").isEmpty());
        QVERIFY(client.hlsUrl("1").contains("&X-Plex-Token=&"));
        QVERIFY(client.imageUrl(QString("/t")).endsWith("/t?X-Plex-Token="));
    }

    void hlsPlaysFromTheFake()
    {
        PlexLibrary library;
        const PlexClient client = library.client();
        const QString key = runTask(client.sectionItems("1", 1)).value().first().value("ratingKey").toString();
        HttpClient http;
        auto playlist = runTask(http.get(client.hlsUrl(key)));
        QVERIFY2(playlist.ok(), qPrintable(playlist.message()));
        QVERIFY(playlist.value().body.startsWith("#EXTM3U"));
        QVERIFY(playlist.value().body.contains("#EXT-X-ENDLIST"));

        // A refused URL's failure never shows the token.
        auto refused = runTask(http.get(PlexClient(library.plex.url(), "secret-tok").hlsUrl(key)));
        QVERIFY(refused.failed());
        QVERIFY2(!refused.message().contains("secret-tok"), qPrintable(refused.message()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPlexClient)
#include "tst_plex_client.moc"
