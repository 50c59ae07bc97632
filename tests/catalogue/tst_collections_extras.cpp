// Collections, a film's extras and similar titles, read from the fake Emby and Plex servers.

#include "test_main.h"
#include "container_fixture.h"
#include "data/catalogue/collections_provider.h"
#include "data/catalogue/item_extras.h"
#include "data/sources/providers_notifier.h"
#include "fake_emby_server.h"
#include "fake_plex_server.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// One HTTP server plays both media servers, told apart by the prefixes "/emby" and "/plex". The
// order of the members matters: they are initialised from top to bottom, the two fakes are built
// on http, and the user is added to the finished Emby fake.
struct ServersFixture : ContainerFixture
{
    FakeServer http;
    FakeEmbyServer emby{http, QStringLiteral("/emby")};
    FakePlexServer plex{http, QStringLiteral("/plex")};
    QString user = emby.addUser(QStringLiteral("ann"), QStringLiteral("pw"));

    // The token is requested for the very user whose id the source carries. Tests refer to this
    // source by its id "e" and to the Plex one by "p".
    [[nodiscard]] IptvProvider embySource()
    {
        IptvProvider source;
        source.id = QStringLiteral("e");
        source.name = QStringLiteral("Emby");
        source.kind = ProviderKind::emby;
        source.server = emby.url();
        source.token = emby.tokenFor(user);
        source.userId = user;
        return source;
    }
    [[nodiscard]] IptvProvider plexSource() const
    {
        IptvProvider source;
        source.id = QStringLiteral("p");
        source.name = QStringLiteral("Plex");
        source.kind = ProviderKind::plex;
        source.server = plex.url();
        source.token = plex.token();
        return source;
    }
    // The sources go into the setup before the restart. Each test calls this once, before its
    // first read from the container.
    void start(const QList<IptvProvider> &sources)
    {
        setup.withSources(sources);
        restart();
    }
    // Extras and similar titles are asked for with a provider pointer, and this fetches the one
    // the container itself holds, not a fresh copy with equal fields. An unknown id gives a null
    // pointer.
    [[nodiscard]] IptvProviderPtr source(const QString &id)
    {
        // The result stays in a local variable so that it outlives the loop over its value. A
        // temporary inside the range expression could be destroyed before the first pass.
        auto list = runTask(container->readAsync(providersProvider));
        for (const IptvProviderPtr &source : list.value())
            if (source->id == id)
                return source;
        return nullptr;
    }
};

// Unwraps a load that has to succeed. QVERIFY cannot be used here because it leaves the function
// with a bare return, so a failure ends the whole test program through qFatal with the load's
// message. Tests that expect a failure look at the TaskResult themselves.
template<typename T>
T value(TaskResult<T> result)
{
    if (!result.ok())
        qFatal("load failed: %s", qPrintable(result.message()));
    return result.value();
}

}  // namespace

// Every test follows the same path: make a ServersFixture, fill the fake servers, call start, then
// read providers from the container. Replies set with http.on stand in for what the fakes would
// answer on that path. As each test has a fixture of its own, nothing carries over to the next.
class TestCollectionsExtras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Collections of all servers end up in one list sorted by name. Comparing by code unit puts
    // every capital before every small letter, so "Zoo" comes before "apple", whichever server
    // they are from.
    void collectionsOfEveryServerSortByCodeUnit()
    {
        ServersFixture f;
        const QString film = f.emby.addMovie(QStringLiteral("Arrival"), 2016, 600);
        const QString apple = f.emby.addCollection(QStringLiteral("apple"), {film});
        // The child count is given as text on purpose. Emby's count must be a JSON number, so "3"
        // is expected to leave it unset further down.
        f.emby.addItem({{QStringLiteral("Type"), QStringLiteral("BoxSet")}, {QStringLiteral("Name"), QStringLiteral("Bare")},
                        {QStringLiteral("ChildCount"), QStringLiteral("3")}});
        const QString films = f.plex.addSection(QStringLiteral("Films"), QStringLiteral("movie"));
        const QString shows = f.plex.addSection(QStringLiteral("Shows"), QStringLiteral("show"));
        const QString glass = f.plex.addMovie(films, QStringLiteral("Glass"), 2019, 600);
        const QString zoo = f.plex.addCollection(films, QStringLiteral("Zoo"), {glass});
        const QString twelve = f.plex.addCollection(shows, QStringLiteral("Twelve"), {});
        // Plex is read more leniently: the text "12" counts as 12, while "twelve" below is no
        // number and leaves the count unset.
        f.plex.setFields(twelve, {{QStringLiteral("childCount"), QStringLiteral("12")}});
        const QString words = f.plex.addCollection(films, QStringLiteral("Words"), {});
        f.plex.setFields(words, {{QStringLiteral("childCount"), QStringLiteral("twelve")},
                                 {QStringLiteral("thumb"), QStringLiteral("http://img.example/words.png")}});
        const QString bare = f.plex.addCollection(films, QStringLiteral("Bare"), {});
        // A null thumb must come out as unset, not as an address made of server and token with no
        // path between them.
        f.plex.setFields(bare, {{QStringLiteral("thumb"), QJsonValue::Null}, {QStringLiteral("childCount"), 4}});
        // The playlist source has no collections. It must add no entries and must not make the
        // load fail.
        f.start({f.embySource(), sources::m3u(QStringLiteral("m"), f.http.url(QStringLiteral("/list.m3u"))), f.plexSource()});

        const QList<CollectionEntry> entries = value(runTask(f.container->readAsync(allCollectionsProvider)));
        QStringList names;
        for (const CollectionEntry &entry : entries)
            names << entry.item.name + u'@' + entry.provider->id;
        // Equal names keep no guaranteed order.
        QVERIFY(names.mid(0, 2) == (QStringList{"Bare@e", "Bare@p"}) || names.mid(0, 2) == (QStringList{"Bare@p", "Bare@e"}));
        // Together with the two names checked above, this also fixes the total at six, so a stray
        // or duplicate entry would fail here.
        QCOMPARE(names.mid(2), (QStringList{"Twelve@p", "Words@p", "Zoo@p", "apple@e"}));

        // A miss returns a default record, which could pass the checks for unset fields below. The
        // comparison of names above has to come first, since it proves that the entries looked up
        // here exist.
        const auto find = [&](const QString &name, const QString &provider) {
            for (const CollectionEntry &entry : entries)
                if (entry.item.name == name && entry.provider->id == provider)
                    return entry.item;
            return CollectionItem{};
        };
        const CollectionItem embyApple = find(QStringLiteral("apple"), QStringLiteral("e"));
        QCOMPARE(embyApple.id, apple);
        QCOMPARE(embyApple.childCount, 1);
        // Only the start is compared, as the query goes on after the width. The id in the path is
        // the collection's own.
        QVERIFY(embyApple.thumb->startsWith(f.emby.url() + QStringLiteral("/Items/") + apple + QStringLiteral("/Images/Primary?maxWidth=480")));
        QCOMPARE(find(QStringLiteral("Bare"), QStringLiteral("e")).childCount, std::nullopt);  // a text is no count here
        QCOMPARE(find(QStringLiteral("Twelve"), QStringLiteral("p")).childCount, 12);
        QCOMPARE(find(QStringLiteral("Words"), QStringLiteral("p")).childCount, std::nullopt);
        QCOMPARE(find(QStringLiteral("Words"), QStringLiteral("p")).thumb, QStringLiteral("http://img.example/words.png"));
        const CollectionItem plexBare = find(QStringLiteral("Bare"), QStringLiteral("p"));
        QCOMPARE(plexBare.childCount, 4);
        QCOMPARE(plexBare.thumb, std::nullopt);
        const CollectionItem plexZoo = find(QStringLiteral("Zoo"), QStringLiteral("p"));
        QCOMPARE(plexZoo.id, zoo);
        // The fake's own thumb path is used for the expected text, so the check covers what is
        // added around it: the server in front and the token behind.
        QCOMPARE(plexZoo.thumb, f.plex.url() + f.plex.item(zoo).value(QLatin1String("thumb")).toString()
                                    + QStringLiteral("?X-Plex-Token=") + f.plex.token());
    }

    // Emby answers normally and has a collection, yet the combined load must fail as a whole. A
    // shortened list would look as if the Plex collections did not exist.
    void aFailingPlexSectionListFailsAllCollections()
    {
        ServersFixture f;
        f.emby.addCollection(QStringLiteral("apple"), {});
        f.http.on("GET", QStringLiteral("/plex/library/sections"), FakeReply::withStatus(500));
        f.start({f.embySource(), f.plexSource()});
        auto entries = runTask(f.container->readAsync(allCollectionsProvider));
        QVERIFY(entries.failed());
        // Whatever the error text says about the failed request, the Plex token must not appear in
        // it.
        QVERIFY2(!entries.message().contains(f.plex.token()), qPrintable(entries.message()));
    }

    void collectionItemsComeInTheServersOrder()
    {
        ServersFixture f;
        const QString a = f.emby.addMovie(QStringLiteral("Arrival"), 2016, 600);
        const QString b = f.emby.addMovie(QStringLiteral("Harbour"), 2010, 600);
        const QString boxSet = f.emby.addCollection(QStringLiteral("Dawn"), {a, b});
        const QString films = f.plex.addSection(QStringLiteral("Films"), QStringLiteral("movie"));
        const QString glass = f.plex.addMovie(films, QStringLiteral("Glass"), 2019, 600);
        const QString river = f.plex.addMovie(films, QStringLiteral("River"), 2001, 600);
        // River goes into the collection first although it was created after Glass and follows it
        // in the alphabet. Sorting by name or by creation would therefore show up in the checks
        // below.
        const QString meridian = f.plex.addCollection(films, QStringLiteral("Meridian"), {river, glass});
        f.start({f.embySource(), f.plexSource()});

        const QList<MovieEntry> embyFilms =
            value(runTask(f.container->readAsync(collectionItemsProvider({boxSet, QStringLiteral("e")}))));
        QCOMPARE(embyFilms.size(), 2);
        QCOMPARE(embyFilms[0].provider->id, QStringLiteral("e"));
        const QList<MovieEntry> plexFilms =
            value(runTask(f.container->readAsync(collectionItemsProvider({meridian, QStringLiteral("p")}))));
        QCOMPARE(plexFilms.size(), 2);
        QCOMPARE(plexFilms[0].item.title, QStringLiteral("River"));
        QCOMPARE(plexFilms[1].item.title, QStringLiteral("Glass"));
        QCOMPARE(plexFilms[1].item.nativeId, glass);

        // The collection id is a real one, but no source is called "removed". The load must fail
        // with a message of its own and not return an empty list.
        auto gone = runTask(f.container->readAsync(collectionItemsProvider({meridian, QStringLiteral("removed")})));
        QVERIFY(gone.failed());
        QCOMPARE(gone.message(), QStringLiteral("Provider not found"));
    }

    void smallListsKeepEachValuesOwnText()
    {
        ServersFixture f;
        f.start({f.embySource(), f.plexSource()});
        // As the servers write them: a score of 6.0 with its decimal, which a JSON tree would make 6.
        const QByteArray embyReply = R"({"Items":[{"Id":"m1","Name":"Arrival","Type":"Movie","CommunityRating":6.0}],)"
                                     R"("TotalRecordCount":1})";
        const QByteArray plexReply = R"({"MediaContainer":{"Metadata":[{"ratingKey":"7","title":"Glass","type":"movie",)"
                                     R"("rating":6.0}]}})";
        // The collection id is not part of this path, so the made-up "c1" below is good enough.
        // The other three paths contain the id, and there the ids in the requests have to match.
        f.http.on("GET", "/emby/Users/" + f.user + "/Items", FakeReply::text(embyReply, 200, "application/json"));
        f.http.on("GET", "/emby/Items/m1/Similar", FakeReply::text(embyReply, 200, "application/json"));
        f.http.on("GET", "/plex/library/metadata/c7/children", FakeReply::text(plexReply, 200, "application/json"));
        f.http.on("GET", "/plex/library/metadata/7/similar", FakeReply::text(plexReply, 200, "application/json"));

        // Collection items wrap the film in an entry with its provider, whereas similar titles are
        // plain films. The requires test picks the right access for either type at compile time,
        // and a missing rating shows up as "none" in the comparison.
        const auto ratings = [](const auto &records) {
            QStringList out;
            for (const auto &record : records) {
                if constexpr (requires { record.item; })
                    out << record.item.rating.value_or("none");
                else
                    out << record.rating.value_or("none");
            }
            return out;
        };
        // The four loads cover both servers and both kinds of list. Each must keep "6.0"; a reader
        // that went through a number on the way would give "6".
        QCOMPARE(ratings(value(runTask(f.container->readAsync(collectionItemsProvider({"c1", QStringLiteral("e")}))))),
                 QStringList{"6.0"});
        QCOMPARE(ratings(value(runTask(f.container->readAsync(collectionItemsProvider({"c7", QStringLiteral("p")}))))),
                 QStringList{"6.0"});
        QCOMPARE(ratings(value(runTask(f.container->readAsync(similarMoviesProvider({"m1", f.source("e")}))))),
                 QStringList{"6.0"});
        QCOMPARE(ratings(value(runTask(f.container->readAsync(similarMoviesProvider({"7", f.source("p")}))))),
                 QStringList{"6.0"});
    }

    void embyExtrasAreTrailersThenSpecialFeatures()
    {
        ServersFixture f;
        const QString film = f.emby.addMovie(QStringLiteral("Arrival"), 2016, 600);
        // The special feature is added before any trailer, so the expected order cannot come from
        // the order of adding.
        f.emby.addSpecialFeature(film, QStringLiteral("Making of"), QStringLiteral("BehindTheScenes"));
        f.emby.addTrailer(film, QStringLiteral("Teaser"));
        f.emby.addTrailer(film, QStringLiteral("Unnamed"));
        f.emby.addSpecialFeature(film, QStringLiteral("Unnamed"), QString());
        // This reply replaces the trailers added above and leaves a different gap in each entry:
        // t1 has no name, t2 has no container, and the last has no id. The special features still
        // come from the fake.
        f.http.on("GET", QStringLiteral("/emby/Users/") + f.user + QStringLiteral("/Items/") + film + QStringLiteral("/LocalTrailers"),
                  FakeReply::json(QJsonArray{QJsonObject{{QStringLiteral("Id"), QStringLiteral("t1")},
                                                         {QStringLiteral("MediaSources"), QJsonArray{QJsonObject{{QStringLiteral("Container"), QStringLiteral("mp4")}}}}},
                                             QJsonObject{{QStringLiteral("Id"), QStringLiteral("t2")}, {QStringLiteral("Name"), QStringLiteral("Teaser")}},
                                             QJsonObject{{QStringLiteral("Name"), QStringLiteral("No id")}}}));
        f.start({f.embySource()});
        const IptvProviderPtr source = f.source(QStringLiteral("e"));
        const QList<ExtraItem> extras = value(runTask(f.container->readAsync(extrasProvider({film, source}))));
        // Two trailers and two special features remain. The trailer without an id is dropped,
        // since no stream address can be made for it.
        QCOMPARE(extras.size(), 4);
        // A trailer without a name gets a standard title.
        QCOMPARE(extras[0].title, QStringLiteral("Trailer"));
        QCOMPARE(extras[0].kind, QStringLiteral("trailer"));
        QVERIFY2(extras[0].url.startsWith(f.emby.url() + QStringLiteral("/Videos/t1/stream.mp4?")), qPrintable(extras[0].url));
        // The reply names no container for t2, so the address falls back to mkv, whereas t1 above
        // keeps its mp4.
        QVERIFY2(extras[1].url.contains(QStringLiteral("/Videos/t2/stream.mkv?")), qPrintable(extras[1].url));
        QVERIFY(extras[1].thumb.contains(QStringLiteral("/Items/t2/Images/Primary?maxWidth=320")));
        QCOMPARE(extras[2].title, QStringLiteral("Making of"));
        // The server's type is turned into lower case, so "BehindTheScenes" becomes
        // "behindthescenes".
        QCOMPARE(extras[2].kind, QStringLiteral("behindthescenes"));
        QCOMPARE(extras[3].kind, QString());  // an empty type stays empty; only a missing one is "extra"
    }

    void plexExtrasNeedAPartToPlay()
    {
        ServersFixture f;
        const QString films = f.plex.addSection(QStringLiteral("Films"), QStringLiteral("movie"));
        const QString glass = f.plex.addMovie(films, QStringLiteral("Glass"), 2019, 600);
        // The file to play sits two levels down, in the first part of the first medium. The extras
        // that use this value are playable; those without it test the gaps.
        const QJsonArray media{QJsonObject{{QStringLiteral("Part"), QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("/library/parts/9/file.mp4")}}}}}};
        // The fields are taken by value because the key is added to them before they are returned.
        const auto extra = [&](const QString &key, QJsonObject fields) {
            fields.insert(QStringLiteral("ratingKey"), key);
            return fields;
        };
        // Extras 1 to 4 can be played and differ in how their kind is given: a number, the same
        // number as text, another number, or a subtype. Number 5 has no media, number 6 has an
        // empty list of parts, and the last has an empty key, so these three must be left out.
        const QJsonArray extras{
            extra("1", {{QStringLiteral("extraType"), 1}, {QStringLiteral("Media"), media}}),
            extra("2", {{QStringLiteral("extraType"), QStringLiteral("1")}, {QStringLiteral("title"), QStringLiteral("Teaser")}, {QStringLiteral("Media"), media}}),
            extra("3", {{QStringLiteral("extraType"), 5}, {QStringLiteral("thumb"), QStringLiteral("/t/3")}, {QStringLiteral("Media"), media}}),
            extra("4", {{QStringLiteral("subtype"), QStringLiteral("Interview")}, {QStringLiteral("Media"), media}}),
            extra("5", {{QStringLiteral("extraType"), 1}}),
            extra("6", {{QStringLiteral("extraType"), 1}, {QStringLiteral("Media"), QJsonArray{QJsonObject{{QStringLiteral("Part"), QJsonArray{}}}}}}),
            extra("", {{QStringLiteral("Media"), media}}),
        };
        // The film's own record from the fake is reused and only gains the extras, so the rest of
        // the reply stays as the fake would send it.
        QJsonObject item = f.plex.item(glass);
        item.insert(QStringLiteral("Extras"), QJsonObject{{QStringLiteral("size"), extras.size()}, {QStringLiteral("Metadata"), extras}});
        f.http.on("GET", QStringLiteral("/plex/library/metadata/") + glass,
                  FakeReply::json(QJsonObject{{QStringLiteral("MediaContainer"), QJsonObject{{QStringLiteral("Metadata"), QJsonArray{item}}}}}));
        f.start({f.plexSource()});
        const QList<ExtraItem> found = value(runTask(f.container->readAsync(extrasProvider({glass, f.source(QStringLiteral("p"))}))));
        QStringList kinds;
        for (const ExtraItem &e : found)
            kinds << e.id + u'=' + e.kind;
        // Type 1 means a trailer whether it is sent as a number or as text. Type 5 falls back to
        // "extra", and a subtype is used in lower case.
        QCOMPARE(kinds, (QStringList{"1=trailer", "2=trailer", "3=extra", "4=interview"}));
        // The first extra has neither title nor thumb: the title gets a placeholder and the thumb
        // stays empty, without a server or token.
        QCOMPARE(found[0].title, QStringLiteral("Extra"));
        QCOMPARE(found[0].thumb, QString());
        QCOMPARE(found[2].thumb, f.plex.url() + QStringLiteral("/t/3?X-Plex-Token=") + f.plex.token());
        QCOMPARE(found[1].url, f.plex.url() + QStringLiteral("/library/parts/9/file.mp4?X-Plex-Token=") + f.plex.token());
    }

    // The Emby fake holds two films and two series, so a single result shows that the title asked
    // about is left out and that films and series are not mixed.
    void similarTitlesOfEachKindOfSource()
    {
        ServersFixture f;
        const QString arrival = f.emby.addMovie(QStringLiteral("Arrival"), 2016, 600);
        f.emby.addMovie(QStringLiteral("Harbour"), 2010, 600);
        const QString lights = f.emby.addSeries(QStringLiteral("Lights"), 2019);
        f.emby.addSeries(QStringLiteral("Tides"), 2020);
        const QString films = f.plex.addSection(QStringLiteral("Films"), QStringLiteral("movie"));
        const QString glass = f.plex.addMovie(films, QStringLiteral("Glass"), 2019, 600);
        f.plex.addMovie(films, QStringLiteral("River"), 2001, 600);
        f.start({f.embySource(), f.plexSource(), sources::xtream(QStringLiteral("x"), f.http.url(QStringLiteral("/")), QStringLiteral("u")),
                 sources::m3u(QStringLiteral("m"), f.http.url(QStringLiteral("/list.m3u")))});

        const QList<VodItem> embyFilms = value(runTask(f.container->readAsync(similarMoviesProvider({arrival, f.source("e")}))));
        QCOMPARE(embyFilms.size(), 1);
        QCOMPARE(embyFilms[0].title, QStringLiteral("Harbour"));
        const QList<SeriesItem> embySeries = value(runTask(f.container->readAsync(similarSeriesProvider({lights, f.source("e")}))));
        QCOMPARE(embySeries.size(), 1);
        QCOMPARE(embySeries[0].title, QStringLiteral("Tides"));
        const QList<VodItem> plexFilms = value(runTask(f.container->readAsync(similarMoviesProvider({glass, f.source("p")}))));
        QCOMPARE(plexFilms.size(), 1);
        QCOMPARE(plexFilms[0].title, QStringLiteral("River"));

        // The count is taken after the loads above. Comparing it again at the end shows that
        // xtream and playlist sources give empty lists without a single request, and not because a
        // request found nothing.
        const qsizetype asked = f.http.requests().size();
        for (const char *id : {"x", "m"}) {
            QVERIFY(value(runTask(f.container->readAsync(similarMoviesProvider({QStringLiteral("1"), f.source(id)})))).isEmpty());
            QVERIFY(value(runTask(f.container->readAsync(similarSeriesProvider({QStringLiteral("1"), f.source(id)})))).isEmpty());
            QVERIFY(value(runTask(f.container->readAsync(extrasProvider({QStringLiteral("1"), f.source(id)})))).isEmpty());
        }
        QCOMPARE(f.http.requests().size(), asked);
    }
};

// As the test class is defined in this .cpp file, its generated meta-object code has to be
// included after it.
VELMORA_TEST_GUILESS_MAIN(TestCollectionsExtras)
#include "tst_collections_extras.moc"
