// The Plex watchlist page against a fake Plex account service: the hint without a linked account, the
// grid's columns, marks and taps under the rating cap, and removal with what it says.

#include "test_main.h"
#include "container_builder.h"
#include "fake_plex_server.h"
#include "data/library/library_lists.h"
#include "data/library/plex_watchlist.h"
#include "data/library/rating_cap.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "ui/models/image_source.h"
#include "ui/models/tile_list_model.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/watchlist_grid.h"
#include "ui/screens/library/watchlist_screen.h"
#include "ui/widgets/snack_bar_host.h"
#include "ui/widgets/state_view.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace watchlist_page {

// Runs the real watchlist screen against a fake account service and a small fixed library with a
// cap of PG. Page points PlexClient at the fake, stores the token if there is one, builds the
// container and opens the screen, in that order. Some tests then take the list from the fake, so
// matching, the cap and removal all take part; others replace plexWatchlistProvider to fix the
// number of tiles or count how often the list is built. The token here is the one the fake account
// is registered under, so another one is refused.
const QString kToken = QStringLiteral("plex-account-token");

class NoImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// The id must equal the provider id written into librarySeries and libraryFilm. Each entry gets
// its own copy of this source, so the tests compare sources by id and not by pointer.
IptvProvider embySource()
{
    IptvProvider p;
    p.id = QStringLiteral("emby-1");
    p.name = QStringLiteral("Living room");
    p.kind = ProviderKind::emby;
    p.server = QStringLiteral("http://127.0.0.1:1");
    return p;
}

SeriesEntry librarySeries(const QString &title, const QString &year, const QString &ageRating)
{
    SeriesItem item;
    item.providerId = QStringLiteral("emby-1");
    item.nativeId = title;
    item.id = item.providerId + QStringLiteral(":series:") + title;
    item.title = title;
    item.year = year;
    item.ageRating = ageRating;
    return SeriesEntry{item, std::make_shared<IptvProvider>(embySource())};
}

MovieEntry libraryFilm(const QString &title, const QString &year, const QString &ageRating)
{
    VodItem item;
    item.providerId = QStringLiteral("emby-1");
    item.nativeId = title;
    item.id = catalogue_ids::film(item.providerId, title);
    item.title = title;
    item.year = year;
    item.ageRating = ageRating;
    return MovieEntry{item, std::make_shared<IptvProvider>(embySource())};
}

// One title as the account service lists it. It shares no id with the library: the rating key
// wl-glass has nothing in common with the ids made from emby-1. Title, year and type are thus all
// there is to match the two by, and they must agree with the library entry.
QJsonObject listed(const QString &title, int year, const QString &type, const QString &ratingKey)
{
    return {{"title", title}, {"year", year}, {"type", type}, {"ratingKey", ratingKey}};
}

struct Page
{
    FakeServer plexTvHttp;
    FakePlexTv plexTv{plexTvHttp};
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    NoImages images;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    std::any pushed;

    // token: the linked account's, none: no account linked.
    explicit Page(std::optional<QString> token, std::vector<ProviderOverride> overrides = {})
    {
        // Set through the class, not an object, so the addresses would stay in force after this
        // Page. The destructor therefore puts the defaults back, once the window and its screen
        // are gone.
        PlexClient::setServices({plexTvHttp.url(), plexTvHttp.url(), plexTvHttp.url(), QStringLiteral("Plex"),
                                 plexTvHttp.url() + "/link"});
        plexTv.addAccount(QStringLiteral("me"), QStringLiteral("pw"), QStringLiteral("me@example.org"),
                          QStringLiteral("me"), kToken);
        // Six titles, one for each case. Glass Meridian and Night Ferry are in the library within
        // the cap. Grim and Dark Tide are there with an R, so they drop out and four tiles remain.
        // Harbor Street and Keyless aren't in the library, so it has no rating to hold against
        // them and they stay. Keyless also ends up without a rating key.
        plexTv.setWatchlist({listed("Glass Meridian", 2022, "movie", "wl-glass"), listed("Harbor Street", 2020, "show", "wl-harbor"),
                             listed("Grim", 2020, "movie", "wl-grim"), listed("Keyless", 2001, "movie", ""),
                             listed("Night Ferry", 2018, "show", "wl-ferry"), listed("Dark Tide", 2015, "show", "wl-tide")});
        // Stored before the container is built, so the screen finds the account state on its first
        // look. Without a token no credential is written at all.
        if (token)
            setup.credentials()->put(kPlexAccountTokenCredential, *token);
        setup.withSources({embySource()});
        overrides.push_back(allMoviesProvider.overrideWithValue(
            MovieEntries{libraryFilm("Glass Meridian", "2022", "PG"), libraryFilm("Grim", "2020", "R")}));
        overrides.push_back(allSeriesProvider.overrideWithValue(
            SeriesEntries{librarySeries("Night Ferry", "2018", "PG"), librarySeries("Dark Tide", "2015", "R")}));
        overrides.push_back(ratingCapProvider.overrideWithValue(RatingCap(QStringLiteral("PG"))));
        container = setup.build(std::move(overrides));
        window = std::make_unique<QStackedWidget>();
        new SnackBarHost(window.get());
        router = std::make_unique<Router>(
            std::vector<Route>{{"/plex/watchlist", [this](const std::any &) { return new PlexWatchlistScreen(*container, nullptr, &images); }, {}},
                               {"/movie-detail", [this](const std::any &argument) {
                                    pushed = argument;
                                    return new QLabel(QStringLiteral("detail"));
                                }, {}},
                               {"/series-detail", [this](const std::any &argument) {
                                    pushed = argument;
                                    return new QLabel(QStringLiteral("series"));
                                }, {}}},
            window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::plexWatchlist);
        window->resize(1280, 800);
        window->show();
    }
    ~Page()
    {
        router.reset();
        window.reset();
        PlexClient::setServices({});
    }
    [[nodiscard]] PlexWatchlistScreen *screen() const { return window->findChild<PlexWatchlistScreen *>(); }
    [[nodiscard]] WatchlistGrid *grid() const { return screen()->grid(); }
    [[nodiscard]] QStringList titles() const
    {
        QStringList shown;
        for (const WatchlistEntry &entry : grid()->entries())
            shown << entry.title;
        return shown;
    }
    [[nodiscard]] QString snack() const { return SnackBarHost::of(window.get())->message(); }
    void clickRemove(int row) const
    {
        // The delegate paints the button and works out its place from the cell, so there is no
        // widget to click. The press goes to the viewport at that spot, which needs the grid to be
        // laid out.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->tileDelegate()->removeButton(cell).center());
    }
};

QList<WatchlistEntry> entries(int count)
{
    QList<WatchlistEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(WatchlistEntry{QStringLiteral("Title %1").arg(i), {}, {}, QStringLiteral("movie"),
                                   QStringLiteral("key-%1").arg(i), {}, {}});
    return list;
}

class TestWatchlistPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void geometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("tileWidth");
        // The widths fit 24 px of side space and gaps of 10 px, with fractions dropped. For 900 px
        // and 6 columns, 900 - 24 - 50 = 826, and 826 / 6 gives 137. The height follows from the
        // cut width: 137 / 0.55 gives 249.
        QTest::addRow("1280 px") << 1280 << 8 << 148;
        QTest::addRow("900 px") << 900 << 6 << 137;
        QTest::addRow("250 px") << 250 << 2 << 108;
        // Even when no full tile fits, one column is kept and the tile shrinks instead: 100 - 24 =
        // 76.
        QTest::addRow("narrower than a tile") << 100 << 1 << 76;
    }
    void geometry()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, tileWidth);
        const WatchlistGridGeometry geometry = watchlistGridGeometry(width);
        QCOMPARE(geometry.columns, columns);
        QCOMPARE(geometry.tile.width(), tileWidth);
        QCOMPARE(geometry.tile.height(), int(tileWidth / 0.55));
    }

    void rowsHoldTheirColumns()
    {
        // Nine titles are one more than the widest row expected here: with 8 columns, index 7 ends
        // the first row and index 8 starts the second. With fewer titles than that, index columns
        // would be invalid and its rectangle empty.
        Page page(kToken, {plexWatchlistProvider.overrideWithValue(entries(9))});
        QTRY_COMPARE(page.titles().size(), 9);
        QTRY_VERIFY(page.grid()->isVisible());
        const QModelIndex first = page.grid()->model()->index(0, 0);
        const int columns = page.grid()->gridGeometry().columns;
        QVERIFY(columns > 1);
        const QRect lastOfRow = page.grid()->visualRect(page.grid()->model()->index(columns - 1, 0));
        const QRect nextRow = page.grid()->visualRect(page.grid()->model()->index(columns, 0));
        QCOMPARE(lastOfRow.top(), page.grid()->visualRect(first).top());
        QVERIFY(nextRow.top() > lastOfRow.top());
        QVERIFY(lastOfRow.right() < page.grid()->viewport()->width());
    }

    void withoutAccountTheHintShows_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addRow("never linked") << false;
        QTest::addRow("an empty token") << true;
    }
    void withoutAccountTheHintShows()
    {
        QFETCH(bool, linked);
        int builds = 0;
        // The two rows differ in whether a credential exists: one stores a token with nothing in
        // it, the other stores none. Both must count as not linked, and the counter shows that the
        // list isn't even asked for.
        Page page(linked ? std::optional<QString>(QString()) : std::nullopt,
                  {plexWatchlistProvider.overrideWith([&builds](Ref) -> QCoro::Task<QList<WatchlistEntry>> {
                      ++builds;
                      co_return entries(1);
                  })});
        QTRY_VERIFY(page.screen()->hint()->isVisible());
        QCOMPARE(page.screen()->hint()->message(),
                 QStringLiteral("Sign in to your Plex account in Settings to see your Watchlist."));
        QCOMPARE(builds, 0);
    }

    void tilesMarkAndOpenUnderTheCap()
    {
        Page page(kToken);
        // "Grim" and "Dark Tide" are a library film and series above the profile's cap.
        QTRY_COMPARE(page.titles(), (QStringList{"Glass Meridian", "Harbor Street", "Keyless", "Night Ferry"}));
        const WatchlistEntry &glass = page.grid()->entries()[0];
        QVERIFY(glass.match.has_value());
        QCOMPARE(page.grid()->tileModel()->items()[1].subtitle, QStringLiteral("2020"));
        QVERIFY(!page.grid()->entries()[1].match.has_value());
        QVERIFY(!page.grid()->entries()[2].ratingKey.has_value());

        // Harbor Street has no match in the library, so there is no page to open and pushed must
        // stay empty.
        Q_EMIT page.grid()->tileActivated(page.grid()->model()->index(1, 0));
        QVERIFY(!page.pushed.has_value());
        // A tile without a rating key has no remove button to press.
        page.clickRemove(2);
        QVERIFY(!SnackBarHost::of(page.window.get())->isShowing());
        // The request count backs up the silent snack bar: nothing was said, and nothing was sent
        // to the service either.
        QCOMPARE(page.plexTvHttp.count("PUT", QStringLiteral("/actions/removeFromWatchlist")), 0);

        Q_EMIT page.grid()->tileActivated(page.grid()->model()->index(0, 0));
        const auto key = std::any_cast<MovieDetailKey>(page.pushed);
        QCOMPARE(key.item.title, QStringLiteral("Glass Meridian"));
        QCOMPARE(key.provider->id, QStringLiteral("emby-1"));

        // A show in the library is marked and opens its series.
        QVERIFY(page.grid()->entries()[3].inLibrary());
        QVERIFY(page.grid()->tileDelegate()->marks()[3].inLibrary);
        page.pushed.reset();
        Q_EMIT page.grid()->tileActivated(page.grid()->model()->index(3, 0));
        const auto series = std::any_cast<SeriesDetailKey>(page.pushed);
        QCOMPARE(series.series.title, QStringLiteral("Night Ferry"));
        QCOMPARE(series.provider->id, QStringLiteral("emby-1"));
    }

    void removingSaysSoAndReloads()
    {
        Page page(kToken);
        QTRY_COMPARE(page.titles().size(), 4);
        // The message, the shorter list and the fake's own keys are three separate effects. The
        // first two arrive later, after the request and the new load, so they are waited for; by
        // then the fake has dropped the key.
        page.clickRemove(0);
        QTRY_COMPARE(page.snack(), QStringLiteral("Removed \"Glass Meridian\"."));
        QTRY_COMPARE(page.titles(), (QStringList{"Harbor Street", "Keyless", "Night Ferry"}));
        QVERIFY(!page.plexTv.watchlistKeys().contains(QStringLiteral("wl-glass")));
    }

    // The account service refuses the token: nothing is removed, and the list is asked for again anyway.
    void aRefusedRemovalSaysSoAndReloads()
    {
        int builds = 0;
        // The fake knows only kToken, so the removal fails there. The list itself comes from the
        // override and loads in spite of the bad token, which gives the test a tile to remove.
        Page page(QStringLiteral("stale-token"),
                  {plexWatchlistProvider.overrideWith([&builds](Ref) -> QCoro::Task<QList<WatchlistEntry>> {
                      ++builds;
                      co_return entries(2);
                  })});
        QTRY_COMPARE(page.titles().size(), 2);
        QCOMPARE(builds, 1);
        // Sent straight to the grid, so the test doesn't depend on which widget has the focus.
        // sendEvent delivers before it returns and doesn't take ownership, so the event can live
        // on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        page.grid()->setCurrentIndex(page.grid()->model()->index(1, 0));
        QCoreApplication::sendEvent(page.grid(), &press);
        QTRY_COMPARE(page.snack(), QStringLiteral("Failed to remove."));
        // The first build was the page opening, the second follows the failure. It is waited for
        // because the message may appear before the new load starts.
        QTRY_COMPARE(builds, 2);
    }
};

}  // namespace watchlist_page

VELMORA_TEST_MAIN(watchlist_page::TestWatchlistPage)
#include "tst_watchlist_page.moc"
