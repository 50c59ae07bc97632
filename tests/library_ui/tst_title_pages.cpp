// The bucket, collection and person pages on a container of fixed lists: what each lists, its counts and
// texts, the grid's columns, "Show more", the cap, and where a tile leads.

#include "test_main.h"
#include "container_builder.h"
#include "data/catalogue/collections_provider.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/bucket_screen.h"
#include "ui/screens/library/collection_screen.h"
#include "ui/screens/library/person_screen.h"
#include "ui/screens/library/poster_lists.h"
#include "ui/screens/library/title_grid_section.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Opens the real bucket, person and collection pages through a router in a shown window and checks
// what they list. A test gives its provider overrides to PagesFixture, which adds the rating cap,
// builds the container and then the routes that create pages on it. The two detail routes lead to
// plain labels and store their argument in pushed, so a tile is checked by the path it reaches and
// the key it passes on. A page may fill after the route call has returned, so lists are mostly
// read with QTRY macros.
class TitlePageImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// Holds a catalogue back until the test opens it.
class CatalogueGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

IptvProviderPtr titleSource()
{
    static const IptvProviderPtr source = [] {
        auto made = std::make_shared<IptvProvider>();
        made->id = QStringLiteral("plex");
        made->kind = ProviderKind::plex;
        return made;
    }();
    return source;
}

// The id is made from the title, so two films with the same title in one test would share an id.
// The fixed genre and cast member let the same film turn up in the Noir bucket and on the page of
// Ada Lane. Without an age the rating stays unset, which is not the same as an empty text.
MovieEntry titleFilm(const QString &title, const QString &year = QStringLiteral("1994"), std::optional<QString> age = {})
{
    VodItem item;
    item.id = QStringLiteral("plex:vod:") + title;
    item.providerId = QStringLiteral("plex");
    item.nativeId = title;
    item.title = title;
    item.year = year;
    item.ageRating = std::move(age);
    item.genres = {QStringLiteral("Noir")};
    item.cast = {CastMember{QStringLiteral("Ada Lane"), {}, {}}};
    return MovieEntry{item, titleSource()};
}

SeriesEntry titleShow(const QString &title, const QString &year)
{
    SeriesItem item;
    item.id = QStringLiteral("plex:series:") + title;
    item.providerId = QStringLiteral("plex");
    item.title = title;
    item.year = year;
    item.genres = {QStringLiteral("Noir")};
    item.cast = {CastMember{QStringLiteral("Ada Lane"), {}, {}}};
    return SeriesEntry{item, titleSource()};
}

struct PagesFixture
{
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    TitlePageImages images;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    // Argument of the detail route opened last, empty until then. Reading it with any_cast must
    // name the exact key type, or the cast throws.
    std::any pushed;

    explicit PagesFixture(std::vector<ProviderOverride> overrides, std::optional<QString> cap = std::nullopt)
    {
        overrides.push_back(ratingCapProvider.overrideWithValue(RatingCap(cap)));
        container = setup.build(std::move(overrides));
        window = std::make_unique<QStackedWidget>();
        const auto page = [this](const char *name) {
            return [this, name](const std::any &argument) {
                pushed = argument;
                return new QLabel(QString::fromLatin1(name));
            };
        };
        router = std::make_unique<Router>(
            std::vector<Route>{
                {"/bucket", [this](const std::any &a) { return new BucketScreen(*container, std::any_cast<BucketKey>(a), nullptr, &images); }, {}},
                {"/person", [this](const std::any &a) { return new PersonScreen(*container, std::any_cast<QString>(a), nullptr, &images); }, {}},
                {"/collection", [this](const std::any &a) { return new CollectionScreen(*container, std::any_cast<CollectionKey>(a), nullptr, &images); }, {}},
                {"/movie-detail", page("film"), {}},
                {"/series-detail", page("series"), {}}},
            window.get());
        Router::attach(window.get(), router.get());
        window->resize(1280, 800);
        window->show();
    }
    ~PagesFixture()
    {
        // The router holds a raw pointer to the window, so it goes first. The window then takes
        // its pages with it while the container and images they refer to still exist.
        router.reset();
        window.reset();
    }
    template <typename Page>
    [[nodiscard]] Page *page() const
    {
        return window->findChild<Page *>();
    }
};

std::vector<ProviderOverride> titleCatalogue(const MovieEntries &films, const SeriesEntries &series = {})
{
    return {allMoviesProvider.overrideWithValue(films), allSeriesProvider.overrideWithValue(series)};
}

QStringList sectionTitles(const TitleGridSection *section)
{
    QStringList titles;
    for (const Tile &tile : section->grid()->tileModel()->items())
        titles << tile.title;
    return titles;
}

}  // namespace

class TestTitlePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theGridCountsColumnsByTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("1000") << 1000 << 6;
        QTest::addRow("1400") << 1400 << 8;
        QTest::addRow("250") << 250 << 2;
    }
    void theGridCountsColumnsByTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        PagesFixture f(titleCatalogue({titleFilm("Alpha")}));
        f.router->go(routes::bucket, BucketKey{BucketKind::genre, QStringLiteral("Noir")});
        // The page is already open, so the grid has to count its columns again. The new width
        // arrives through layout, hence the wait below.
        f.window->resize(width, 600);
        QTRY_COMPARE(f.page<BucketScreen>()->filmSection()->grid()->columns(), columns);
    }

    void aDecadeBucketListsBothKindsWithTheirCounts()
    {
        // For the 1990s, 1990 is in and 2000 is out. A film with the year text 1995-2001 is left
        // out, while a series with the same text is kept, since a series may run over several
        // years. That leaves 2 of the 4 films and 1 of the 2 series.
        PagesFixture f(titleCatalogue({titleFilm("alpha", "1999"), titleFilm("Zorro", "1990"), titleFilm("Later", "2000"),
                                  titleFilm("Span", "1995-2001")},
                                 {titleShow("Range", "1995-2001"), titleShow("Next", "2003")}));
        f.router->go(routes::bucket, BucketKey{BucketKind::decade, QStringLiteral("1990s")});
        BucketScreen *page = f.page<BucketScreen>();
        // The films go in as alpha, Zorro and come out the other way round, so the page doesn't
        // keep the catalogue's order. Comparing titles by character code gives this result, as Z
        // is 90 and a is 97, and so does comparing years, 1990 before 1999.
        QTRY_COMPARE(sectionTitles(page->filmSection()), (QStringList{"Zorro", "alpha"}));
        QCOMPARE(sectionTitles(page->seriesSection()), QStringList{"Range"});
        QCOMPARE(page->countLine()->text(), QStringLiteral("2 movies · 1 series"));
        QCOMPARE(page->filmSection()->heading()->text(), QStringLiteral("Movies"));
        QCOMPARE(page->seriesSection()->heading()->text(), QStringLiteral("Series"));
        // Emitting the signal by hand leaves out the mouse and tests only the way from a tile to
        // its route. Navigation happens within the emit, so path and key can be read right after
        // it.
        Q_EMIT page->seriesSection()->grid()->tileActivated(page->seriesSection()->grid()->model()->index(0, 0));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/series-detail"));
        QCOMPARE(std::any_cast<SeriesDetailKey>(f.pushed).series.title, QStringLiteral("Range"));
    }

    void aBucketFillsInWhenTheCatalogueArrives()
    {
        // Declared before the fixture so that it outlives the container, whose coroutine refers to
        // it.
        CatalogueGate gate;
        const MovieEntries films{titleFilm("Alpha")};
        PagesFixture f({allMoviesProvider.overrideWith([&gate, films](Ref) -> QCoro::Task<MovieEntries> {
                            co_await qCoro(&gate, &CatalogueGate::opened);
                            co_return films;
                        }),
                        allSeriesProvider.overrideWithValue(SeriesEntries())});
        f.router->go(routes::bucket, BucketKey{BucketKind::genre, QStringLiteral("Noir")});
        BucketScreen *page = f.page<BucketScreen>();
        // While the films are pending the page shows the empty text and zero counts, just as it
        // would for a bucket with nothing in it. Opening the gate must then update this same page,
        // as the test doesn't navigate again.
        QVERIFY(page->emptyLabel()->isVisible());
        QCOMPARE(page->emptyLabel()->text(), QStringLiteral("Nothing here yet."));
        QCOMPARE(page->countLine()->text(), QStringLiteral("0 movies · 0 series"));
        Q_EMIT gate.opened();
        QTRY_COMPARE(sectionTitles(page->filmSection()), QStringList{"Alpha"});
        QVERIFY(!page->emptyLabel()->isVisible());
    }

    void theCapHoldsOnTheBucket()
    {
        // Both films have the genre and differ only in title and rating, so the cap alone decides:
        // with a cap of PG, PG stays and R goes.
        PagesFixture f(titleCatalogue({titleFilm("Gentle", "1994", "PG"), titleFilm("Grim", "1994", "R")}), QStringLiteral("PG"));
        f.router->go(routes::bucket, BucketKey{BucketKind::genre, QStringLiteral("Noir")});
        QTRY_COMPARE(sectionTitles(f.page<BucketScreen>()->filmSection()), QStringList{"Gentle"});
    }

    void aPersonShowsTwentyFourAtATime()
    {
        MovieEntries films;
        for (int i = 0; i < 30; ++i)
            films.append(titleFilm(QStringLiteral("Film %1").arg(i, 2, 10, QLatin1Char('0'))));
        PagesFixture f(titleCatalogue(films));
        f.router->go(routes::person, QStringLiteral("Ada Lane"));
        PersonScreen *page = f.page<PersonScreen>();
        QTRY_COMPARE(page->filmSection()->heading()->text(), QStringLiteral("Movies (30)"));
        QCOMPARE(sectionTitles(page->filmSection()).size(), 24);
        // The heading counts the whole list, the button only what is left: 30 films, 24 shown, 6
        // to come. One click brings those 6, and with nothing left the button is hidden.
        QCOMPARE(page->filmSection()->moreButton()->text(), QStringLiteral("Show more (6)"));
        QVERIFY(page->filmSection()->moreButton()->isVisible());
        QVERIFY(page->seriesSection()->isHidden());
        page->filmSection()->moreButton()->click();
        QCOMPARE(sectionTitles(page->filmSection()).size(), 30);
        QVERIFY(page->filmSection()->moreButton()->isHidden());
    }

    void aPersonIsFoundOnlyByTheExactName_data()
    {
        QTest::addColumn<QString>("name");
        // Differs from the cast name Ada Lane in case alone, so a lookup that ignores case would
        // list Alpha and fail here.
        QTest::addRow("another case") << "ada lane";
        QTest::addRow("no name") << "";
    }
    void aPersonIsFoundOnlyByTheExactName()
    {
        QFETCH(QString, name);
        MovieEntry unnamed = titleFilm("Unnamed");
        // Replaces Ada Lane with a cast member who has no name, so a lookup without a name has
        // something it could match. The page must stay empty all the same.
        unnamed.item.cast = {CastMember{QString(), {}, {}}};
        PagesFixture f(titleCatalogue({titleFilm("Alpha"), unnamed}));
        f.router->go(routes::person, name);
        PersonScreen *page = f.page<PersonScreen>();
        QTRY_VERIFY(page->emptyLabel()->isVisible());
        QCOMPARE(page->emptyLabel()->text(), QStringLiteral("No titles for this person."));
    }

    void aCollectionOfAGoneSourceSaysSo()
    {
        PagesFixture f({});
        f.router->go(routes::collection, CollectionKey{QStringLiteral("gone"), QStringLiteral("c1"), QStringLiteral("Noir")});
        CollectionScreen *page = f.page<CollectionScreen>();
        QTRY_COMPARE(page->currentView(), static_cast<QWidget *>(page->messageLabel()));
        QCOMPARE(page->messageLabel()->text(), QStringLiteral("Error: Provider not found"));
    }

    void aCollectionListsItsFilmsInTheServersOrder_data()
    {
        QTest::addColumn<QStringList>("films");
        QTest::addRow("empty") << QStringList();
        QTest::addRow("two") << QStringList{"Zeta", "Alpha"};
    }
    void aCollectionListsItsFilmsInTheServersOrder()
    {
        QFETCH(QStringList, films);
        MovieEntries entries;
        for (const QString &title : films)
            entries.append(titleFilm(title));
        PagesFixture f({collectionItemsProvider.overrideWith([entries](Ref, const CollectionItemsKey &) {
            return state_detail::ready(entries);
        })});
        f.router->go(routes::collection, CollectionKey{QStringLiteral("plex"), QStringLiteral("c1"), QStringLiteral("Noir")});
        CollectionScreen *page = f.page<CollectionScreen>();
        if (films.isEmpty()) {
            QTRY_COMPARE(page->currentView(), static_cast<QWidget *>(page->messageLabel()));
            QCOMPARE(page->messageLabel()->text(), QStringLiteral("Collection is empty."));
            return;
        }
        QTRY_COMPARE(sectionTitles(page->filmSection()), films);
        // Row 1 is Alpha because the server's order is Zeta, Alpha. Had the page sorted its films,
        // row 1 would be Zeta, both in the list above and here.
        Q_EMIT page->filmSection()->grid()->tileActivated(page->filmSection()->grid()->model()->index(1, 0));
        QCOMPARE(std::any_cast<MovieDetailKey>(f.pushed).item.title, QStringLiteral("Alpha"));
    }
    // The keyboard lands on the first title, so Enter opens it and Escape still leaves the page.
    void theFirstTitleTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("opens");
        QTest::addRow("bucket") << "bucket" << false << "Alpha";
        QTest::addRow("bucket, catalogue after the page") << "bucket" << true << "Alpha";
        // This row gets no films, so the focus has to pass over the film section and land in the
        // series one.
        QTest::addRow("bucket of series only") << "series" << false << "Range";
        QTest::addRow("person") << "person" << false << "Alpha";
        QTest::addRow("collection") << "collection" << false << "Zeta";
    }
    void theFirstTitleTakesTheKeyboard()
    {
        QFETCH(QString, page);
        QFETCH(bool, late);
        QFETCH(QString, opens);
        CatalogueGate gate;
        const MovieEntry alpha = titleFilm("Alpha", "1994");
        const MovieEntries films{alpha, titleFilm("Beta", "1994")};
        const SeriesEntries series{titleShow("Range", "1995-2001")};
        std::vector<ProviderOverride> overrides{
            allMoviesProvider.overrideWith([&gate, late, films, page](Ref) -> QCoro::Task<MovieEntries> {
                // Without late the coroutine reaches its end without suspending. With it, the
                // films stay away until the gate's signal, which must be emitted after this wait
                // has begun, since a signal isn't remembered.
                if (late)
                    co_await qCoro(&gate, &CatalogueGate::opened);
                co_return page == QLatin1String("series") ? MovieEntries() : films;
            }),
            allSeriesProvider.overrideWithValue(late ? SeriesEntries() : series),
            collectionItemsProvider.overrideWith([](Ref, const CollectionItemsKey &) {
                return state_detail::ready(MovieEntries{titleFilm("Zeta"), titleFilm("Alpha")});
            })};
        PagesFixture f(std::move(overrides));
        // Gives Escape a page to return to, so one path is left at the end. It also puts Alpha's
        // key into pushed, so in the rows that expect Alpha it is the path check after Return that
        // shows a title was opened.
        f.router->go(routes::movieDetail, MovieDetailKey{alpha.provider, alpha.item});  // the page below
        if (page == QLatin1String("person"))
            f.router->push(routes::person, QStringLiteral("Ada Lane"));
        else if (page == QLatin1String("collection"))
            f.router->push(routes::collection, CollectionKey{QStringLiteral("plex"), QStringLiteral("c1"), QStringLiteral("Noir")});
        else
            f.router->push(routes::bucket, BucketKey{BucketKind::decade, QStringLiteral("1990s")});
        if (late) {
            // With no title to go to, the page itself holds the focus. Waiting for that first
            // makes the later move to the grid an effect of the films arriving.
            QTRY_COMPARE(QApplication::focusWidget(), f.router->currentPage());
            Q_EMIT gate.opened();
        }
        QTRY_VERIFY(qobject_cast<PosterGrid *>(QApplication::focusWidget()));
        // Kept for the check after pop: the same grid object must have the focus again, so the
        // page under the detail has to be kept rather than built anew.
        auto *grid = static_cast<PosterGrid *>(QApplication::focusWidget());
        QCOMPARE(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.router->currentPath(), page == QLatin1String("series") ? QStringLiteral("/series-detail") : QStringLiteral("/movie-detail"));
        const QString opened = page == QLatin1String("series") ? std::any_cast<SeriesDetailKey>(f.pushed).series.title
                                                               : std::any_cast<MovieDetailKey>(f.pushed).item.title;
        QCOMPARE(opened, opens);
        f.router->pop();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));  // back where it was
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_COMPARE(f.router->paths().size(), 1);
    }
};

VELMORA_TEST_MAIN(TestTitlePages)
#include "tst_title_pages.moc"
