// The films library page on a container of fixed lists: what it shows, where its tiles lead, the cap.

#include "test_main.h"
#include "confirm_answer.h"
#include "container_builder.h"
#include "task_wait.h"
#include "data/catalogue/catalogue_progress.h"
#include "data/catalogue/collections_provider.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/library_lists.h"
#include "data/library/plex_watchlist.h"
#include "data/library/rating_cap.h"
#include "data/library/recommendations.h"
#include "platform/errors.h"
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/movies_screen.h"
#include "ui/screens/library/poster_lists.h"

#include <QCoroTimer>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Has no picture to give and never calls back to announce one, so the tiles are drawn without
// pictures and nothing is fetched.
class SilentImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// Makes a new object on each call, so the tests compare sources by id and not by pointer. The id
// has to match the providerId set in film().
IptvProviderPtr embySource()
{
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("emby-1");
    source->name = QStringLiteral("Living room");
    source->kind = ProviderKind::emby;
    return source;
}

// The title also serves as the native id and as the end of the full id, so titles must differ
// within a test. The fixed year and studio and the default genre give the page something to build
// its rails from.
MovieEntry film(const QString &title, std::optional<QString> ageRating, QStringList genres = {"Drama"})
{
    VodItem item;
    item.providerId = QStringLiteral("emby-1");
    item.nativeId = title;
    item.id = QStringLiteral("emby-1:vod:") + title;
    item.title = title;
    item.year = QStringLiteral("2001");
    item.ageRating = std::move(ageRating);
    item.genres = std::move(genres);
    item.studios = {QStringLiteral("North")};
    return MovieEntry{item, embySource()};
}

// Holds the real films page inside a window with a router, over a container whose lists are fixed.
// The detail and bucket routes open plain labels that keep the argument they were given, so a test
// can check where a press led without building those pages.
struct PageFixture
{
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    SilentImages images;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    // The argument of the last detail or bucket page opened, and empty until then. Reading it with
    // any_cast as the wrong type throws.
    std::any pushed;

    // The catalogue comes in as an override and not as a list, so that a test can also pass one
    // that throws or one that takes its time.
    PageFixture(ProviderOverride catalogue, std::optional<QString> cap = std::nullopt, ContinueItems continueItems = {},
                QStringList failedSources = {})
    {
        // The other lists are empty, so what the page shows comes only from the catalogue and the
        // continue items a test passes in.
        const MovieEntries none;
        container = setup.build({std::move(catalogue),
                                 ratingCapProvider.overrideWithValue(RatingCap(cap)),
                                 recentlyAddedMoviesProvider.overrideWithValue(none),
                                 recommendedMoviesProvider.overrideWithValue(none),
                                 plexWatchlistProvider.overrideWithValue(QList<WatchlistEntry>()),
                                 allCollectionsProvider.overrideWithValue(QList<CollectionEntry>()),
                                 continueWatchingProvider.overrideWithValue(continueItems),
                                 failedMovieSourcesProvider.overrideWithValue(failedSources)});
        window = std::make_unique<QStackedWidget>();
        // Returns a route builder for a given name. The name is copied into the inner lambda,
        // which runs long after this call, whenever the router opens the page.
        const auto page = [this](const char *name) {
            return [this, name](const std::any &argument) {
                pushed = argument;
                return new QLabel(QString::fromLatin1(name));
            };
        };
        router = std::make_unique<Router>(
            std::vector<Route>{{"/movies", [this](const std::any &) { return new MoviesScreen(*container, nullptr, &images); }, {}},
                               {"/movie-detail", page("detail"), {}},
                               {"/bucket", page("bucket"), {}}},
            window.get());
        Router::attach(window.get(), router.get());
        // Builds the films page at once, which is why the tests can use page() right after the
        // fixture is made.
        router->go(routes::movies);
        // 1280 is above the limit of 900, so the page starts in its wide layout.
        window->resize(1280, 800);
        window->show();
    }
    ~PageFixture()
    {
        // The page works on the container and the images by reference, so it has to go with the
        // window while both still exist. The router goes before the window it was given.
        router.reset();
        window.reset();
    }
    // Looked up afresh on each call; null if the window holds no films page.
    [[nodiscard]] MoviesScreen *page() const { return window->findChild<MoviesScreen *>(); }
    [[nodiscard]] QStringList gridTitles() const
    {
        QStringList titles;
        for (const MovieEntry &entry : page()->gridEntries())
            titles << entry.item.title;
        return titles;
    }
    // Runs all shown rails together into one list, so a film that is in several rails appears once
    // for each.
    [[nodiscard]] QStringList railTitles() const
    {
        QStringList titles;
        for (PosterRail *rail : page()->shownRails())
            for (const Tile &tile : rail->model()->items())
                titles << tile.title;
        return titles;
    }
};

ProviderOverride catalogueOf(const MovieEntries &films)
{
    return allMoviesProvider.overrideWithValue(films);
}

}  // namespace

// Each test makes a PageFixture with a catalogue, waits until the page has taken it in, and then
// acts on the page's own widgets. Three things are checked: which view or titles are shown, which
// path the router is on, and which key was handed to the page opened. The catalogue is loaded in
// the background, so the first look at the grid is a waiting one, while a filter change shows in
// the grid at once.
class TestMoviesScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noSourcesShowOnlyTheMessage()
    {
        PageFixture f(catalogueOf({}));
        // QCOMPARE wants both sides to have the same type, hence the cast to QWidget.
        QTRY_COMPARE(f.page()->currentView(), static_cast<QWidget *>(f.page()->emptyState()));
        QCOMPARE(f.page()->emptyState()->message(),
                 QStringLiteral("Add an Emby, Jellyfin or Plex provider to see movies here."));
    }

    void aFailedCatalogueSaysSo()
    {
        // The co_return is never reached, but it makes the lambda a coroutine. Without it the
        // exception would leave the call itself instead of being kept in the task for the page to
        // find.
        PageFixture f(allMoviesProvider.overrideWith([](Ref) -> QCoro::Task<MovieEntries> {
            throw ProgrammingError(QStringLiteral("server gone"));
            co_return MovieEntries();
        }));
        QTRY_COMPARE(f.page()->currentView(), static_cast<QWidget *>(f.page()->failureLabel()));
        QCOMPARE(f.page()->failureLabel()->text(), QStringLiteral("Failed: server gone"));
        // A failed load replaces only the content; the sort button stays.
        QVERIFY(f.page()->sortButton()->isVisible());
    }

    // Servers that all failed are no reason to ask for a server to be added: each says what went wrong.
    void serversThatAllFailedSayWhy()
    {
        const QStringList failures{
            QStringLiteral("Living room: 127.0.0.1:8096 no longer accepts the saved sign-in — sign in to it again."),
            QStringLiteral("Attic: The server sent a reply that could not be read.")};
        // The catalogue is as empty as when no source exists. Only the list of failures makes the
        // page show its failure label, one line for each source in the order given.
        PageFixture f(catalogueOf({}), std::nullopt, {}, failures);
        QTRY_COMPARE(f.page()->currentView(), static_cast<QWidget *>(f.page()->failureLabel()));
        QCOMPARE(f.page()->failureLabel()->text(), failures.join(QLatin1Char('\n')));
    }

    // A big library says over its skeleton how far its pages have come, and the line goes with the skeleton.
    void theSkeletonTellsHowFarTheFilmsHaveCome()
    {
        // Shared between the test and the load, which looks at it every 10 ms, so the test decides
        // when the films arrive.
        auto released = std::make_shared<bool>(false);
        PageFixture f(allMoviesProvider.overrideWith([released](Ref) -> QCoro::Task<MovieEntries> {
            while (!*released)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            co_return MovieEntries{film("Alpha", "PG")};
        }));
        LibraryFrame *frame = f.page()->frame();
        // The label sits two levels below the skeleton, so this says that the skeleton is the view
        // shown.
        QTRY_VERIFY(frame->loadingLabel()->parentWidget()->parentWidget() == f.page()->currentView());
        QVERIFY(!frame->loadingLabel()->isVisible());  // nothing has told yet: the skeleton alone

        const auto progress = f.container->notifier(catalogueProgressProvider);
        // The last number tells one load from another; finish() has to name the same one to end
        // it.
        progress->report(CatalogueList::films, "emby-1", {.loaded = 500, .total = 1250}, 1);
        progress->report(CatalogueList::series, "emby-1", {.loaded = 9000, .total = 9999}, 2);  // not this page's
        QTRY_COMPARE(frame->loadingLabel()->text(), QStringLiteral("Loading movies… 500 of 1,250"));
        QVERIFY(frame->loadingLabel()->isVisible());
        QCOMPARE(frame->loadingBar()->value(), 500);
        QCOMPARE(frame->loadingBar()->maximum(), 1250);
        // The counts are added up, 500 and 40 making 540. As plex-1 gives no total, the text drops
        // "of" and the bar goes.
        progress->report(CatalogueList::films, "plex-1", {.loaded = 40, .total = std::nullopt}, 3);
        QTRY_COMPARE(frame->loadingLabel()->text(), QStringLiteral("Loading movies… 540"));
        QVERIFY(!frame->loadingBar()->isVisible());  // a total only some servers gave is no total
        progress->finish(CatalogueList::films, "plex-1", 99);  // another load's end leaves it
        // With plex-1 ended, its 40 no longer count and the one source left has a total. So the
        // next report reads 1,000 of 1,250, and the bar is back.
        progress->finish(CatalogueList::films, "plex-1", 3);
        progress->report(CatalogueList::films, "emby-1", {.loaded = 1000, .total = 1250}, 1);
        QTRY_COMPARE(frame->loadingLabel()->text(), QStringLiteral("Loading movies… 1,000 of 1,250"));
        QCOMPARE(frame->loadingBar()->value(), 1000);

        *released = true;
        QTRY_COMPARE(f.gridTitles(), QStringList{"Alpha"});
    }

    void theCapKeepsAboveItsRatingOutOfEveryList()
    {
        // The film above the cap is put into both the catalogue and the continue list, since each
        // has to be filtered.
        ContinueItem resume;
        resume.provider = embySource();
        resume.title = QStringLiteral("Grim");
        resume.movie = film(QStringLiteral("Grim"), QStringLiteral("R")).item;
        PageFixture f(catalogueOf({film("Gentle", "PG"), film("Grim", "R"), film("Unrated", std::nullopt)}),
                      QStringLiteral("PG"), {resume});
        // Under a cap of PG the film rated R goes, while a film without a rating stays. The count
        // shows the 2 films left, not the 3 in the catalogue.
        QTRY_COMPARE(f.gridTitles(), (QStringList{"Gentle", "Unrated"}));
        QVERIFY(!f.railTitles().contains(QStringLiteral("Grim")));
        QVERIFY(f.railTitles().contains(QStringLiteral("Unrated")));
        QCOMPARE(f.page()->body()->countLabel()->text(), QStringLiteral("2"));
    }

    void aFilmTileOpensItsDetailPage()
    {
        PageFixture f(catalogueOf({film("Alpha", "PG"), film("Beta", "PG")}));
        QTRY_COMPARE(f.gridTitles().size(), 2);
        PosterGrid *grid = f.page()->grid();
        // The grid is laid out some time after its entries are set, so the test waits until the
        // second tile has a place.
        QTRY_VERIFY(grid->visualRect(grid->model()->index(1, 0)).isValid());
        // Row 1 stands for the second entry of the grid, which is "Beta" here; the key handed on
        // must name that same film.
        Q_EMIT grid->tileActivated(grid->model()->index(1, 0));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/movie-detail"));
        const auto key = std::any_cast<MovieDetailKey>(f.pushed);
        QCOMPARE(key.item.title, QStringLiteral("Beta"));
        QCOMPARE(key.provider->id, QStringLiteral("emby-1"));
    }

    void shuffleOpensAPassingFilm()
    {
        PageFixture f(catalogueOf({film("Alpha", "PG"), film("Beta", "PG"), film("Gamma", "PG")}));
        QTRY_COMPARE(f.gridTitles().size(), 3);
        // Upper case still finds "Gamma", so the search ignores case. It also leaves a single
        // film, which makes the shuffle's choice certain.
        f.page()->body()->searchField()->setText(QStringLiteral("GAM"));
        QCOMPARE(f.gridTitles(), QStringList{"Gamma"});
        f.page()->filterBar()->shuffleButton()->click();
        QCOMPARE(std::any_cast<MovieDetailKey>(f.pushed).item.title, QStringLiteral("Gamma"));
    }

    void nothingPassingKeepsTheRails()
    {
        PageFixture f(catalogueOf({film("Alpha", "PG"), film("Beta", "PG"), film("Gamma", "PG")}));
        QTRY_COMPARE(f.gridTitles().size(), 3);
        // Kept for comparison: the rails are built from the whole catalogue, so a search that
        // empties the grid must leave them as they were.
        const QStringList rails = f.railTitles();
        QVERIFY(!rails.isEmpty());  // the genre, decade and studio rails
        f.page()->body()->searchField()->setText(QStringLiteral("zzz"));
        QVERIFY(f.gridTitles().isEmpty());
        QVERIFY(!f.page()->gridEmptyLabel()->isHidden());
        QCOMPARE(f.page()->gridEmptyLabel()->text(), QStringLiteral("No movies match."));
        // With no film passing there is nothing to choose from, so the shuffle button is taken
        // away.
        QVERIFY(f.page()->filterBar()->shuffleButton()->isHidden());
        QCOMPARE(f.page()->body()->countLabel()->text(), QStringLiteral("0"));
        QCOMPARE(f.railTitles(), rails);
    }

    // A search's hits sit in the grid under every rail: typing brings it up, Enter or Down moves into it.
    void aSearchShowsItsResults_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("Down") << int(Qt::Key_Down);
    }
    void aSearchShowsItsResults()
    {
        QFETCH(int, key);
        MovieEntries films;
        // Eight genres with three films each, 24 in all, give enough rails to push the grid out of
        // sight. "Heron" is the 25th and the only title that the search matches.
        for (const char *genre : {"Action", "Comedy", "Drama", "Horror", "Mystery", "Thriller", "Western", "War"})
            for (int i = 0; i < 3; ++i)
                films << film(QStringLiteral("%1 %2").arg(genre).arg(i), "PG", {genre});
        films << film("Heron", "PG", {"Nature"});
        PageFixture f(catalogueOf(films));
        f.window->resize(1280, 600);
        QTRY_COMPARE(f.gridTitles().size(), films.size());
        QScrollArea *scroll = f.page()->body()->scrollArea();
        // The grid's top edge measured from the top of the visible area: negative when scrolled
        // past it, and at least the viewport's height when still below it.
        const auto gridTop = [&] { return f.page()->grid()->mapTo(scroll->viewport(), QPoint(0, 0)).y(); };
        QTRY_VERIFY(gridTop() > scroll->viewport()->height());  // below the rails at first
        QLineEdit *search = f.page()->body()->searchField();
        search->setFocus();
        // Sent as single key presses, as a user types, since it is typing that should bring the
        // grid into view.
        QTest::keyClicks(search, "heron");
        QCOMPARE(f.gridTitles(), QStringList{"Heron"});
        QVERIFY2(gridTop() >= 0 && gridTop() < scroll->viewport()->height(), qPrintable(QString::number(gridTop())));
        QTest::keyClick(search, Qt::Key(key));
        QCOMPARE(f.window->focusWidget(), static_cast<QWidget *>(f.page()->grid()));
        // Moving into the grid must also pick its first tile, so that the arrow keys have a place
        // to start from.
        QCOMPARE(f.page()->grid()->currentIndex().row(), 0);
    }

    void theSearchSurvivesTheLayoutSwitch()
    {
        PageFixture f(catalogueOf({film("Alpha", "PG"), film("Beta", "PG")}));
        QTRY_COMPARE(f.gridTitles().size(), 2);
        QVERIFY(f.page()->isWideLayout());
        QVERIFY(f.page()->sidebar()->isVisible());
        f.page()->body()->searchField()->setText(QStringLiteral("alp"));
        // One below the limit of 900, so the sidebar gives way to the chips. The search field must
        // stay visible and keep both its text and its effect on the grid.
        f.window->resize(899, 800);
        QTRY_VERIFY(!f.page()->isWideLayout());
        QVERIFY(f.page()->chips()->isVisible());
        QVERIFY(!f.page()->sidebar()->isVisible());
        QVERIFY(f.page()->body()->searchField()->isVisible());
        QCOMPARE(f.page()->body()->searchField()->text(), QStringLiteral("alp"));
        QCOMPARE(f.gridTitles(), QStringList{"Alpha"});
        f.window->resize(900, 800);
        QTRY_VERIFY(f.page()->isWideLayout());
    }

    void holdingAContinueTileHidesIt()
    {
        ContinueItem resume;
        resume.provider = embySource();
        resume.title = QStringLiteral("Alpha");
        resume.movie = film(QStringLiteral("Alpha"), QStringLiteral("PG")).item;
        PageFixture f(catalogueOf({film("Alpha", "PG")}), std::nullopt, {resume});
        QTRY_VERIFY(!f.page()->shownRails().isEmpty());
        ContinueRail *rail = f.page()->findChild<ContinueRail *>();
        QVERIFY(rail && rail->isVisible());
        // The long press is signalled by hand, which spares the test the time of a real hold.
        Q_EMIT rail->view()->tileLongPressed(rail->model()->index(0, 0));
        QVERIFY(answerConfirm(true));  // asked first, as the hub asks
        // The hidden list is saved in the background and is null until loaded, so the pointer is
        // tested before its content and the whole check is repeated.
        QTRY_VERIFY(f.container->read(hiddenContinueProvider).valueOrNull()
                    && f.container->read(hiddenContinueProvider).valueOrNull()->contains(resume.key()));
        // The hold must not open the film as well, so the page is still the one in front.
        QCOMPARE(f.router->currentPath(), QStringLiteral("/movies"));
    }

    void aGenreHeaderOpensItsBucket()
    {
        PageFixture f(catalogueOf({film("Alpha", "PG", {"War"}), film("Beta", "PG", {"War"})}));
        QTRY_VERIFY(!f.page()->shownRails().isEmpty());
        PosterRail *war = nullptr;
        // The genre rail stands among others, such as those by decade and studio, so it is found
        // by its title and not by its position.
        for (PosterRail *rail : f.page()->shownRails())
            if (rail->header()->title() == QLatin1String("War"))
                war = rail;
        QVERIFY(war);
        // Gives the header a known size, as the click aims at its centre.
        war->header()->resize(200, 30);
        QTest::mouseClick(war->header(), Qt::LeftButton);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/bucket"));
        // The bucket is named by the genre's own text, the same text the header shows.
        QCOMPARE(std::any_cast<BucketKey>(f.pushed).value, QStringLiteral("War"));
    }
};

VELMORA_TEST_MAIN(TestMoviesScreen)
#include "tst_movies_screen.moc"
