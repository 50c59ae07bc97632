// Recommendations from TMDB's similar titles, the Plex watchlist with its library matches, and the
// player's removal of a finished film from it, against fake Emby, Plex, Plex account and TMDB services.

#include "test_main.h"
#include "data/library/catalogue_favorites.h"
#include "data/library/plex_watchlist.h"
#include "data/library/recommendations.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/tmdb/tmdb_repo.h"
#include "fake_tmdb_server.h"
#include "library_fixture.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Adds TMDB and the Plex account services to the library fixture, each on its own FakeServer, so
// that requests to one can be counted without those to the other. Tests fill the fakes and sign in
// first, then call start(), then read providers.
struct OutsideFixture : LibraryFixture
{
    FakeServer tmdbHttp;
    FakeTmdbService tmdb{tmdbHttp};
    FakeServer plexTvHttp;
    FakePlexTv plexTv{plexTvHttp};

    // The TMDB override goes into the setup here because the container is built from it later, in
    // start(). One fake server plays all the Plex account services, so its request log holds every
    // call made to them.
    OutsideFixture()
    {
        PlexClient::setServices({plexTvHttp.url(), plexTvHttp.url(), plexTvHttp.url(), QStringLiteral("Plex"), plexTvHttp.url() + "/link"});
        setup.with(tmdbServiceConfigProvider.overrideWithValue(TmdbServiceConfig{tmdb.url(), tmdb.url(), tmdb.key()}));
    }
    // The Plex services are set through a static call and outlive the fixture. They are reset here
    // so that the next test does not inherit the address of a server that is gone.
    ~OutsideFixture() { PlexClient::setServices({}); }

    // Puts the account token straight into the credential store and skips the sign-in exchange.
    // The tests here do this before start(), so the token is there when the watchlist is first
    // read.
    void signInToPlex(const QString &token) { setup.credentials()->put(kPlexAccountTokenCredential, token); }

    // Marks the library films of these titles as favourites.
    void favour(const QStringList &titles)
    {
        // Titles are compared exactly, and one that the library lacks is passed over without a
        // failure. Each toggle is awaited before the next. A failing QVERIFY returns from this
        // helper only, so the calling test goes on after it.
        auto films = value(allMoviesProvider);
        auto favourites = container->notifier(catalogue::favoritesProvider);
        for (const MovieEntry &film : films.value())
            if (titles.contains(film.item.title))
                QVERIFY(runTask(favourites->toggle(false, film.item.id, film.item.nativeId, film.provider)).value());
    }

    [[nodiscard]] QString filmId(const QString &title)
    {
        auto films = value(allMoviesProvider);
        for (const MovieEntry &film : films.value())
            if (film.item.title == title)
                return film.item.id;
        // An unknown title gives an empty id rather than a failure, so a misspelt title in a test
        // shows up only in what is later done with that id.
        return {};
    }

    [[nodiscard]] qsizetype watchlistRequests() const
    {
        return plexTvHttp.count("GET", QStringLiteral("/library/sections/watchlist/all"));
    }
};

// A null year or an empty type leaves its key out of the JSON altogether, while an empty ratingKey
// is still written. The year is a QJsonValue so that a test can send it as a number or as text.
QJsonObject watchlistItem(const QString &title, const QJsonValue &year, const QString &type, const QString &ratingKey)
{
    QJsonObject item{{"title", title}, {"ratingKey", ratingKey}};
    if (!year.isNull())
        item.insert("year", year);
    if (!type.isEmpty())
        item.insert("type", type);
    return item;
}

// Reads the value without looking at ok() first, so it suits only places where the watchlist is
// expected to load.
QStringList titlesOfWatchlist(OutsideFixture &f)
{
    auto entries = f.value(plexWatchlistProvider);
    QStringList titles;
    for (const WatchlistEntry &entry : entries.value())
        titles << entry.title;
    return titles;
}

}  // namespace

class TestRecommendationsWatchlist : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // TMDB knows Heat, so a search would have found it. The empty request log shows that without
    // favourites the work ends before TMDB is asked at all.
    void noFavouritesNoRecommendations()
    {
        OutsideFixture f;
        f.emby.addMovie("Heat", 1995, 5400);
        f.tmdb.addMovie("Heat", 1995);
        f.start({f.embySource()});
        auto recommended = f.value(recommendedMoviesProvider);
        QVERIFY(recommended.ok());
        QVERIFY(recommended.value().isEmpty());
        QVERIFY(f.tmdbHttp.requests().isEmpty());
    }

    // Xanadu is similar to two seeds and comes first; Yojimbo and Fav 11 are each similar to one.
    // Fav 01 and Fav 02 are named as similar too, but they are seeds and drop out, as does the
    // film the library lacks. Zardoz hangs on Fav 11 alone, which is never used as a seed.
    void filmsSimilarToMoreSeedsRankFirstAndSeedsNeverCount()
    {
        OutsideFixture f;
        QStringList favourites;
        for (int i = 1; i <= 11; ++i) {
            // The number is padded to two digits so that text order and number order agree.
            // Without it "Fav 11" would sort before "Fav 2", and a different film could fall
            // outside the ten seeds.
            favourites << QStringLiteral("Fav %1").arg(i, 2, 10, QLatin1Char('0'));
            f.emby.addMovie(favourites.last(), 2000 + i, 5400);
        }
        f.emby.addMovie("Xanadu", 1980, 5400);
        f.emby.addMovie("Yojimbo", 1961, 5400);
        f.emby.addMovie("Zardoz", 1974, 5400);
        // TMDB knows just three of the eleven favourites. The searches for Fav 03 to Fav 10 find
        // nothing, so they lead to no request for similar titles.
        const qint64 fav1 = f.tmdb.addMovie("Fav 01", 2001);
        const qint64 fav2 = f.tmdb.addMovie("Fav 02", 2002);
        const qint64 fav11 = f.tmdb.addMovie("Fav 11", 2011);
        const qint64 xanadu = f.tmdb.addMovie("  XANADU ", 2020);  // another year: years are not compared
        const qint64 yojimbo = f.tmdb.addMovie("Yojimbo", 1961);
        const qint64 unknown = f.tmdb.addMovie("Not In The Library", 1999);
        const qint64 zardoz = f.tmdb.addMovie("Zardoz", 1974);
        f.tmdb.setSimilar(fav1, {xanadu, yojimbo, fav2, fav11, unknown});
        f.tmdb.setSimilar(fav2, {xanadu, fav1});
        f.tmdb.setSimilar(fav11, {zardoz});  // an eleventh favourite is no seed
        f.start({f.embySource()});
        f.favour(favourites);

        auto recommended = f.value(recommendedMoviesProvider);
        QVERIFY(recommended.ok());
        const QStringList titles = titlesOf(recommended.value());
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles.first(), QStringLiteral("Xanadu"));
        // These two tie with one seed each, so they are compared as a set and the test does not
        // fix their order. Fav 11 may appear although it is a favourite, because only seeds are
        // left out.
        QCOMPARE(QSet<QString>(titles.begin() + 1, titles.end()), (QSet<QString>{"Yojimbo", "Fav 11"}));
        // Ten seeds: ten searches, and similar titles of the two found.
        QCOMPARE(f.tmdb.searches(), 10);
        QCOMPARE(f.tmdbHttp.requests().size(), 12);
    }

    // The account is given the token of the Plex source, and no account token is stored. The
    // watchlist can therefore be read only with the token taken from that source.
    void theWatchlistUsesASourceTokenWhenSignedOut()
    {
        OutsideFixture f;
        f.plexTv.addAccount("ann", "pw", "ann@example.com", "ann", f.plex.token());
        f.plexTv.setWatchlist({watchlistItem("Heat", 1995, "movie", "wl1")});
        f.plex.addMovie(f.plexFilms, "Heat", 1995, 5400);
        f.start({f.embySource(), f.plexSource()});
        auto entries = f.value(plexWatchlistProvider);
        QVERIFY(entries.ok());
        QCOMPARE(entries.value().size(), 1);
        QVERIFY(entries.value().first().match);
        QCOMPARE(f.plexTvHttp.last().header("X-Plex-Token"), f.plex.token().toUtf8());
    }

    // An Emby source brings no Plex token and nobody is signed in. The result is a successful
    // empty list, not an error, even though the service has an entry to give.
    void withoutATokenNothingIsAsked()
    {
        OutsideFixture f;
        f.plexTv.setWatchlist({watchlistItem("Heat", 1995, "movie", "wl1")});
        f.start({f.embySource()});
        auto entries = f.value(plexWatchlistProvider);
        QVERIFY(entries.ok());
        QVERIFY(entries.value().isEmpty());
        QCOMPARE(f.watchlistRequests(), 0);
    }

    // Seven items go in and five come out. wl2 repeats the title, year and type of wl1 and is
    // dropped, and wl5 is dropped for its empty title. wl3 stays because its type differs.
    void watchlistEntriesAreFoldedAndMatched()
    {
        OutsideFixture f;
        const QString token = f.plexTv.addAccount("ann", "pw", "ann@example.com", "ann");
        f.signInToPlex(token);
        f.emby.addMovie("Heat", 1995, 5400);
        // The leading space is deliberate: the watchlist's "Ronin" finds no match, so surrounding
        // spaces count when titles are compared, while letter case does not ("heat" finds "Heat").
        f.emby.addMovie(" Ronin", 1998, 5400);
        QJsonObject thumbed = watchlistItem("Heat", 1995, "movie", "wl1");
        thumbed.insert("thumb", "/library/metadata/wl1/thumb/1");
        // The empty type leaves the key out and the entry comes back as a movie. The empty
        // ratingKey comes back as no key.
        QJsonObject linked = watchlistItem("Alien", 1979, QString(), "");
        linked.insert("thumb", "https://images.example/alien.jpg");
        f.plexTv.setWatchlist({thumbed,
                               watchlistItem("Heat", 1995, "movie", "wl2"),
                               watchlistItem("heat", 1995, "show", "wl3"),
                               watchlistItem("Ronin", 1998, "movie", "wl4"),
                               watchlistItem("", 2000, "movie", "wl5"),
                               watchlistItem("Heat", "1995", "movie", "wl6"),
                               linked});
        f.start({f.embySource()});
        auto result = f.value(plexWatchlistProvider);
        QVERIFY(result.ok());
        const QList<WatchlistEntry> entries = result.value();
        QStringList seen;
        // Joins the fields into one text per entry, with "-" for a missing value, so that a single
        // comparison covers order, folding and matching. The year of wl6 was sent as text, so it
        // reads as missing; that keeps wl6 apart from wl1 and leaves it without a match.
        for (const WatchlistEntry &e : entries)
            seen << e.title + u'|' + e.year.value_or("-") + u'|' + e.type + u'|' + e.ratingKey.value_or("-") + u'|'
                        + (e.match ? e.match->title : QStringLiteral("none"));
        QCOMPARE(seen, (QStringList{"Heat|1995|movie|wl1|Heat", "heat|1995|show|wl3|Heat", "Ronin|1998|movie|wl4|none",
                                    "Heat|-|movie|wl6|none", "Alien|1979|movie|-|none"}));
        // A path on the Plex service is completed with the server address and the token, since an
        // image request needs both. A thumb that is already a full address is left untouched and
        // gets no token.
        QCOMPARE(entries[0].thumb, f.plexTvHttp.url() + QStringLiteral("/library/metadata/wl1/thumb/1?X-Plex-Token=") + token);
        QCOMPARE(entries[4].thumb, QStringLiteral("https://images.example/alien.jpg"));
        QCOMPARE(entries[1].thumb, std::nullopt);
    }

    // A show finds the library series of its title and year (letter case aside); a film never does.
    void showsAreMatchedToLibrarySeries()
    {
        OutsideFixture f;
        f.signInToPlex(f.plexTv.addAccount("ann", "pw", "ann@example.com", "ann"));
        f.emby.addSeries("Harbor Street", 2020);
        f.emby.addSeries("Keyless", 2001);
        // Three cases: the first differs only in letter case and matches, the second is one year
        // off and does not, and the third is a film whose title and year belong to a library
        // series.
        f.plexTv.setWatchlist({watchlistItem("harbor street", 2020, "show", "wl1"),
                               watchlistItem("Harbor Street", 2019, "show", "wl2"),
                               watchlistItem("Keyless", 2001, "movie", "wl3")});
        f.start({f.embySource()});
        auto result = f.value(plexWatchlistProvider);
        QVERIFY(result.ok());
        const QList<WatchlistEntry> entries = result.value();
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries[0].seriesMatch);
        QCOMPARE(entries[0].seriesMatch->title, QStringLiteral("Harbor Street"));
        QCOMPARE(entries[0].seriesMatch->providerId, f.embySource().id);
        QVERIFY(entries[0].inLibrary());
        QVERIFY(!entries[1].seriesMatch);
        QVERIFY(!entries[1].inLibrary());
        QVERIFY(!entries[2].seriesMatch);
        QVERIFY(!entries[2].match);
    }

    // Follows one film through all three outcomes: nothing to remove, removed and failed. The
    // steps build on each other, since the request counts and the loaded watchlist carry over from
    // one to the next.
    void aFinishedFilmLeavesTheWatchlistOnce()
    {
        OutsideFixture f;
        const QString token = f.plexTv.addAccount("ann", "pw", "ann@example.com", "ann");
        f.signInToPlex(token);
        f.emby.addMovie("Heat", 1995, 5400);
        f.emby.addMovie("Ronin", 1998, 5400);
        f.plexTv.setWatchlist({watchlistItem("Heat", 1995, "movie", "wl-heat"), watchlistItem("Alien", 1979, "movie", "wl-alien")});
        f.start({f.embySource()});
        const std::shared_ptr<WatchlistRemoval> removal = f.container->read(watchlistRemovalProvider);
        // Counts afresh on each call, so the same lambda serves before and after a removal.
        const auto removals = [&] { return f.plexTvHttp.count("PUT", QStringLiteral("/actions/removeFromWatchlist")); };

        // Ronin is in the library but not on the watchlist, so no removal request may go out.
        QCOMPARE(runTask(removal->removeFinished(f.filmId("Ronin"))).value(), WatchlistRemoval::Outcome::nothingToRemove);
        QCOMPARE(removals(), 0);
        // Taken after the first call, so it already includes the loading of the list. The single
        // extra request expected below covers both the removal of Heat and the read that follows
        // it.
        const qsizetype asked = f.watchlistRequests();
        QCOMPARE(runTask(removal->removeFinished(f.filmId("Heat"))).value(), WatchlistRemoval::Outcome::removed);
        QCOMPARE(removals(), 1);
        // This must stand before the next watchlist read, which sends a request of its own and
        // would replace the last one.
        QCOMPARE(f.plexTvHttp.last().queryValue("ratingKey"), QStringLiteral("wl-heat"));
        // The list is asked again after the change.
        QVERIFY(f.value(plexWatchlistProvider).ok());
        QCOMPARE(f.watchlistRequests(), asked + 1);

        QVERIFY(!titlesOfWatchlist(f).contains(QStringLiteral("Heat")));

        // A refused removal is a failure the player tries again.
        f.plexTv.setWatchlist({watchlistItem("Heat", 1995, "movie", "wl-heat")});
        // The fake's list was changed behind the provider's back. Without this the provider could
        // still hold the list without Heat, and the result would be nothingToRemove instead of a
        // failure.
        f.container->invalidate(plexWatchlistProvider);
        f.plexTvHttp.on("PUT", QStringLiteral("/actions/removeFromWatchlist"), FakeReply::withStatus(500));
        QCOMPARE(runTask(removal->removeFinished(f.filmId("Heat"))).value(), WatchlistRemoval::Outcome::failed);
    }

    // Reading the watchlist accepts a source token, but removing from it does not. Heat is both in
    // the library and on the list of the account that owns this token, so the missing account
    // sign-in is all that holds the removal back.
    void signedOutNothingIsRemoved()
    {
        OutsideFixture f;
        f.plexTv.addAccount("ann", "pw", "ann@example.com", "ann", f.plex.token());
        f.plexTv.setWatchlist({watchlistItem("Heat", 1995, "movie", "wl-heat")});
        f.plex.addMovie(f.plexFilms, "Heat", 1995, 5400);
        f.start({f.plexSource()});
        const std::shared_ptr<WatchlistRemoval> removal = f.container->read(watchlistRemovalProvider);
        QCOMPARE(runTask(removal->removeFinished(f.filmId("Heat"))).value(), WatchlistRemoval::Outcome::nothingToRemove);
        QCOMPARE(f.plexTvHttp.count("PUT", QStringLiteral("/actions/removeFromWatchlist")), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRecommendationsWatchlist)
#include "tst_recommendations_watchlist.moc"
