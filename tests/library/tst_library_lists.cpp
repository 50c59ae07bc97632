// The merged film and series libraries, the rows built from them, the catalogue favourites and the hub's
// reload, against a fake Emby and a fake Plex server.

#include "test_main.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/library/catalogue_favorites.h"
#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/sources/providers_notifier.h"
#include "library_fixture.h"
#include "source_builder.h"
#include "ui/screens/library/hub_body.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(velmora::test::FakeReply)

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

MovieEntry film(const QString &title, std::optional<qint64> addedAtMs)
{
    VodItem item;
    item.id = QStringLiteral("s:vod:") + title;
    item.title = title;
    item.addedAtMs = addedAtMs;
    return MovieEntry{item, nullptr};
}

QString embyFilm(FakeEmbyServer &emby, const QString &title, int year)
{
    if (year > 0)
        return emby.addMovie(title, year, 5400);
    return emby.addItem({{"Name", title}, {"Type", "Movie"}, {"RunTimeTicks", 5400 * FakeEmbyServer::kTicksPerSecond}});
}

}  // namespace

class TestLibraryLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedTitleListedOnceFromTheFirstSource_data()
    {
        QTest::addColumn<QString>("embyTitle");
        QTest::addColumn<int>("embyYear");  // 0: none
        QTest::addColumn<QString>("plexTitle");
        QTest::addColumn<int>("plexYear");
        QTest::addColumn<bool>("plexFirst");
        QTest::addColumn<QStringList>("sources");  // of the "heat" entries, in list order
        QTest::addRow("case and a trailing blank") << "Heat " << 1995 << "heat" << 1995 << false << QStringList{"emby1"};
        QTest::addRow("the first source wins") << "Heat " << 1995 << "heat" << 1995 << true << QStringList{"plex1"};
        QTest::addRow("another year") << "Heat" << 1995 << "Heat" << 2006 << false << QStringList{"emby1", "plex1"};
        QTest::addRow("one without a year") << "Heat" << 1995 << "Heat" << 0 << false << QStringList{"emby1", "plex1"};
    }
    void sharedTitleListedOnceFromTheFirstSource()
    {
        QFETCH(QString, embyTitle);
        QFETCH(int, embyYear);
        QFETCH(QString, plexTitle);
        QFETCH(int, plexYear);
        QFETCH(bool, plexFirst);
        QFETCH(QStringList, sources);
        LibraryFixture f;
        embyFilm(f.emby, embyTitle, embyYear);
        const QString key = f.plex.addMovie(f.plexFilms, plexTitle, std::max(plexYear, 1), 5400);
        if (plexYear == 0)
            f.plex.setFields(key, {{"year", QJsonValue::Null}});
        f.start(plexFirst ? QList<IptvProvider>{f.plexSource(), f.embySource()}
                          : QList<IptvProvider>{f.embySource(), f.plexSource()});
        auto all = f.value(allMoviesProvider);
        QVERIFY(all.ok());
        QStringList found;
        for (const MovieEntry &entry : all.value()) {
            if (entry.item.title.trimmed().toLower() == QLatin1String("heat"))
                found << entry.provider->id;
        }
        QCOMPARE(found, sources);
    }

    void libraryOfMediaServersOnly()
    {
        LibraryFixture f;
        embyFilm(f.emby, "banana", 2001);
        embyFilm(f.emby, "\u00e1bc", 2002);
        embyFilm(f.emby, "Zulu", 2003);
        const QString adult = f.emby.addItem({{"Name", "Night Moves"}, {"Type", "Movie"}, {"Genres", QJsonArray{"Adult"}}});
        f.plex.addMovie(f.plexFilms, "Apple", 2004, 5400);
        f.plex.addShow(f.plexShows, "Harbor Street", 2020);
        f.http.on("GET", "/player_api.php",
                  FakeReply::json(QJsonArray{QJsonObject{{"stream_id", 11}, {"name", "Panel Film"}}}));
        const IptvProvider xtream = sources::xtream("x1", f.http.url("/"), "ann");
        const IptvProvider m3u = sources::m3u("m1", f.http.url("/list.m3u"));
        f.start({xtream, f.embySource(), m3u, f.plexSource()});

        auto all = f.value(allMoviesProvider);
        QVERIFY(all.ok());
        // Lower-case titles by code unit: "á" comes after "z".
        QCOMPARE(titlesOf(all.value()), (QStringList{"Apple", "banana", "Zulu", "\u00e1bc"}));
        auto series = f.value(allSeriesProvider);
        QVERIFY(series.ok());
        QCOMPARE(titlesOf(series.value()), QStringList{"Harbor Street"});
        // The adult film stays in its own source's load.
        const SourceList stored = f.value(providersProvider).value();
        const QList<VodItem> own = f.value(vodItemsProvider(stored[1])).value();
        QVERIFY(std::any_of(own.begin(), own.end(), [&](const VodItem &v) { return v.nativeId == adult; }));
    }

    void failingServerAddsNothing_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addRow("refused") << FakeReply::withStatus(401);
        QTest::addRow("wrong shape") << FakeReply::json(QJsonArray{1, 2});
    }
    void failingServerAddsNothing()
    {
        QFETCH(FakeReply, reply);
        LibraryFixture f;
        f.emby.addMovie("Heat", 1995, 5400);
        f.emby.setResume(f.emby.addMovie("Ronin", 1998, 6000), 1200);
        f.plex.addMovie(f.plexFilms, "Glass Meridian", 2022, 5400);
        f.plex.setViewOffset(f.plex.addMovie(f.plexFilms, "Winter Signal", 2023, 5400), 600);
        f.http.on("*", "/plex/*", reply);
        f.start({f.embySource(), f.plexSource()});
        auto all = runTask(f.container->readAsync(allMoviesProvider));
        QVERIFY2(all.ok(), qPrintable(all.message()));
        QCOMPARE(titlesOf(all.value()), (QStringList{"Heat", "Ronin"}));
        auto rows = runTask(f.container->readAsync(continueWatchingProvider));
        QVERIFY2(rows.ok(), qPrintable(rows.message()));
        QCOMPARE(rows.value().size(), qsizetype(1));
        QCOMPARE(rows.value().first().title, QStringLiteral("Ronin"));
    }

    void newestAddedTakesTwentyFour()
    {
        MovieEntries library{film("undated", std::nullopt)};
        for (int i = 0; i < 30; ++i)
            library.append(film(QString::number(i), 1000 + i));
        const MovieEntries newest = newestAdded(library);
        QCOMPARE(newest.size(), kRecentlyAddedLimit);
        QCOMPARE(newest.first().item.title, QStringLiteral("29"));
        QCOMPARE(newest.last().item.title, QStringLiteral("6"));
        // Without an added time a film comes after every dated one.
        QCOMPARE(titlesOf(newestAdded({film("undated", std::nullopt), film("dated", 5)})),
                 (QStringList{"dated", "undated"}));
    }

    void recentlyWatched()
    {
        LibraryFixture f;
        const QString heat = f.emby.addMovie("Heat", 1995, 6000);
        const QString ronin = f.emby.addMovie("Ronin", 1998, 6000);
        const QString northern = f.emby.addSeries("Northern Line", 2021);
        const QString paper = f.emby.addSeries("Paper Satellites", 2023);
        f.storePosition("emby1:vod:" + heat, 10, 6000, 100);
        f.storePosition("emby1:vod:" + ronin, 4000, 6000, 300);
        f.storePosition("x1:vod:7", 100, 6000, 900);             // an Xtream film
        f.storePosition("emby1:vod:vanished", 100, 6000, 800);   // no longer on its server
        f.storePosition("emby1:episode:a", 5, 0, 100, "emby1:series:" + northern);
        f.storePosition("emby1:episode:b", 5, 0, 700, "emby1:series:" + northern);
        f.storePosition("emby1:episode:c", 5, 0, 200, "emby1:series:" + paper);
        f.storePosition("emby1:episode:d", 5, 0, 950, "emby1:series:gone");
        f.start({f.embySource()});
        QCOMPARE(titlesOf(f.value(recentlyWatchedMoviesProvider(20)).value()), (QStringList{"Ronin", "Heat"}));
        QCOMPARE(titlesOf(f.value(recentlyWatchedMoviesProvider(1)).value()), QStringList{"Ronin"});
        QCOMPARE(titlesOf(f.value(recentlyWatchedSeriesProvider(20)).value()),
                 (QStringList{"Northern Line", "Paper Satellites"}));
        QCOMPARE(titlesOf(f.value(recentlyWatchedSeriesProvider(1)).value()), QStringList{"Northern Line"});
    }

    void favouriteToggle()
    {
        LibraryFixture f;
        const QString heat = f.emby.addMovie("Heat", 1995, 6000);
        f.start({f.embySource(), f.plexSource()});
        const SourceList sources = f.value(providersProvider).value();
        auto favourites = f.container->notifier(catalogue::favoritesProvider);
        const QString id = "emby1:vod:" + heat;

        // Plex keeps no favourites: false, and nothing changes.
        auto plex = runTask(favourites->toggle(false, "plex1:vod:1", "1", sources[1]));
        QVERIFY(plex.ok() && !plex.value());
        QVERIFY(favourites->state().isEmpty());

        auto added = runTask(favourites->toggle(false, id, heat, sources[0]));
        QVERIFY(added.ok() && added.value());
        QVERIFY(catalogue::isFavorite(favourites->state(), id, false));

        // A refused removal shows the new state, then the old one again.
        QList<bool> published;
        auto subscription = f.container->listen(
            catalogue::favoritesProvider,
            [&](const catalogue::FavoriteOverrides *, const catalogue::FavoriteOverrides &next) {
                published << next.value(id);
            });
        f.http.on("DELETE", "/emby/Users/" + f.embyUser + "/FavoriteItems/" + heat, FakeReply::withStatus(500));
        auto refused = runTask(favourites->toggle(true, id, heat, sources[0]));
        QVERIFY(refused.ok() && !refused.value());
        QCOMPARE(published, (QList<bool>{false, true}));
        QVERIFY(catalogue::isFavorite(favourites->state(), id, false));
        QVERIFY(!catalogue::isFavorite({}, id, false));
        QVERIFY(catalogue::isFavorite({}, id, true));
    }

    void hubReloadAsksTheServersAgain()
    {
        LibraryFixture f;
        f.emby.addMovie("Heat", 1995, 6000);
        f.start({f.embySource()});
        QCOMPARE(titlesOf(f.value(allMoviesProvider).value()), QStringList{"Heat"});
        QCOMPARE(titlesOf(f.value(recentlyAddedMoviesProvider).value()), QStringList{"Heat"});
        QVERIFY(f.value(continueWatchingProvider).value().isEmpty());

        const QString ronin = f.emby.addMovie("Ronin", 1998, 6000);
        f.emby.setResume(ronin, 1200);
        QCOMPARE(titlesOf(f.value(allMoviesProvider).value()), QStringList{"Heat"});
        reloadLibraryLists(*f.container);
        QCOMPARE(titlesOf(f.value(recentlyAddedMoviesProvider).value()).size(), qsizetype(2));
        QCOMPARE(titlesOf(f.value(allMoviesProvider).value()), (QStringList{"Heat", "Ronin"}));
        QCOMPARE(f.value(continueWatchingProvider).value().size(), qsizetype(1));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryLists)
#include "tst_library_lists.moc"
