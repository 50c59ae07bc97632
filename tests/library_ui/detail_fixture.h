/*
 * Runs the real film and series detail screens in a window without a library server. A test sets
 * the lists and the detail function, calls start(), and then opens a page through the router.
 * Provider overrides answer the screens from the fixture's own members, and the routes for playing
 * and for a person note their argument and show a plain label. film() and series() then return the
 * screen on top, or null when another page is there.
 */
#pragma once

// A detail page on a test container, routed over "/" in a window with its snack bars: the pages it pushes
// ("/play", "/person") are recorded, similar titles and extras are fixed lists, and Plex Discover is a
// FakeServer of ours.

#include "container_builder.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/catalogue/item_extras.h"
#include "data/servers/plex_client.h"
#include "fake_server.h"
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/detail/movie_detail_screen.h"
#include "ui/screens/library/detail/series_detail_screen.h"
#include "ui/widgets/snack_bar_host.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <any>
#include <memory>

namespace velmora::test {

// Answers each request with "no image" and never calls the callback, so the screens are laid out
// without artwork and nothing is loaded.
class SilentImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// The id "p1" is the same one that libraryFilm puts into its films; changing one without the other
// would leave the films without their source.
inline IptvProviderPtr librarySource(ProviderKind kind, const QString &serverUrl = QStringLiteral("http://127.0.0.1:9"))
{
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("p1");
    source->name = QStringLiteral("Living room");
    source->kind = kind;
    source->server = serverUrl;
    source->token = QStringLiteral("server-token");
    source->userId = QStringLiteral("u1");
    return source;
}

// The overrides and routes capture this fixture's address, so it has to stay in place once start()
// has run. The screens also hold references to the container and the images, which must outlive
// them.
struct DetailFixture
{
    FakeServer discover;
    QTemporaryDir files;
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    SilentImages images;
    std::unique_ptr<QStackedWidget> window;
    // Owned by the window as its parent, so it is gone once the window is reset.
    SnackBarHost *snacks = nullptr;
    std::unique_ptr<Router> router;
    QList<Channel> played;
    QStringList people;
    QList<VodItem> similarFilms;
    QList<SeriesItem> similarSeries;
    QList<ExtraItem> extras;
    // Called each time the series detail is loaded, so a test can replace it to return other data
    // or to throw.
    std::function<SeriesDetail()> detail = [] { return SeriesDetail(); };

    // The service addresses and folders are set before start() builds the container, so that
    // nothing in it begins with the real Plex services or the user's own folders.
    DetailFixture()
    {
        PlexClient::setServices({discover.url(), discover.url(), discover.url(), QStringLiteral("Plex"),
                                 discover.url() + QStringLiteral("/link")});
        setup.withFoldersUnder(files.path());
    }
    // The router goes first, while the window it was given still exists, and then the window with
    // its pages. Both go before the container the pages use. The Plex services are reset last
    // because that setting is static and would reach into the next test.
    ~DetailFixture()
    {
        router.reset();
        window.reset();
        PlexClient::setServices({});
    }

    // Builds everything in the order of need: container, window, router, first page. Overrides
    // passed by the test are joined by the fixture's four, so those four providers are steered
    // through the members instead.
    void start(std::vector<ProviderOverride> extra = {})
    {
        // The list is read when the provider runs, not when start() is called. A test may still
        // change it until a screen asks for it.
        extra.push_back(similarMoviesProvider.overrideWith([this](Ref, ItemRefKey) -> QCoro::Task<QList<VodItem>> {
            co_return similarFilms;
        }));
        extra.push_back(similarSeriesProvider.overrideWith([this](Ref, ItemRefKey) -> QCoro::Task<QList<SeriesItem>> {
            co_return similarSeries;
        }));
        extra.push_back(extrasProvider.overrideWith([this](Ref, ItemRefKey) -> QCoro::Task<QList<ExtraItem>> {
            co_return extras;
        }));
        extra.push_back(seriesDetailProvider.overrideWith([this](Ref, SeriesDetailKey) -> QCoro::Task<SeriesDetail> {
            co_return detail();
        }));
        container = setup.build(std::move(extra));
        window = std::make_unique<QStackedWidget>();
        snacks = new SnackBarHost(window.get());
        router = std::make_unique<Router>(
            std::vector<Route>{
                {"/", [](const std::any &) { return new QLabel(QStringLiteral("root")); }, {}},
                {"/movie-detail", [this](const std::any &argument) -> QWidget * {
                     const auto *key = routeArgument<MovieDetailKey>(argument);
                     // An argument of another type gives a null page instead of a screen with a
                     // made-up key.
                     return key ? new MovieDetailScreen(*container, *key, nullptr, &images) : nullptr;
                 }, {}},
                {"/series-detail", [this](const std::any &argument) -> QWidget * {
                     const auto *key = routeArgument<SeriesDetailKey>(argument);
                     return key ? new SeriesDetailScreen(*container, *key, nullptr, &images) : nullptr;
                 }, {}},
                {"/play", [this](const std::any &argument) -> QWidget * {
                     // The channel is noted while the page is being built. An argument that is no
                     // Channel is not noted, but the label page still opens, so a test should
                     // check the list and not just the page.
                     if (const auto *channel = routeArgument<Channel>(argument))
                         played.append(*channel);
                     return new QLabel(QStringLiteral("player"));
                 }, {}},
                {"/person", [this](const std::any &argument) -> QWidget * {
                     if (const auto *name = routeArgument<QString>(argument))
                         people.append(*name);
                     return new QLabel(QStringLiteral("person"));
                 }, {}}},
            window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::root);
        // A fixed size keeps the layout the same whatever the platform would choose by default.
        window->resize(1280, 800);
        window->show();
    }

    [[nodiscard]] MovieDetailScreen *film() const { return top<MovieDetailScreen>(); }
    [[nodiscard]] SeriesDetailScreen *series() const { return top<SeriesDetailScreen>(); }

    // The page on top of the stack, when it is of that kind.
    template <typename Page>
    [[nodiscard]] Page *top() const
    {
        // Null before start() as well, so asking early gives no page instead of a crash.
        QWidget *page = router ? router->currentPage() : nullptr;
        if (!page)
            return nullptr;
        if (auto *own = qobject_cast<Page *>(page))
            return own;
        // The screen may sit inside a wrapping widget, so the children are searched when the page
        // itself is of another type.
        return page->findChild<Page *>();
    }
};

// The id is derived from the same provider and native id that the film carries, so the three
// always agree. The running time of 6,000,000 ms is 100 minutes.
inline VodItem libraryFilm(const QString &nativeId, const QString &title)
{
    VodItem film;
    film.providerId = QStringLiteral("p1");
    film.nativeId = nativeId;
    film.id = catalogue_ids::film(QStringLiteral("p1"), nativeId);
    film.title = title;
    film.year = QStringLiteral("2019");
    film.durationMs = 6'000'000;
    film.plot = QStringLiteral("A ferry crosses at dawn.");
    return film;
}

}  // namespace velmora::test
