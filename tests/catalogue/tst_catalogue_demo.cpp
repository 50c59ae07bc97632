// The catalogue of each of the demo server's sources: what tools/demo.sh shows.

#include "test_main.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/catalogue_urls.h"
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

class TestCatalogueDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachSourceListsFilmsSeriesAndSeasons()
    {
        DemoServer server;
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
        f.restart();
        for (const IptvProviderPtr &source : sources) {
            auto films = runTask(f.container->readAsync(vodItemsProvider(source)));
            QVERIFY2(films.ok() && !films.value().isEmpty(), qPrintable(source->id + films.message()));
            auto series = runTask(f.container->readAsync(seriesListProvider(source)));
            QVERIFY2(series.ok() && !series.value().isEmpty(), qPrintable(source->id + series.message()));
            auto detail = runTask(f.container->readAsync(seriesDetailProvider({source, series.value().first()})));
            QVERIFY2(detail.ok() && !detail.value().isEmpty(), qPrintable(source->id + detail.message()));

            // The first film's stream answers.
            const HttpClient http;
            const QString url = vodUrl(*source, films.value().first());
            auto stream = runTask(http.get(url));
            QVERIFY2(stream.ok(), qPrintable(source->id + stream.message()));
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCatalogueDemo)
#include "tst_catalogue_demo.moc"
