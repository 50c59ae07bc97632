#include "test_main.h"
#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/catalogue/server_mapping.h"
#include "data/servers/emby_jellyfin_client.h"
#include "platform/errors.h"
#include "source_builder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <unordered_set>

using namespace velmora;
using namespace velmora::test;

namespace {

IptvProvider serverSource(ProviderKind kind)
{
    IptvProvider source;
    source.id = QStringLiteral("s1");
    source.kind = kind;
    source.server = QStringLiteral("http://127.0.0.1:1");
    source.token = QStringLiteral("tok");
    source.userId = QStringLiteral("u1");
    return source;
}

VodItem film(qint64 streamId, const QString &nativeId)
{
    VodItem item;
    item.id = catalogue_ids::film(QStringLiteral("s1"), nativeId);
    item.providerId = QStringLiteral("s1");
    item.streamId = streamId;
    item.nativeId = nativeId;
    item.title = QStringLiteral("Film");
    item.poster = QStringLiteral("http://127.0.0.1:1/p.png");
    item.ext = QStringLiteral("mkv");
    return item;
}

SeriesItem series(const QString &nativeId, qint64 seriesId = 0)
{
    SeriesItem item;
    item.id = catalogue_ids::series(QStringLiteral("s1"), nativeId);
    item.nativeId = nativeId;
    item.seriesId = seriesId;
    item.title = QStringLiteral("Show");
    item.poster = QStringLiteral("http://127.0.0.1:1/show.png");
    return item;
}

Episode episode(const QString &nativeId, int season, int number)
{
    Episode e;
    e.id = nativeId.toLongLong();
    e.nativeId = nativeId;
    e.season = season;
    e.number = number;
    e.title = QStringLiteral("Pilot");
    e.ext = QStringLiteral("mp4");
    return e;
}

}  // namespace

class TestCatalogueRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urlsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("film");
        QTest::addColumn<QString>("episode");
        const IptvProvider x = sources::xtream("s1", "http://127.0.0.1:1/", "ann");
        QTest::newRow("xtream") << int(ProviderKind::xtream) << QStringLiteral("http://127.0.0.1:1/movie/ann/pw/42.mkv")
                                << QStringLiteral("http://127.0.0.1:1/series/ann/pw/77.mp4");
        const EmbyJellyfinClient emby = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::emby));
        QTest::newRow("emby") << int(ProviderKind::emby) << emby.streamUrl("e42", "mkv") << emby.streamUrl("77", "mp4");
        QTest::newRow("jellyfin takes the emby path")
            << int(ProviderKind::jellyfin) << emby.streamUrl("e42", "mkv") << emby.streamUrl("77", "mp4");
        const PlexClient plex = PlexClient::fromProvider(serverSource(ProviderKind::plex));
        QTest::newRow("plex") << int(ProviderKind::plex) << plex.hlsUrl("e42") << plex.hlsUrl("77");
        QTest::newRow("m3u") << int(ProviderKind::m3u) << QString() << QString();
    }
    void urlsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, film);
        QFETCH(QString, episode);
        IptvProvider source = ProviderKind(kind) == ProviderKind::xtream
                                  ? IptvProvider(sources::xtream("s1", "http://127.0.0.1:1/", "ann"))
                                  : serverSource(ProviderKind(kind));
        QCOMPARE(vodUrl(source, ::film(42, QStringLiteral("e42"))), film);
        QCOMPARE(episodeUrl(source, ::episode(QStringLiteral("77"), 1, 1)), episode);
    }

    void xtreamUrlsNeedTheWholeAccount()
    {
        const IptvProvider noPassword = sources::xtream("s1", "http://127.0.0.1:1/", "ann").password(std::nullopt);
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)vodUrl(noPassword, film(1, "1")));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)episodeUrl(noPassword, episode("1", 1, 1)));
    }

    void filmAndEpisodeChannels()
    {
        const VodItem item = film(42, QStringLiteral("42"));
        const Channel channel = item.toChannel(QStringLiteral("http://127.0.0.1:1/f.mkv"));
        QCOMPARE(channel.id, QStringLiteral("s1:vod:42"));
        QCOMPARE(channel.name, item.title);
        QCOMPARE(channel.logo, item.poster);
        QVERIFY(channel.isFilmOrEpisode());
        QVERIFY(!channel.group && !channel.streamId && !channel.seriesKey && !channel.catchup);

        const IptvProvider source = sources::xtream("s1", "http://127.0.0.1:1/", "ann");
        SeriesItem show = series(QStringLiteral("9"), 9);
        show.title = QStringLiteral("100%1 Show");  // arg markers in titles stay as they are
        const Channel ep = episodeChannel(source, show, episode(QStringLiteral("77"), 2, 5));
        QCOMPARE(ep.id, QStringLiteral("s1:episode:77"));
        QCOMPARE(ep.name, QStringLiteral("100%1 Show \u00b7 S2E5 \u00b7 Pilot"));
        QCOMPARE(ep.url, QStringLiteral("http://127.0.0.1:1/series/ann/pw/77.mp4"));
        QCOMPARE(ep.seriesKey, show.id);
        QCOMPARE(ep.logo, show.poster);
        QVERIFY(ep.isFilmOrEpisode());
    }

    void seriesDetailKeysCompareBySourceIdAndSeries()
    {
        const IptvProviderPtr a = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        const IptvProviderPtr b = sources::xtream("s1", "http://127.0.0.1:2/", "bob").ptr();
        SeriesItem renamed = series("9", 9);
        renamed.title = QStringLiteral("Another title");
        const SeriesDetailKey first{a, series("9", 9)};
        const SeriesDetailKey second{b, renamed};
        QCOMPARE(first, second);
        QCOMPARE(std::hash<SeriesDetailKey>{}(first), std::hash<SeriesDetailKey>{}(second));
        QVERIFY(!(first == SeriesDetailKey{a, series("9", 10)}));
        QVERIFY(!(first == SeriesDetailKey{a, series("8", 9)}));
        QVERIFY(!(first == SeriesDetailKey{sources::xtream("s2", "http://127.0.0.1:1/", "ann").ptr(), series("9", 9)}));
    }

    void otherKeys()
    {
        const NextEpisodeRequest one{QStringLiteral("s1:episode:1"), QStringLiteral("s1:series:9"), QStringLiteral("A")};
        const NextEpisodeRequest two{QStringLiteral("s1:episode:1"), std::nullopt, QStringLiteral("B")};
        QCOMPARE(one, two);
        QCOMPARE(std::hash<NextEpisodeRequest>{}(one), std::hash<NextEpisodeRequest>{}(two));
        QVERIFY(!(one == NextEpisodeRequest{QStringLiteral("s1:episode:2"), {}, QStringLiteral("A")}));

        const IptvProviderPtr a = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        const IptvProviderPtr sameId = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        QCOMPARE((ItemRefKey{"7", a}), (ItemRefKey{"7", a}));
        QVERIFY(!(ItemRefKey{"7", a} == ItemRefKey{"7", sameId}));  // the record itself, not its id

        std::unordered_set<CollectionItemsKey> keys{{"c1", "s1"}, {"c1", "s1"}, {"c1", "s2"}};
        QCOMPARE(keys.size(), std::size_t(2));
    }

    void continueKeyStandsForTheWholeSeries()
    {
        ContinueItem row;
        row.provider = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        row.kind = ContinueKind::episode;
        row.title = QStringLiteral("Show");
        row.series = series(QStringLiteral("9"));
        row.episode = episode(QStringLiteral("101"), 1, 1);
        const QString first = row.key();
        row.episode = episode(QStringLiteral("105"), 1, 5);
        QCOMPARE(row.key(), first);
        QCOMPARE(first, QStringLiteral("s1:episode:9"));

        ContinueItem movie;
        movie.provider = row.provider;
        movie.title = QStringLiteral("Film");
        QCOMPARE(movie.key(), QStringLiteral("s1:movie:Film"));
        movie.movie = film(42, QStringLiteral("42"));
        QCOMPARE(movie.key(), QStringLiteral("s1:movie:42"));
    }

    void seriesDetailKeepsFirstReportOrder()
    {
        SeriesDetail detail;
        detail.season(2).append(episode("3", 2, 3));
        detail.season(1).append(episode("2", 1, 2));
        detail.season(2).append(episode("1", 2, 1));
        detail.sortEpisodes();
        QCOMPARE(detail.seasonNumbers(), (QList<int>{2, 1}));
        QCOMPARE(detail.episodes(2).first().number, 1);
        QVERIFY(detail.episodes(7).isEmpty());
        detail.setSeason(2, {});
        QCOMPARE(detail.seasonNumbers(), (QList<int>{2, 1}));
    }

    void embyDates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("ms");
        QTest::newRow("seven fraction digits") << QJsonValue("2024-03-01T10:00:00.1234567Z")
                                                << std::optional<qint64>(1709287200123);
        QTest::newRow("offset") << QJsonValue("2024-03-01T12:00:00+02:00") << std::optional<qint64>(1709287200000);
        QTest::newRow("before 1970 floors") << QJsonValue("1969-12-31T23:59:59.5Z") << std::optional<qint64>(-500);
        QTest::newRow("server form before 1970") << QJsonValue("1965-05-01T00:00:00.0000000Z")
                                                  << std::optional<qint64>(-147398400000);
        QTest::newRow("not iso") << QJsonValue("03/01/2024") << std::optional<qint64>();
        QTest::newRow("no such day") << QJsonValue("2024-02-30T00:00:00Z") << std::optional<qint64>();
        QTest::newRow("empty") << QJsonValue("") << std::optional<qint64>();
        QTest::newRow("number") << QJsonValue(1709287200) << std::optional<qint64>();
    }
    void embyDates()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, ms);
        QCOMPARE(server_mapping::embyDate(value), ms);
    }

    void embyCastKeepsTwelveActors()
    {
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::emby));
        QJsonArray people{QJsonObject{{"Name", "Director"}, {"Type", "Director"}, {"Id", "d"}},
                          QJsonObject{{"Name", "No picture"}, {"Type", "Actor"}, {"Id", "n"}, {"Role", "Cook"}},
                          QJsonObject{{"Name", "Pictured"}, {"Type", "Actor"}, {"Id", "p"}, {"PrimaryImageTag", "t"}},
                          QJsonValue("not an object")};
        for (int i = 0; i < 12; ++i)
            people.append(QJsonObject{{"Name", QStringLiteral("Extra %1").arg(i)}, {"Type", "Actor"}});
        const QList<CastMember> cast = server_mapping::embyCast(client, people);
        QCOMPARE(cast.size(), 12);
        QCOMPARE(cast[0].name, QStringLiteral("No picture"));
        QCOMPARE(cast[0].role, QStringLiteral("Cook"));
        QVERIFY(!cast[0].thumb);
        QCOMPARE(cast[1].thumb, client.imageUrl("p", 200));
        QCOMPARE(cast.last().name, QStringLiteral("Extra 9"));  // the 13th actor on is dropped
        QVERIFY(server_mapping::embyCast(client, QJsonValue("x")).isEmpty());
    }

    void plexCastThumbs()
    {
        const PlexClient client = PlexClient::fromProvider(serverSource(ProviderKind::plex));
        const QJsonArray roles{QJsonObject{{"tag", "Empty"}, {"thumb", ""}}, QJsonObject{{"tag", "None"}},
                               QJsonObject{{"tag", "Web"}, {"thumb", "https://img.example/a.jpg"}},
                               QJsonObject{{"tag", "Local"}, {"thumb", "/t/1"}, {"role", "Lead"}}};
        const QList<CastMember> cast = server_mapping::plexCast(client, roles);
        QCOMPARE(cast.size(), 4);
        QCOMPARE(cast[0].thumb, std::optional<QString>(QString()));
        QVERIFY(!cast[1].thumb);
        QCOMPARE(cast[2].thumb, QStringLiteral("https://img.example/a.jpg"));
        QCOMPARE(cast[3].thumb, QStringLiteral("http://127.0.0.1:1/t/1?X-Plex-Token=tok"));
        QCOMPARE(cast[3].role, QStringLiteral("Lead"));
    }

    void plexAddedAtAndUnplayed()
    {
        const IptvProvider source = serverSource(ProviderKind::plex);
        const PlexClient client = PlexClient::fromProvider(source);
        const SeriesItem numbers = server_mapping::plexToSeries(
            source, client, QJsonObject{{"ratingKey", "5"}, {"addedAt", 1700000000}, {"leafCount", 10},
                                        {"viewedLeafCount", 4}, {"Genre", QJsonArray{QJsonObject{{"tag", "Drama"}}}}});
        QCOMPARE(numbers.addedAtMs, qint64(1700000000000));
        QCOMPARE(numbers.unplayedCount, qint64(6));
        QCOMPARE(numbers.genres, QList<QString>{QStringLiteral("Drama")});
        QCOMPARE(numbers.title, QStringLiteral("Untitled"));
        const VodItem text = server_mapping::plexToVod(
            source, client, QJsonObject{{"ratingKey", 6}, {"addedAt", "1700000000"}, {"duration", "90"}});
        QVERIFY(!text.addedAtMs);
        QVERIFY(!text.durationMs);
        QCOMPARE(text.nativeId, QStringLiteral("6"));
        QCOMPARE(text.id, QStringLiteral("s1:vod:6"));
        QCOMPARE(text.poster, QString());
        QCOMPARE(text.ext, QStringLiteral("mkv"));
    }

    void serverEpisodeNumbersMustBeNumbers()
    {
        SeriesDetail detail;
        server_mapping::addEmbyEpisode(detail, QJsonObject{{"Id", "a"}});
        QCOMPARE(detail.seasonNumbers(), QList<int>{0});
        QCOMPARE(detail.episodes(0).first().number, 0);
        QVERIFY_THROWS_EXCEPTION(ProgrammingError,
                                 server_mapping::addEmbyEpisode(detail, QJsonObject{{"IndexNumber", "2"}}));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError,
                                 server_mapping::addEmbyEpisode(detail, QJsonObject{{"ParentIndexNumber", "x"}}));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)server_mapping::plexSeasonNumber(QJsonObject{{"index", "1"}}));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
