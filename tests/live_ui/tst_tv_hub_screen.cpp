/*
 * Drives the TV hub page inside a real router and container, with the network replaced by a fake
 * server and the library lists by values a test fills in. A test sets the fixture's fields, calls
 * start(), waits for settled(), then sends key presses or clicks and checks focus, rails, hero
 * slides and the pages opened. The destination pages are plain labels that record their path and
 * argument, so navigation is checked without building the real screens. The order matters: fields
 * changed after start() do not reach the line-ups, which are copied there, and rails are not
 * checked until loading has ended.
 */
#include "test_main.h"
#include "ui/screens/tv/tv_paint.h"
#include "container_builder.h"
#include "fake_server.h"
#include "source_builder.h"
#include "task_wait.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/library/continue_watching.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/live/channel_loader.h"
#include "data/update/updater_notifier.h"
#include "platform/images/image_loader.h"
#include "ui/router/router.h"
#include "ui/screens/tv/tv_button.h"
#include "ui/screens/tv/tv_empty_state.h"
#include "ui/screens/tv/tv_hero.h"
#include "ui/screens/tv/tv_hub_screen.h"
#include "ui/screens/tv/tv_rail.h"
#include "ui/screens/tv/tv_update_banner.h"
#include "ui/widgets/button_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// The path whose GET count on the fake server shows how many update checks were made.
const QString kTvManifest = QStringLiteral("/latest-linux.json");

// Each call builds a new provider object with the same id "e", so films and continue items made
// separately still agree on their source by id, though not by pointer.
IptvProviderPtr hubLibrary()
{
    IptvProvider p;
    p.id = QStringLiteral("e");
    p.kind = ProviderKind::emby;
    return std::make_shared<const IptvProvider>(p);
}

// The id carries the provider and the number, so hubFilm(3) is "e:vod:3" with native id "3" and
// title "Film 3". Without a second argument the film has no age rating at all, which differs from
// an empty one.
MovieEntry hubFilm(int i, std::optional<QString> ageRating = {})
{
    VodItem item;
    item.id = QStringLiteral("e:vod:%1").arg(i);
    item.providerId = QStringLiteral("e");
    item.nativeId = QString::number(i);
    item.title = QStringLiteral("Film %1").arg(i);
    item.ageRating = std::move(ageRating);
    return {item, hubLibrary()};
}

// Built without a provider id; the tests tell a series by its id, such as "e:series:5" for 5.
SeriesItem hubSeries(int i)
{
    SeriesItem item;
    item.id = QStringLiteral("e:series:%1").arg(i);
    item.nativeId = QString::number(i);
    item.title = QStringLiteral("Series %1").arg(i);
    return item;
}

// The film inside is numbered from 100, so hubContinue(0) carries "Film 100" and its id cannot
// meet those of the small numbers given to hubFilm. The entry's own title is "Resume 0", which
// lets a test see whether a slide came from the continue list or from the films.
ContinueItem hubContinue(int i)
{
    ContinueItem item;
    item.provider = hubLibrary();
    item.kind = ContinueKind::movie;
    item.title = QStringLiteral("Resume %1").arg(i);
    item.movie = hubFilm(100 + i).item;
    item.progress = 0.5;
    return item;
}

// Channel ids start with the source, as in "x1:2" for the third channel of x1, so a test can tell
// which line-up a rail took. The stream addresses are never played here, because "/play" leads to
// a label.
QList<Channel> hubLineUp(const QString &source, int count)
{
    QList<Channel> channels;
    for (int i = 0; i < count; ++i)
        channels << Channel{QStringLiteral("%1:%2").arg(source).arg(i), source, QStringLiteral("Channel %1").arg(i),
                            QStringLiteral("http://127.0.0.1:1/%1.ts").arg(i), {}, {}, {}, {}, false, 0, {}, {}};
    return channels;
}

// The hub at "/" of a router of its own over a container whose library lists and line-ups are the
// fixture's; every page it opens records its path and argument.
struct TvFixture
{
    // Receives the update checks: start() writes its address into the server URL preference.
    FakeServer updates;
    ContainerBuilder setup;
    QList<IptvProvider> sources;
    QList<ContinueItem> continueItems;
    MovieEntries films;
    SeriesEntries series;
    QHash<QString, QList<Channel>> lineUps;
    // Left empty, the container keeps its usual rating cap provider; set, it replaces that
    // provider's value.
    std::optional<RatingCap> cap;
    std::unique_ptr<ProviderContainer> container;
    QStackedWidget stack;
    std::unique_ptr<Router> router;
    QStringList opened;
    std::any lastArgument;

    // The router goes first and the container second, since the route for the hub builds its page
    // from a reference to the container. The stack is an ordinary member and is still alive while
    // both are torn down.
    ~TvFixture()
    {
        router.reset();
        container.reset();
    }

    // Call once, after the fields are filled. A QVERIFY that fails in here returns from start()
    // alone, so the test goes on to its next line with the failure recorded.
    void start()
    {
        setup.withSources(sources);
        // Must be set before the container is built, so that the first update check already goes
        // to the fake server.
        setup.prefs()->setString(kServerUrlPrefKey, updates.url());
        std::vector<ProviderOverride> overrides{
            imageLoaderProvider.overrideWithValue(nullptr),
            continueWatchingProvider.overrideWithValue(continueItems),
            recentlyAddedMoviesProvider.overrideWithValue(films),
            recentlyAddedSeriesProvider.overrideWithValue(series),
            channelsProvider.overrideWith([lineUps = lineUps](Ref, IptvProviderPtr source) -> QCoro::Task<LineUp> {
                // A source without an entry gets an empty line-up, because QHash::value returns a
                // default value for an unknown key. The map was copied into the lambda, so later
                // changes to the fixture's field have no effect.
                co_return lineUps.value(source->id);
            })};
        if (cap)
            overrides.push_back(ratingCapProvider.overrideWithValue(*cap));
        container = setup.build(std::move(overrides));
        // The container is captured through the fixture and dereferenced when the route is opened,
        // so it has to exist before go() below.
        std::vector<Route> routes{{QStringLiteral("/"), [this](const std::any &) { return new TvHubScreen(*container); }, {}}};
        for (const char *path : {"/movie-detail", "/series-detail", "/play", "/pair-tv", "/settings", "/profiles",
                                 "/providers/manage"}) {
            // The path is captured as a pointer by value. It points at a string literal, so it
            // stays valid after the loop and whenever the route is opened.
            routes.push_back({QString::fromLatin1(path), [this, path](const std::any &argument) {
                                  opened << QString::fromLatin1(path);
                                  lastArgument = argument;
                                  return new QLabel(QString::fromLatin1(path));
                              },
                              {}});
        }
        router = std::make_unique<Router>(std::move(routes), &stack);
        Router::attach(&stack, router.get());
        // A fixed window size keeps the heights and visible rails the tests compare from depending
        // on the machine's screen.
        stack.resize(1280, 800);
        router->go(QStringLiteral("/"));
        stack.show();
        // Focus and visibility checks need a window that is really shown, hence the wait before a
        // test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
    }
    [[nodiscard]] TvHubScreen *hub() const { return stack.findChild<TvHubScreen *>(); }
    // Waits for the lists to arrive: the hub no longer loading.
    [[nodiscard]] bool settled() const
    {
        // The hub is looked up again at each poll and may be null, so a page that never appears
        // counts as not settled instead of crashing.
        return waitUntil([this] { return hub() && !hub()->isLoading(); });
    }
    // Sends a key-down alone, with no release, straight to the widget that has the focus at that
    // moment. Delivery is synchronous, so its direct effects can be checked on the next line. With
    // repeat set, the event looks like a key held down.
    void press(int key, bool repeat = false) const
    {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &down);
    }
    [[nodiscard]] QWidget *focus() const { return QApplication::focusWidget(); }
};

}  // namespace

// Each test makes its own fixture, so neither server counts nor focus carry over from one to the
// next.
class TestTvHubScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two continue items and ten films give seven slides: both continue items first, then five
    // films, with Film 5 to Film 9 left out. The test turns the slides by hand instead of waiting
    // out the rotation time.
    void heroRotatesThroughContinueItemsThenFilms()
    {
        TvFixture f;
        f.continueItems = {hubContinue(0), hubContinue(1)};
        for (int i = 0; i < 10; ++i)
            f.films << hubFilm(i);
        f.start();
        QVERIFY(f.settled());
        TvHero *hero = f.hub()->hero();
        QCOMPARE(hero->slides().size(), 7);
        QCOMPARE(hero->height(), 540);
        QCOMPARE(hero->rotationMs(), 9000);
        QVERIFY(hero->showsSlideBars());
        QStringList seen;
        for (int i = 0; i < 7; ++i) {
            seen << hero->currentSlide()->title;
            hero->advance();
        }
        QCOMPARE(seen, (QStringList{"Resume 0", "Resume 1", "Film 0", "Film 1", "Film 2", "Film 3", "Film 4"}));
        QCOMPARE(hero->currentIndex(), 0);   // round again

        // "Play" and "More Info" open what the slide's rail tile opens: the film page.
        hero->advance();
        // From index 0, two steps pass over both continue items and land on index 2, which is Film
        // 0.
        hero->advance();
        hero->playButton()->click();
        hero->infoButton()->click();
        QCOMPARE(f.opened, (QStringList{"/movie-detail", "/movie-detail"}));
        QCOMPARE(std::any_cast<MovieDetailKey>(f.lastArgument).item.title, QStringLiteral("Film 0"));
    }

    // The long word is wider than 90 pixels at this size, so it has to be broken inside rather
    // than run over the edge.
    void aPlaceholderTitleWrapsInsideItsTile()
    {
        QFont font;
        font.setPixelSize(22);
        const QStringList lines = wrappedLines(QStringLiteral("The Cartographer's Daughter"), font, 90, 3);
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) <= 90, qPrintable(line));
        // Joining the lines without a separator gives "TheCartog...", so the space at the break is
        // gone and the text still starts with its first letters in order. Only the start is
        // compared, because the exact break points depend on the font.
        QVERIFY(lines.join(QString()).startsWith(QStringLiteral("TheCartog")));
    }

    // With a single slide there is nowhere to go: advance() leaves the same film showing instead
    // of an empty slide.
    void oneSlideHasNoBarsAndStays()
    {
        TvFixture f;
        f.films << hubFilm(0);
        f.start();
        QVERIFY(f.settled());
        TvHero *hero = f.hub()->hero();
        QCOMPARE(hero->slides().size(), 1);
        QVERIFY(!hero->showsSlideBars());
        hero->advance();
        QCOMPARE(hero->currentSlide()->title, QStringLiteral("Film 0"));
    }

    // Three sources in order: a playlist, then two Xtream accounts. The playlist is passed over
    // although it comes first, and x2 is ignored because x1 was found before it.
    void liveRailFromTheFirstXtreamSourceWithoutEmptyState()
    {
        TvFixture f;
        f.sources = {sources::m3u("m", f.updates.url("/list.m3u")).build(),
                     sources::xtream("x1", f.updates.url("/"), "ann").build(),
                     sources::xtream("x2", f.updates.url("/"), "bob").build()};
        f.lineUps = {{"m", hubLineUp("m", 10)}, {"x1", hubLineUp("x1", 300)}, {"x2", hubLineUp("x2", 5)}};
        f.start();
        QVERIFY(f.settled());
        TvHubScreen *hub = f.hub();
        QVERIFY(hub->liveRail()->isVisible());
        // The rail stops at 40 tiles of the 300 channels, and the first is x1:0, so it keeps the
        // start of the line-up.
        QCOMPARE(hub->liveRail()->model()->rowCount(), 40);
        QCOMPARE(hub->liveRail()->model()->items().first().id, QStringLiteral("x1:0"));
        QCOMPARE(hub->liveRail()->title(), QStringLiteral("Live TV"));
        // Nothing else to show: the hero's empty space, the Live TV rail, no empty state.
        QCOMPARE(hub->hero()->height(), 320);
        QVERIFY(!hub->hero()->playButton()->isVisible());
        QVERIFY(!hub->continueRail()->isVisible());
        QVERIFY(!hub->moviesRail()->isVisible());
        QVERIFY(!hub->emptyState()->isVisible());

        // Enter on a channel plays it.
        hub->liveRail()->view()->setFocus();
        // Row 2 rather than the first, so that the later checks cannot pass by falling back to row
        // 0.
        hub->liveRail()->view()->setCurrentIndex(hub->liveRail()->model()->index(2, 0));
        f.press(Qt::Key_Return);
        QCOMPARE(f.opened, QStringList{"/play"});
        QCOMPARE(std::any_cast<Channel>(f.lastArgument).id, QStringLiteral("x1:2"));

        // Back from the player, the channel that opened it has the focus again.
        f.router->pop();
        // Polled, since the focus need not be back at once when pop() returns.
        QTRY_COMPARE(f.focus(), static_cast<QWidget *>(hub->liveRail()->view()));
        QCOMPARE(hub->liveRail()->view()->currentIndex().row(), 2);
    }

    void continueItemsOpenTheirPageOncePerPress_data()
    {
        QTest::addColumn<int>("carries");   // 0 its film, 1 its series, 2 neither
        QTest::addColumn<QString>("page");  // empty: nothing opens
        QTest::addRow("a film") << 0 << "/movie-detail";
        QTest::addRow("an episode of a known series") << 1 << "/series-detail";
        QTest::addRow("neither") << 2 << "";
    }
    // A film opens its film page and an episode with a series opens the series page. An episode
    // that knows no series has no page, and then Enter must do nothing.
    void continueItemsOpenTheirPageOncePerPress()
    {
        QFETCH(int, carries);
        QFETCH(QString, page);
        TvFixture f;
        ContinueItem item = hubContinue(0);
        // For the two rows that are not films, the film is taken away too, so the item cannot fall
        // back to the film page.
        if (carries > 0) {
            item.kind = ContinueKind::episode;
            item.movie.reset();
        }
        if (carries == 1)
            item.series = hubSeries(5);
        f.continueItems = {item};
        f.start();
        QVERIFY(f.settled());
        TileGridView *rail = f.hub()->continueRail()->view();
        rail->setFocus();
        QCOMPARE(f.focus(), rail);
        // Held down: the first key-down acts, the repeats do not.
        f.press(Qt::Key_Return);
        f.press(Qt::Key_Return, true);
        f.press(Qt::Key_Return, true);
        // Compares the whole list, so a repeat that opened the page again would show as a second
        // path.
        QCOMPARE(f.opened, page.isEmpty() ? QStringList{} : QStringList{page});
        if (carries == 1)
            QCOMPARE(std::any_cast<SeriesDetailKey>(f.lastArgument).series.id, QStringLiteral("e:series:5"));
    }

    // With no sources and no lists the hub shows its sign-in prompt and moves the focus to the
    // button by itself. The test never sets the focus, so the remote's select key alone must be
    // enough to go on.
    void noSourcesAskToSignInWithThePhone()
    {
        TvFixture f;
        f.start();
        QVERIFY(f.settled());
        TvEmptyState *empty = f.hub()->emptyState();
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->title(), QStringLiteral("Sign in to Velmorane"));
        QVERIFY(waitUntil([&] { return f.focus() == empty->signInButton(); }));
        f.press(Qt::Key_Select);
        QCOMPARE(f.opened, QStringList{"/pair-tv"});
    }

    // The test writes the updater's state directly, so no package is downloaded. It walks through
    // offered, downloading, offered again and put off, and the banner must follow each state at
    // once.
    void downloadingUpdateDisablesLater()
    {
        TvFixture f;
        f.films << hubFilm(0);
        f.start();
        QVERIFY(f.settled());
        TvUpdateBanner *banner = f.hub()->updateBanner();
        QVERIFY(!banner->isVisible());
        UpdateState state;
        UpdateManifest offer;
        offer.buildNumber = 42;
        offer.versionName = QStringLiteral("2.1");
        offer.url = QStringLiteral("https://127.0.0.1/x.deb");
        state.available = offer;
        f.container->notifier(updaterProvider)->setState(state);
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->actionButton()->text(), QStringLiteral("Update now"));
        QVERIFY(waitUntil([&] { return f.focus() == banner->actionButton(); }));
        state.progress = 0.426;
        f.container->notifier(updaterProvider)->setState(state);
        // 0.426 is 42.6 percent, shown rounded to 43 rather than cut to 42.
        QCOMPARE(banner->texts().text, QStringLiteral("Downloading update... 43%"));
        QVERIFY(banner->progressBar()->isVisible());
        QVERIFY(!banner->actionButton()->isVisible());
        QVERIFY(!banner->laterButton()->isEnabled());
        // Without progress but with the offer still there, the banner is back to an offer that can
        // be put off.
        state.progress.reset();
        f.container->notifier(updaterProvider)->setState(state);
        QVERIFY(banner->laterButton()->isEnabled());
        banner->laterButton()->click();
        QVERIFY(!banner->isVisible());
    }

    // From top to bottom the order is hero, continue, live, films. Up and Down move between them,
    // Left and Right move within one, and each step checks the focus so a wrong turn is found
    // where it happens.
    void arrowsMoveBetweenRailsAndAlongThem()
    {
        TvFixture f;
        f.sources = {sources::xtream("x", f.updates.url("/"), "ann").build()};
        f.lineUps = {{"x", hubLineUp("x", 5)}};
        f.continueItems = {hubContinue(0), hubContinue(1)};
        f.films = {hubFilm(0), hubFilm(1), hubFilm(2)};
        f.start();
        QVERIFY(f.settled());
        TvHubScreen *hub = f.hub();
        QVERIFY(f.focus() == hub);   // nothing inside focused when the page opens
        f.press(Qt::Key_Down);
        QCOMPARE(f.focus(), hub->hero()->playButton());
        f.press(Qt::Key_Down);
        QCOMPARE(f.focus(), hub->continueRail()->view());
        // Right changes the current tile, not the focused widget: the view keeps the focus and its
        // row goes from 0 to 1.
        f.press(Qt::Key_Right);
        QCOMPARE(f.focus(), hub->continueRail()->view());
        QCOMPARE(hub->continueRail()->view()->currentIndex().row(), 1);
        f.press(Qt::Key_Down);
        QCOMPARE(f.focus(), hub->liveRail()->view());
        f.press(Qt::Key_Down);
        QCOMPARE(f.focus(), hub->moviesRail()->view());
        f.press(Qt::Key_Down);   // the last rail: the focus stays
        QCOMPARE(f.focus(), hub->moviesRail()->view());
        f.press(Qt::Key_Up);
        QCOMPARE(f.focus(), hub->liveRail()->view());
        f.press(Qt::Key_Up);
        QCOMPARE(f.focus(), hub->continueRail()->view());
        QCOMPARE(hub->continueRail()->view()->currentIndex().row(), 1);   // the rail keeps its place
        f.press(Qt::Key_Left);
        QCOMPARE(hub->continueRail()->view()->currentIndex().row(), 0);
        f.press(Qt::Key_Up);
        QCOMPARE(f.focus(), hub->hero()->playButton());
        // In the hero the buttons are widgets of their own, so here Right does move the focus.
        f.press(Qt::Key_Right);
        QCOMPARE(f.focus(), hub->hero()->infoButton());
    }

    // Under a PG-13 cap, R is dropped and PG stays. Film 2 has no rating and stays as well, so an
    // unknown rating does not count as above the cap.
    void railsKeepTheProfilesRatingCap()
    {
        TvFixture f;
        f.films = {hubFilm(0, QStringLiteral("R")), hubFilm(1, QStringLiteral("PG")), hubFilm(2)};
        f.cap = RatingCap(QStringLiteral("PG-13"));
        f.start();
        QVERIFY(f.settled());
        QStringList titles;
        for (const Tile &tile : f.hub()->moviesRail()->model()->items())
            titles << tile.title;
        QCOMPARE(titles, (QStringList{"Film 1", "Film 2"}));
        // The hero draws on the same capped list: two slides, not three, so the blocked film is
        // not shown there either.
        QCOMPARE(f.hub()->hero()->slides().size(), 2);
    }

    // The expected count goes from 2 to 3 on a return to the foreground, then stays at 3 once
    // another page covers the hub.
    void checksForAnUpdateAfterTheFirstFrameAndOnReturn()
    {
        TvFixture f;
        f.films << hubFilm(0);
        f.start();
        // The updater's own check when it is first built, then the page's after its first frame.
        QVERIFY(waitUntil([&] { return f.updates.count("GET", kTvManifest) == 2; }));
        f.hub()->returnToForeground();
        QVERIFY(waitUntil([&] { return f.updates.count("GET", kTvManifest) == 3; }));
        // Covered by another page, a return asks nothing.
        f.router->push(QStringLiteral("/settings"));
        f.hub()->returnToForeground();
        // Nothing is expected to happen, so there is no event to wait for; the pause gives an
        // unwanted request time to reach the server.
        QTest::qWait(100);
        QCOMPARE(f.updates.count("GET", kTvManifest), qsizetype(3));
    }

    void searchOpensComingSoonThatLeadsBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("remote back") << "back";
        QTest::newRow("mouse back button") << "mouse";
        QTest::newRow("enter on the back control") << "enter";
        QTest::newRow("click on the back control") << "click";
    }
    // Five ways out of the same page must end alike: the page gone, one entry left on the router,
    // and the focus on the search button that opened it.
    void searchOpensComingSoonThatLeadsBack()
    {
        QFETCH(QString, how);
        installButtonKeys();
        TvFixture f;
        f.films << hubFilm(0);
        f.start();
        QVERIFY(f.settled());
        auto *search = f.stack.findChild<TvButton *>(QStringLiteral("tvChromeSearch"));
        QVERIFY(search);
        search->setFocus();
        f.press(Qt::Key_Enter);
        // A guarded pointer, because leaving the page may delete it; the wait further down accepts
        // a page that is deleted or just hidden.
        QPointer<QWidget> page = f.stack.findChild<QWidget *>(QStringLiteral("tvComingSoon"));
        QVERIFY(page && page->isVisible());
        // The page is a second entry under the hub's own path, so the number of entries, not the
        // path, shows that it is open.
        QCOMPARE(f.router->paths(), (QStringList{"/", "/"}));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("tvComingSoonText"))->text(), QStringLiteral("Coming soon"));
        // The page's one control is the way back, and it holds the focus, so a remote can reach it.
        auto *back = page->findChild<QToolButton *>();
        QVERIFY(back && back->isVisible());
        QCOMPARE(f.focus(), back);
        if (how == "escape" || how == "back" || how == "enter") {
            f.press(how == "escape" ? Qt::Key_Escape : how == "back" ? Qt::Key_Back : Qt::Key_Return);
        } else if (how == "mouse") {
            // Pressed over the text and not over the back control, so the mouse button has to work
            // away from that control.
            QTest::mousePress(page->findChild<QLabel *>(QStringLiteral("tvComingSoonText")), Qt::BackButton);
        } else {
            QTest::mouseClick(back, Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return !page || !page->isVisible(); }));
        QCOMPARE(f.router->paths(), QStringList{"/"});
        QCOMPARE(f.focus(), search);
    }
};

// The test class has Q_OBJECT and is defined in a source file, not a header, so its moc output has
// to be included after it.
VELMORA_TEST_MAIN(TestTvHubScreen)
#include "tst_tv_hub_screen.moc"
