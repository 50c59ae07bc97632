// The catalogue of each of the demo server's sources: what tools/demo.sh shows.

#include "test_main.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/catalogue/collections_provider.h"
#include "data/catalogue/item_extras.h"
#include "data/tmdb/tmdb_repo.h"
#include "data/servers/emby_jellyfin_client.h"
#include "container_fixture.h"
#include "demo_media_servers.h"
#include "demo_panel.h"
#include "demo_server.h"
#include "platform/net/http_client.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::demo;
using namespace velmora::test;

namespace {

// The source's id is the name of its kind, so two sources of one kind made here would share an id.
// Plex is given no user id, while Emby needs the one from its login.
IptvProviderPtr serverSource(ProviderKind kind, const QString &url, const QString &token, std::optional<QString> user)
{
    IptvProvider source;
    source.id = providerKindName(kind);
    source.kind = kind;
    source.server = url;
    source.token = token;
    source.userId = std::move(user);
    return std::make_shared<const IptvProvider>(std::move(source));
}

}  // namespace

// Each test starts its own demo server and reads it through the app's real providers and clients,
// so the demo data and the code that parses it are checked together. The first test goes through
// the sources one by one, the second asks the film database for titles, and the third reads
// collections across two media servers. Logins come first because the Emby source is built from
// the token and user id they return. A container fixture must be restarted before its container is
// read.
class TestCatalogueDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachSourceListsFilmsSeriesAndSeasons()
    {
        DemoServer server;
        // Emby hands out its token at login, while the Plex token below is a fixed demo value and
        // needs no such step.
        auto login = runTask(EmbyJellyfinClient::authenticate(server.url(QStringLiteral("/emby")),
                                                              QString(kDemoUser), QString(kDemoPassword)));
        QVERIFY2(login.ok(), qPrintable(login.message()));
        const QList<IptvProviderPtr> sources{
            sources::xtream("xtream", server.url(QStringLiteral("/")), QString(kDemoUser))
                .password(QString(kDemoPassword))
                .ptr(),
            serverSource(ProviderKind::emby, server.url(QStringLiteral("/emby")), login.value().accessToken,
                         login.value().userId),
            serverSource(ProviderKind::plex, server.url(QStringLiteral("/plex")), QString(kDemoPlexToken), {}),
        };
        ContainerFixture f;
        // No sources are registered with the fixture: the providers read below take the source as
        // their argument.
        f.restart();
        for (const IptvProviderPtr &source : sources) {
            auto films = runTask(f.container->readAsync(vodItemsProvider(source)));
            // The source's id leads each failure message, because the same checks run for all
            // three sources.
            QVERIFY2(films.ok() && !films.value().isEmpty(), qPrintable(source->id + films.message()));
            auto series = runTask(f.container->readAsync(seriesListProvider(source)));
            QVERIFY2(series.ok() && !series.value().isEmpty(), qPrintable(source->id + series.message()));
            // The detail is asked for with the first series just listed, so the ids in the list
            // must be ones the source accepts back.
            auto detail = runTask(f.container->readAsync(seriesDetailProvider({source, series.value().first()})));
            QVERIFY2(detail.ok() && !detail.value().isEmpty(), qPrintable(source->id + detail.message()));

            // The first film's stream answers.
            const HttpClient http;
            // The address is built from the source and the listed film, so this joins the
            // catalogue to playback: what is listed must also be reachable.
            const QString url = vodUrl(*source, films.value().first());
            auto stream = runTask(http.get(url));
            QVERIFY2(stream.ok(), qPrintable(source->id + stream.message()));
        }
    }

    void theDemoTitlesHavePostersBackdropsAndSimilarFilms()
    {
        DemoServer server;
        const QString tmdb = server.url(QStringLiteral("/tmdb"));
        // Both addresses in the configuration point at the demo server, so the image URLs must
        // start there too.
        auto repo = std::make_shared<TmdbRepo>(TmdbServiceConfig{tmdb, tmdb, QString(kDemoTmdbKey)}, nullptr, Clock::system());
        // Only the first entry spells out std::pair, and the others take their type from it. The
        // titles are therefore plain C strings, which QVERIFY2 can print as they are.
        for (const auto &[title, kind] : {std::pair{"Glass Meridian", TmdbKind::movie}, {"Arrival at Dawn", TmdbKind::movie},
                                          {"Northern Line", TmdbKind::tv}, {"Harbor Street", TmdbKind::tv}}) {
            auto found = runTask(repo->lookup(kind, QString::fromUtf8(title), std::nullopt));
            // A successful request may still have found nothing, so the value is checked before
            // the URLs are read from it.
            QVERIFY2(found.ok() && found.value(), title);
            // Posters are asked for in the w500 size and backdrops in w1280. Both must be present,
            // as the optional URLs are read without a further check.
            QVERIFY(found.value()->posterUrl()->startsWith(tmdb + QStringLiteral("/t/p/w500/")));
            QVERIFY(found.value()->backdropUrl()->startsWith(tmdb + QStringLiteral("/t/p/w1280/")));
            // Fetches the image itself, since a well-formed URL does not show that the server has
            // a picture behind it.
            auto poster = runTask(HttpClient().get(*found.value()->posterUrl(), {}));
            QVERIFY2(poster.ok() && poster.value().status == 200, qPrintable(poster.message()));
            // Similar titles are asked for films only, and the demo is expected to give three for
            // each.
            if (kind == TmdbKind::movie) {
                auto similar = runTask(repo->similarTitles(found.value()->id));
                QVERIFY(similar.ok());
                QCOMPARE(similar.value().size(), 3);
            }
        }
        // A title the server does not know is a success with an empty value, so callers can tell a
        // miss from a failed request.
        auto unknown = runTask(repo->lookup(TmdbKind::movie, QStringLiteral("Not In The Demo"), std::nullopt));
        QVERIFY(unknown.ok() && !unknown.value());
    }

    void theDemoLibrariesHaveCollectionsExtrasAndSimilarTitles()
    {
        DemoServer server;
        auto login = runTask(EmbyJellyfinClient::authenticate(server.url(QStringLiteral("/emby")),
                                                              QString(kDemoUser), QString(kDemoPassword)));
        QVERIFY2(login.ok(), qPrintable(login.message()));
        // Copied out of the shared pointers because the fixture is given the sources by value.
        IptvProvider emby = *serverSource(ProviderKind::emby, server.url(QStringLiteral("/emby")), login.value().accessToken,
                                          login.value().userId);
        IptvProvider plex = *serverSource(ProviderKind::plex, server.url(QStringLiteral("/plex")), QString(kDemoPlexToken), {});
        ContainerFixture f;
        // The sources are set before the restart so that the new container starts with them.
        // Unlike the single-source providers, the collections provider takes no argument and
        // depends on this list.
        f.setup.withSources({emby, plex});
        f.restart();
        auto collections = runTask(f.container->readAsync(allCollectionsProvider));
        QVERIFY2(collections.ok(), qPrintable(collections.message()));
        QStringList names;
        for (const CollectionEntry &entry : collections.value())
            names << entry.item.name;
        // The lists are compared whole, so the order of the collections matters as well as their
        // names.
        QCOMPARE(names, (QStringList{"Meridian Stories", "The Dawn Collection"}));
        for (const CollectionEntry &entry : collections.value()) {
            // The key pairs the collection's id with its provider's id, which says which of the
            // two servers to ask.
            auto films = runTask(f.container->readAsync(collectionItemsProvider({entry.item.id, entry.provider->id})));
            QVERIFY2(films.ok() && films.value().size() == 2, qPrintable(entry.item.name + films.message()));
            // The film's native id is what the server itself uses, and it has to be passed on
            // together with the entry's provider.
            const VodItem film = films.value().first().item;
            auto extras = runTask(f.container->readAsync(extrasProvider({film.nativeId, entry.provider})));
            // A film may have no extras, so an empty list passes here. The number is checked
            // further down for one known film.
            QVERIFY2(extras.ok(), qPrintable(extras.message()));
            auto similar = runTask(f.container->readAsync(similarMoviesProvider({film.nativeId, entry.provider})));
            // Here an empty list does fail: the first film of each collection must have at least
            // one similar title.
            QVERIFY2(similar.ok() && !similar.value().isEmpty(), qPrintable(similar.message()));
        }
        // Lists the full library of the server that holds the first collection, to reach a film by
        // title.
        auto films = runTask(f.container->readAsync(vodItemsProvider(collections.value().first().provider)));
        QVERIFY(films.ok());
        for (const VodItem &film : films.value()) {
            if (film.title != QLatin1String("Glass Meridian"))
                continue;
            auto extras = runTask(f.container->readAsync(extrasProvider({film.nativeId, collections.value().first().provider})));
            QVERIFY(extras.ok());
            // The trailer has to come first of the two extras, so the order the server gives is
            // part of the check.
            QCOMPARE(extras.value().size(), 2);
            QCOMPARE(extras.value().first().kind, QStringLiteral("trailer"));
        }
    }
};

// A GUI application: the demo draws its posters with fonts.
VELMORA_TEST_MAIN(TestCatalogueDemo)
#include "tst_catalogue_demo.moc"
