/*
 * Checks how catalogue records are built from what media servers send: stream addresses, channels,
 * cache keys, dates, counts, ratings, studios, seasons and cast. The helpers at the top make small
 * sources, films, series and episodes under the source id "s1", and the tests feed these or JSON
 * text straight to the mapping functions and compare fields of the result. Tests do not depend on
 * each other and may run in any order. The one piece of state outside a test is the comparison
 * counter of SeriesDetail, which is therefore read before and after a parse and used as a
 * difference.
 */
#include "test_main.h"
#include "data/catalogue/catalogue_keys.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/catalogue/server_mapping.h"
#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue.h"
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

// The token, user id and server are the same for whatever kind is asked for, so differences
// between kinds in the expected addresses come from the client code alone. The token "tok"
// reappears literally in expected addresses further down.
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

// The record id is built from nativeId, while streamId is set independently. Passing different
// values, as in film(42, "e42"), shows which of the two a piece of code really uses.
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

// Only nativeId goes into the record id, so two series with the same nativeId but different
// seriesId share an id. The key tests rely on that.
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

// The numeric id is parsed from nativeId, so "77" gives 77 in both forms. Text that is not a
// number would give 0, because toLongLong reports failure that way.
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

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without that ending, and its column names and types must match the
// QFETCH lines there.
class TestCatalogueRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the xtream row spells its addresses out. The Emby, Jellyfin and Plex rows ask the
    // client itself for the expected text, so they prove that the address functions pass the right
    // id and extension to the client, not what the address looks like.
    void urlsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("film");
        QTest::addColumn<QString>("episode");
        // The server ends in a slash here, yet the expected addresses have a single slash before
        // "movie" and "series", so joining must not double it.
        const IptvProvider x = sources::xtream("s1", "http://127.0.0.1:1/", "ann");
        QTest::newRow("xtream") << int(ProviderKind::xtream) << QStringLiteral("http://127.0.0.1:1/movie/ann/pw/42.mkv")
                                << QStringLiteral("http://127.0.0.1:1/series/ann/pw/77.mp4");
        const EmbyJellyfinClient emby = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::emby));
        QTest::newRow("emby") << int(ProviderKind::emby) << emby.streamUrl("e42", "mkv") << emby.streamUrl("77", "mp4");
        const EmbyJellyfinClient jellyfin = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::jellyfin));
        // The row below compares the client's output with itself and would pass with the wrong key
        // parameter. This check pins the parameter name; the ampersands on both sides make sure
        // that the name and the value are matched whole.
        QVERIFY(jellyfin.streamUrl("e42", "mkv").contains("&ApiKey=tok&"));
        QTest::newRow("jellyfin takes the emby path with its own key")
            << int(ProviderKind::jellyfin) << jellyfin.streamUrl("e42", "mkv") << jellyfin.streamUrl("77", "mp4");
        const PlexClient plex = PlexClient::fromProvider(serverSource(ProviderKind::plex));
        QTest::newRow("plex") << int(ProviderKind::plex) << plex.hlsUrl("e42") << plex.hlsUrl("77");
        // A playlist source has no address to build from a film or episode record, so both
        // functions give empty text and do not throw.
        QTest::newRow("m3u") << int(ProviderKind::m3u) << QString() << QString();
    }
    void urlsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, film);
        QFETCH(QString, episode);
        // An xtream source comes from the builder because its addresses need an account name and
        // password, which serverSource does not set. The explicit conversion gives both branches
        // of the conditional the same type.
        IptvProvider source = ProviderKind(kind) == ProviderKind::xtream
                                  ? IptvProvider(sources::xtream("s1", "http://127.0.0.1:1/", "ann"))
                                  : serverSource(ProviderKind(kind));
        // The fetched variables film and episode hide the helper functions of the same names,
        // hence the leading colons. The xtream row expects stream id 42 in the address, the server
        // rows native id "e42".
        QCOMPARE(vodUrl(source, ::film(42, QStringLiteral("e42"))), film);
        QCOMPARE(episodeUrl(source, ::episode(QStringLiteral("77"), 1, 1)), episode);
    }

    // With the password missing, both functions throw and do not return an address with a gap in
    // it. The casts to void only mark the unused results as intended.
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
        // The channel takes over the record's id unchanged, source id first, then the word "vod",
        // then the native id.
        QCOMPARE(channel.id, QStringLiteral("s1:vod:42"));
        QCOMPARE(channel.name, item.title);
        QCOMPARE(channel.logo, item.poster);
        QVERIFY(channel.isFilmOrEpisode());
        // These fields must stay unset on a film's channel, even the stream id, although the film
        // record itself has 42 there.
        QVERIFY(!channel.group && !channel.streamId && !channel.seriesKey && !channel.catchup);

        const IptvProvider source = sources::xtream("s1", "http://127.0.0.1:1/", "ann");
        SeriesItem show = series(QStringLiteral("9"), 9);
        show.title = QStringLiteral("100%1 Show");  // arg markers in titles stay as they are
        const Channel ep = episodeChannel(source, show, episode(QStringLiteral("77"), 2, 5));
        QCOMPARE(ep.id, QStringLiteral("s1:episode:77"));
        // Season 2 and number 5 give "S2E5" with no zero padding. If the name were put together by
        // chained arg calls, the "%1" inserted with the title would be taken for a placeholder and
        // replaced by a later part.
        QCOMPARE(ep.name, QStringLiteral("100%1 Show \u00b7 S2E5 \u00b7 Pilot"));
        QCOMPARE(ep.url, QStringLiteral("http://127.0.0.1:1/series/ann/pw/77.mp4"));
        // The episode's channel points back to its series through the record id and borrows the
        // series poster, since the episode helper sets no picture of its own.
        QCOMPARE(ep.seriesKey, show.id);
        QCOMPARE(ep.logo, show.poster);
        QVERIFY(ep.isFilmOrEpisode());
    }

    // The two sources share only their id: port and account differ, and the second series has
    // another title. The keys must still be equal, so editing a source or renaming a series does
    // not produce a new key.
    void seriesDetailKeysCompareBySourceIdAndSeries()
    {
        const IptvProviderPtr a = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        const IptvProviderPtr b = sources::xtream("s1", "http://127.0.0.1:2/", "bob").ptr();
        SeriesItem renamed = series("9", 9);
        renamed.title = QStringLiteral("Another title");
        const SeriesDetailKey first{a, series("9", 9)};
        const SeriesDetailKey second{b, renamed};
        QCOMPARE(first, second);
        // Equal keys must also hash alike. Otherwise an unordered container could hold both as
        // separate entries.
        QCOMPARE(std::hash<SeriesDetailKey>{}(first), std::hash<SeriesDetailKey>{}(second));
        // This series has the same record id as the first, because the id is built from "9" alone.
        // The keys differ only through seriesId, 10 against 9, so comparing record ids would not
        // be enough. The next two lines vary the native id and the source id in turn.
        QVERIFY(!(first == SeriesDetailKey{a, series("9", 10)}));
        QVERIFY(!(first == SeriesDetailKey{a, series("8", 9)}));
        QVERIFY(!(first == SeriesDetailKey{sources::xtream("s2", "http://127.0.0.1:1/", "ann").ptr(), series("9", 9)}));
    }

    void otherKeys()
    {
        // Only the first field, the episode's channel id, decides equality and hash. The series id
        // and the last text are carried along for the request and may differ or be absent.
        const NextEpisodeRequest one{QStringLiteral("s1:episode:1"), QStringLiteral("s1:series:9"), QStringLiteral("A")};
        const NextEpisodeRequest two{QStringLiteral("s1:episode:1"), std::nullopt, QStringLiteral("B")};
        QCOMPARE(one, two);
        QCOMPARE(std::hash<NextEpisodeRequest>{}(one), std::hash<NextEpisodeRequest>{}(two));
        QVERIFY(!(one == NextEpisodeRequest{QStringLiteral("s1:episode:2"), {}, QStringLiteral("A")}));

        const IptvProviderPtr a = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        const IptvProviderPtr sameId = sources::xtream("s1", "http://127.0.0.1:1/", "ann").ptr();
        // The inner parentheses are needed because the preprocessor does not treat braces as
        // grouping and would split the macro's arguments at the commas inside them.
        QCOMPARE((ItemRefKey{"7", a}), (ItemRefKey{"7", a}));
        QVERIFY(!(ItemRefKey{"7", a} == ItemRefKey{"7", sameId}));  // the record itself, not its id

        // Three entries go in and two remain: the repeated pair collapses, while "c1" under
        // another source stays a key of its own.
        std::unordered_set<CollectionItemsKey> keys{{"c1", "s1"}, {"c1", "s1"}, {"c1", "s2"}};
        QCOMPARE(keys.size(), std::size_t(2));
    }

    // Moving on from episode 101 to 105 must not change the key, so a series keeps one row however
    // far it has been watched. The number in the key is the series' native id, 9, and not that of
    // an episode.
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
        // Without a film record the title stands in for the id. Once the record is set below, the
        // key changes from "Film" to "42", so a key taken earlier no longer matches the same row.
        QCOMPARE(movie.key(), QStringLiteral("s1:movie:Film"));
        movie.movie = film(42, QStringLiteral("42"));
        QCOMPARE(movie.key(), QStringLiteral("s1:movie:42"));
    }

    // Asking season() for a number not yet seen creates it at the end of the order, so 2 stays
    // ahead of 1. sortEpisodes orders the episodes inside a season and leaves the seasons where
    // they are: season 2 goes in as 3, 1 and then starts with 1.
    void seriesDetailKeepsFirstReportOrder()
    {
        SeriesDetail detail;
        detail.season(2).append(episode("3", 2, 3));
        detail.season(1).append(episode("2", 1, 2));
        detail.season(2).append(episode("1", 2, 1));
        detail.sortEpisodes();
        QCOMPARE(detail.seasonNumbers(), (QList<int>{2, 1}));
        QCOMPARE(detail.episodes(2).first().number, 1);
        // Reading an unknown season gives an empty list and does not add the season, as the final
        // comparison confirms.
        QVERIFY(detail.episodes(7).isEmpty());
        // Emptying a season keeps its number and its place in the order.
        detail.setSeason(2, {});
        QCOMPARE(detail.seasonNumbers(), (QList<int>{2, 1}));
    }

    void embyDates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("ms");
        // Servers send seven fraction digits, but the result holds milliseconds: .1234567 becomes
        // 123 and the rest is cut off.
        QTest::newRow("seven fraction digits") << QJsonValue("2024-03-01T10:00:00.1234567Z")
                                                << std::optional<qint64>(1709287200123);
        QTest::newRow("offset") << QJsonValue("2024-03-01T12:00:00+02:00") << std::optional<qint64>(1709287200000);
        // The whole seconds give -1000 and the fraction adds 500, which makes -500. Subtracting
        // the fraction for negative instants would give -1500.
        QTest::newRow("before 1970 floors") << QJsonValue("1969-12-31T23:59:59.5Z") << std::optional<qint64>(-500);
        QTest::newRow("server form before 1970") << QJsonValue("1965-05-01T00:00:00.0000000Z")
                                                  << std::optional<qint64>(-147398400000);
        QTest::newRow("not iso") << QJsonValue("03/01/2024") << std::optional<qint64>();
        QTest::newRow("no such day") << QJsonValue("2024-02-30T00:00:00Z") << std::optional<qint64>();
        QTest::newRow("empty") << QJsonValue("") << std::optional<qint64>();
        // The number would make a plausible instant in seconds, but only text is read as a date
        // here.
        QTest::newRow("number") << QJsonValue(1709287200) << std::optional<qint64>();
        // 14:00 at +14:00 is midnight UTC. The rows below show that the limit holds for hours and
        // minutes together, so one minute more is refused, and that an offset without a colon is
        // read too: midnight at -1400 is 14:00 UTC.
        QTest::newRow("offset +14:00, the largest there is")
            << QJsonValue("2024-03-01T14:00:00+14:00") << std::optional<qint64>(1709251200000);
        QTest::newRow("offset -1400") << QJsonValue("2024-03-01T00:00:00-1400") << std::optional<qint64>(1709301600000);
        QTest::newRow("offset +14:01") << QJsonValue("2024-03-01T00:00:00+14:01") << std::optional<qint64>();
        QTest::newRow("offset +99:99") << QJsonValue("2024-03-01T00:00:00+99:99") << std::optional<qint64>();
        QTest::newRow("offset minutes 60") << QJsonValue("2024-03-01T00:00:00+01:60") << std::optional<qint64>();
        // Hour 24 is refused, not rolled over to midnight of the next day.
        QTest::newRow("hour 24") << QJsonValue("2024-03-01T24:00:00Z") << std::optional<qint64>();
    }
    void embyDates()
    {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, ms);
        QCOMPARE(server_mapping::embyDate(value), ms);
    }

    // Counts and instants from servers are read with range checks: out of range is absent, never wrapped.
    void plexIntegersInRange_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<std::optional<qint64>>("addedAtMs");
        QTest::addColumn<std::optional<qint64>>("unplayed");
        using Ms = std::optional<qint64>;
        // Plex sends seconds and the record holds milliseconds, hence the factor of 1000. The
        // unplayed count is leafCount minus viewedLeafCount, here 10 - 4 = 6.
        QTest::newRow("ordinary") << QByteArray(R"("addedAt":1700000000,"leafCount":10,"viewedLeafCount":4)")
                                  << Ms(1700000000000) << Ms(6);
        QTest::newRow("at the edges") << QByteArray(R"("addedAt":8640000000000,"leafCount":2147483647,"viewedLeafCount":0)")
                                      << Ms(8640000000000000) << Ms(2147483647);
        QTest::newRow("earliest instant") << QByteArray(R"("addedAt":-8640000000000)") << Ms(-8640000000000000) << Ms();
        // One second, and one episode, more than the row at the edges: both values become absent
        // and are not clamped to the limit.
        QTest::newRow("just beyond") << QByteArray(R"("addedAt":8640000000001,"leafCount":2147483648,"viewedLeafCount":0)")
                                     << Ms() << Ms();
        // Checks must come before the arithmetic. 1e17 seconds times 1000, and 9e18 minus -9e18,
        // both exceed what a signed 64-bit integer can hold.
        QTest::newRow("far beyond") << QByteArray(R"("addedAt":1e17,"leafCount":9e18,"viewedLeafCount":-9e18)") << Ms() << Ms();
        // A negative viewed count makes the unplayed count absent. Plain subtraction would report
        // 1 - (-1) = 2 unplayed episodes out of one.
        QTest::newRow("beyond 64 bits") << QByteArray(R"("addedAt":99999999999999999999,"leafCount":1,"viewedLeafCount":-1)")
                                        << Ms() << Ms();
    }
    void plexIntegersInRange()
    {
        QFETCH(QByteArray, fields);
        QFETCH(std::optional<qint64>, addedAtMs);
        QFETCH(std::optional<qint64>, unplayed);
        // The fields are spliced in as text so that the parser sees each number exactly as the row
        // spells it. Going through QJsonValue could round or rewrite the large ones first.
        const QByteArray body = "{\"MediaContainer\":{\"Metadata\":[{\"ratingKey\":\"1\"," + fields + "}]}}";
        const QList<SeriesItem> series = server_records::plexSeries(body, {});
        // A bad number costs the record only that field; the series itself must still be listed.
        QCOMPARE(series.size(), 1);
        QCOMPARE(series.first().addedAtMs, addedAtMs);
        QCOMPARE(series.first().unplayedCount, unplayed);
    }

    // A number taken as text is the JSON value's own text, as servers wrote it.
    void numbersKeepTheirText()
    {
        // The rating and year keep their spelling, so 6.0 does not shrink to 6, and the unquoted
        // key 7 becomes the text "7". The duration is read as a number instead, which turns 1.5e3
        // into 1500.
        const QList<VodItem> plex = server_records::plexFilms(
            R"({"MediaContainer":{"Metadata":[{"ratingKey":7,"rating":6.0,"year":2016,"duration":1.5e3}]}})", {});
        QCOMPARE(plex.first().rating, QStringLiteral("6.0"));
        QCOMPARE(plex.first().year, QStringLiteral("2016"));
        QCOMPARE(plex.first().nativeId, QStringLiteral("7"));
        QCOMPARE(plex.first().durationMs, qint64(1500));
        // The space after 7.30 is deliberate input: the kept text must end with the last digit and
        // leave out white space before the comma.
        const QList<VodItem> emby =
            server_records::embyFilms(R"({"Items":[{"Id":"a","CommunityRating":7.30 ,"ProductionYear":2001}]})", {});
        QCOMPARE(emby.first().rating, QStringLiteral("7.30"));
        QCOMPARE(emby.first().year, QStringLiteral("2001"));
        const QList<VodItem> xtream = xtream::vodItemsFromReply(R"([{"stream_id":1,"rating":6.0}])", "p");
        QCOMPARE(xtream.first().rating, QStringLiteral("6.0"));
    }

    void ageRatingsApartFromScores()
    {
        const QList<VodItem> emby = server_records::embyFilms(
            R"({"Items":[{"Id":"a","CommunityRating":7.3,"OfficialRating":"PG-13"},{"Id":"b"}]})", {});
        QCOMPARE(emby[0].rating, QStringLiteral("7.3"));
        QCOMPARE(emby[0].ageRating, QStringLiteral("PG-13"));
        QVERIFY(!emby[1].ageRating);
        // The episode has no ParentIndexNumber, so it is filed under season 0.
        const SeriesDetail episodes =
            server_records::embySeriesDetail(R"({"Items":[{"Id":"e","IndexNumber":1,"OfficialRating":"TV-MA"}]})");
        QCOMPARE(episodes.episodes(0).first().ageRating, QStringLiteral("TV-MA"));
        const QList<SeriesItem> plex = server_records::plexSeries(
            R"({"MediaContainer":{"Metadata":[{"ratingKey":"1","rating":8.1,"contentRating":"TV-14"}]}})", {});
        QCOMPARE(plex.first().rating, QStringLiteral("8.1"));
        QCOMPARE(plex.first().ageRating, QStringLiteral("TV-14"));
        // The season is handed in by the caller, here 3, and is not read from the reply, whose
        // index 2 is the episode's own number.
        const QList<Episode> plexEpisodes = server_records::plexEpisodes(
            R"({"MediaContainer":{"Metadata":[{"ratingKey":"9","index":2,"contentRating":"TV-PG"}]}})", 3);
        QCOMPARE(plexEpisodes.first().ageRating, QStringLiteral("TV-PG"));
        QCOMPARE(plexEpisodes.first().season, 3);
        QVERIFY(!xtream::vodItemsFromReply(R"([{"stream_id":1,"rating":"7"}])", "p").first().ageRating);
    }

    // Plex has two fields that differ only in their first letter: "studio" is a text and "Studio"
    // a list of tags. A list that is present wins even when empty, while null counts as not there
    // and lets the text through.
    void plexStudios_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QList<QString>>("studios");
        QTest::newRow("one text") << QByteArray(R"("studio":"A24")") << QList<QString>{"A24"};
        QTest::newRow("the list wins") << QByteArray(R"("studio":"A24","Studio":[{"tag":"Neon"}])") << QList<QString>{"Neon"};
        QTest::newRow("an empty list stays empty") << QByteArray(R"("Studio":[],"studio":"A24")") << QList<QString>{};
        QTest::newRow("a null list is none") << QByteArray(R"("Studio":null,"studio":"A24")") << QList<QString>{"A24"};
        // Empty text must give no studio at all, not a list holding one empty name.
        QTest::newRow("empty text") << QByteArray(R"("studio":"")") << QList<QString>{};
        QTest::newRow("neither") << QByteArray(R"("title":"x")") << QList<QString>{};
    }
    void plexStudios()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QList<QString>, studios);
        const QByteArray body = "{\"MediaContainer\":{\"Metadata\":[{\"ratingKey\":\"1\"," + fields + "}]}}";
        // The same body is read once as films and once as series, since both readers must follow
        // the same rules.
        QCOMPARE(server_records::plexFilms(body, {}).first().studios, studios);
        QCOMPARE(server_records::plexSeries(body, {}).first().studios, studios);
    }

    // 80,000 episodes, each in a season of its own: each is placed by one hash look-up, not a scan.
    void seasonsFoundByNumber_data()
    {
        constexpr int episodes = 80000;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        // Plain literals: moc miscounts the braces of unbalanced raw strings.
        QByteArray emby = "{\"Items\":[";
        QByteArray xtream = "{\"episodes\":{";
        for (int i = 0; i < episodes; ++i) {
            const QByteArray n = QByteArray::number(i);
            // For i = 1 this adds an Emby item with id "e1" in season 1, and on the next line an
            // xtream season "1" holding one episode. The comma goes before every entry but the
            // first, because JSON allows none at the end.
            emby += (i ? "," : "") + QByteArray("{\"Id\":\"e") + n + "\",\"ParentIndexNumber\":" + n + "}";
            xtream += (i ? ",\"" : "\"") + n + "\":[{\"id\":" + n + "}]";
        }
        QTest::newRow("emby") << 0 << QByteArray(emby + "]}");
        QTest::newRow("xtream") << 1 << QByteArray(xtream + "}}");
    }
    void seasonsFoundByNumber()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        // The counter is shared by all SeriesDetail objects and never assumed to be zero, so only
        // its growth during the parse is used.
        const qint64 before = SeriesDetail::seasonKeyComparisons();
        const SeriesDetail detail =
            kind == 0 ? server_records::embySeriesDetail(body) : xtream::seriesDetailFromReply(body);
        const qint64 comparisons = SeriesDetail::seasonKeyComparisons() - before;
        QCOMPARE(detail.seasons().size(), 80000);
        QCOMPARE(detail.episodes(79999).size(), 1);
        // Counting comparisons keeps the result independent of machine speed. The limit allows
        // 320,000, whereas scanning all earlier seasons for each new one would take about 3.2
        // billion.
        QVERIFY2(comparisons < 4 * 80000, qPrintable(QString::number(comparisons)));
    }

    void embyCastKeepsTwelveActors()
    {
        const EmbyJellyfinClient client = EmbyJellyfinClient::fromProvider(serverSource(ProviderKind::emby));
        // The director and the entry that is not an object must be skipped without using up one of
        // the twelve places. That leaves two named actors and twelve extras, of which Extra 0 to
        // Extra 9 fit.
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
        // An id alone does not make a picture: the address is built only when the entry also has
        // an image tag, as "Pictured" does.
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
        // A thumb that is present but empty stays set, as empty text, while a missing one is
        // unset. Comparing with an explicit optional keeps the two cases apart.
        QCOMPARE(cast[0].thumb, std::optional<QString>(QString()));
        QVERIFY(!cast[1].thumb);
        // A full web address is passed on untouched and gets no token, so the token does not
        // travel to another host. Only a path such as "/t/1" is completed with server and token.
        QCOMPARE(cast[2].thumb, QStringLiteral("https://img.example/a.jpg"));
        QCOMPARE(cast[3].thumb, QStringLiteral("http://127.0.0.1:1/t/1?X-Plex-Token=tok"));
        QCOMPARE(cast[3].role, QStringLiteral("Lead"));
    }

    void plexAddedAtAndUnplayed()
    {
        const IptvProvider source = serverSource(ProviderKind::plex);
        const PlexClient client = PlexClient::fromProvider(source);
        const SeriesItem numbers = server_mapping::plexSeriesOf(
            source, client,
            R"({"MediaContainer":{"Metadata":[{"ratingKey":"5","addedAt":1700000000,"leafCount":10,)"
            R"("viewedLeafCount":4,"Genre":[{"tag":"Drama"}]}]}})").first();
        QCOMPARE(numbers.addedAtMs, qint64(1700000000000));
        QCOMPARE(numbers.unplayedCount, qint64(6));
        QCOMPARE(numbers.genres, QList<QString>{QStringLiteral("Drama")});
        // The reply has no title, so the placeholder is used.
        QCOMPARE(numbers.title, QStringLiteral("Untitled"));
        const VodItem text = server_mapping::plexFilmsOf(
            source, client, R"({"MediaContainer":{"Metadata":[{"ratingKey":6,"addedAt":"1700000000","duration":"90"}]}})").first();
        // Date and duration must be JSON numbers; quoted digits leave them unset. The ratingKey is
        // more lenient and may be text, as above, or a number, as here.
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
        // Missing numbers are allowed and count as 0 for season and episode alike. A number that
        // is present but quoted is treated as an error and throws, even when its text is all
        // digits, as the checks below show.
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

// The include that follows brings in the meta-object code for the class above. A Q_OBJECT class
// defined in a .cpp file needs it there, or its slots are not known to Qt Test and linking fails.
VELMORA_TEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
