// The library lists over the demo server's two libraries: what tools/demo.sh shows.

#include "test_main.h"
#include "container_fixture.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/library/next_episode.h"
#include "data/library/plex_watchlist.h"
#include "data/library/recommendations.h"
#include "data/player/player_outside_areas.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/tmdb/tmdb_repo.h"
#include "demo_media_servers.h"
#include "demo_panel.h"
#include "demo_server.h"
#include "task_wait.h"

#include <QJsonObject>
#include <QTest>

using namespace velmora;
using namespace velmora::demo;
using namespace velmora::test;

namespace {

// The demo's Emby library, signed in as the demo user, and its Plex library.
QList<IptvProvider> demoLibraries(const DemoServer &server)
{
    auto login = runTask(EmbyJellyfinClient::authenticate(server.url(QStringLiteral("/emby")), QString(kDemoUser),
                                                          QString(kDemoPassword)));
    if (!login.ok())
        qFatal("demo sign-in failed: %s", qPrintable(login.message()));
    IptvProvider emby;
    emby.id = QStringLiteral("demo-emby");
    emby.kind = ProviderKind::emby;
    emby.server = server.url(QStringLiteral("/emby"));
    emby.token = login.value().accessToken;
    emby.userId = login.value().userId;
    IptvProvider plex;
    plex.id = QStringLiteral("demo-plex");
    plex.kind = ProviderKind::plex;
    plex.server = server.url(QStringLiteral("/plex"));
    plex.token = QString(kDemoPlexToken);
    return {emby, plex};
}

QStringList watchlistTitles(const QList<WatchlistEntry> &entries)
{
    QStringList titles;
    for (const WatchlistEntry &entry : entries)
        titles << entry.title;
    return titles;
}

}  // namespace

class TestLibraryDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothLibraries()
    {
        DemoServer server;
        ContainerFixture f;
        f.setup.withSources(demoLibraries(server));
        f.restart();

        auto films = runTask(f.container->readAsync(allMoviesProvider));
        QVERIFY2(films.ok(), qPrintable(films.message()));
        QStringList shared;
        QString glassMeridian;
        for (const MovieEntry &entry : films.value()) {
            if (libraryKey(entry.item.title, entry.item.year) == QLatin1String("harbour lights|2018"))
                shared << entry.provider->id + u' ' + entry.item.title;
            if (entry.item.title == QLatin1String("Glass Meridian"))
                glassMeridian = entry.item.id;
        }
        QCOMPARE(shared, QStringList{"demo-emby Harbour Lights"});
        QVERIFY(!glassMeridian.isEmpty());

        // The servers' resume items, and a position played here of a film neither server lists.
        f.prefs->setJson(QStringLiteral("playback_positions.default"),
                         QJsonObject{{glassMeridian, QJsonObject{{"p", 1200}, {"d", 7020}, {"t", qint64(1'900'000'000'000)},
                                                                 {"n", "Glass Meridian"}}}});
        f.restart();
        auto rows = runTask(f.container->readAsync(continueWatchingProvider));
        QVERIFY2(rows.ok(), qPrintable(rows.message()));
        QStringList titles;
        for (const ContinueItem &row : rows.value())
            titles << row.title;
        QCOMPARE(titles.first(), QStringLiteral("Glass Meridian"));
        const QStringList resumed{"The Copper Key", "Salt and Stone", "Paper Satellites", "North of Nowhere", "Quiet Hours"};
        for (const QString &title : resumed)
            QVERIFY2(titles.contains(title), qPrintable(titles.join(", ")));

        auto series = runTask(f.container->readAsync(allSeriesProvider));
        QVERIFY(series.ok());
        const auto northern = std::find_if(series.value().cbegin(), series.value().cend(),
                                           [](const SeriesEntry &e) { return e.item.title == QLatin1String("Northern Line"); });
        QVERIFY(northern != series.value().cend());
        auto detail = runTask(f.container->readAsync(seriesDetailProvider({northern->provider, northern->item})));
        QVERIFY(detail.ok());
        const Episode third = detail.value().episodes(1).last();
        auto next = runTask(f.container->readAsync(nextEpisodeProvider(
            {"demo-emby:episode:" + third.nativeId, northern->item.id, "Northern Line \u00b7 S1E3 \u00b7 " + third.title})));
        QVERIFY2(next.ok() && next.value(), qPrintable(next.message()));
        QCOMPARE(next.value()->channel.name, QString("Northern Line \u00b7 S2E1 \u00b7 Northern Line 2\u00d71"));
    }

    void favouritesRecommendAndAFinishedFilmLeavesTheWatchlist()
    {
        DemoServer server;
        PlexClient::setServices({server.url(), server.url(), server.url(), QStringLiteral("Plex")});
        const QString tmdb = server.url(QStringLiteral("/tmdb"));
        ContainerFixture f;
        f.setup.withSources(demoLibraries(server))
            .with(tmdbServiceConfigProvider.overrideWithValue(TmdbServiceConfig{tmdb, tmdb, QString(kDemoTmdbKey)}));
        f.setup.credentials()->put(kPlexAccountTokenCredential, QString(kDemoPlexToken));
        f.restart();

        // The demo user's favourite films seed the recommendations; a seed is never recommended itself.
        auto recommended = runTask(f.container->readAsync(recommendedMoviesProvider));
        QVERIFY2(recommended.ok(), qPrintable(recommended.message()));
        QStringList titles;
        for (const MovieEntry &entry : recommended.value())
            titles << entry.item.title;
        for (const char *similar : {"The Copper Key", "Harbour Lights", "Salt and Stone", "Glass Meridian"})
            QVERIFY2(titles.contains(QLatin1String(similar)), qPrintable(titles.join(", ")));
        QVERIFY(!titles.contains(QStringLiteral("Arrival at Dawn")));

        auto watchlist = runTask(f.container->readAsync(plexWatchlistProvider));
        QVERIFY2(watchlist.ok(), qPrintable(watchlist.message()));
        QVERIFY(watchlistTitles(watchlist.value()).contains(QStringLiteral("Arrival at Dawn")));
        const auto arrival = std::find_if(watchlist.value().cbegin(), watchlist.value().cend(), [](const WatchlistEntry &e) {
            return e.title == QLatin1String("Arrival at Dawn");
        });
        QVERIFY(arrival->match);

        // The step the player takes when a film has been watched to its end.
        const auto removal = f.container->read(watchlistRemovalProvider);
        QCOMPARE(runTask(removal->removeFinished(arrival->match->id)).value(), WatchlistRemoval::Outcome::removed);
        auto after = runTask(f.container->readAsync(plexWatchlistProvider));
        QVERIFY2(after.ok(), qPrintable(after.message()));
        QCOMPARE(watchlistTitles(after.value()), (QStringList{"Glass Meridian", "Harbor Street", "The Long Voyage"}));
        PlexClient::setServices({});
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryDemo)
#include "tst_library_demo.moc"
