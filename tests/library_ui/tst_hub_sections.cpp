// The hub's hero and rails on a container of fixed lists: what shows, where the keys lead, the rotation,
// removing from "Continue Watching", and the AI texts asking at most once and never without a key.

#include "test_main.h"
#include "container_builder.h"
#include "fake_ai_server.h"
#include "task_wait.h"
#include "data/ai/ai_repo.h"
#include "data/ai/ai_settings_notifier.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/library/library_lists.h"
#include "data/library/rating_cap.h"
#include "data/library/recommendations.h"
#include "data/live/visible_channels.h"
#include "data/profiles/profile_entries.h"
#include "platform/callback_awaiter.h"
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/home/ai_cards.h"
#include "ui/screens/home/hero_carousel.h"
#include "ui/screens/home/hub_rail.h"
#include "ui/screens/home/hub_sections.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/skeleton.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace hub_sections_test {

// Answers each request with no image and drops the callback, so the hub is built and laid out with
// no picture ever arriving to change it during a test.
class SilentImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// The static is built on the first call and shared from then on, so every film, show and continue
// item points at the same provider object.
IptvProviderPtr emby()
{
    static const auto source = [] {
        auto s = std::make_shared<IptvProvider>();
        s->id = QStringLiteral("emby-1");
        s->kind = ProviderKind::emby;
        return s;
    }();
    return source;
}

// The title doubles as the native id, so film("Alpha") gets the id "emby-1:vod:Alpha" and two
// films of one title would share an id. Without other arguments a film is unrated and counts as
// "Drama".
MovieEntry film(const QString &title, std::optional<QString> age = std::nullopt, QStringList genres = {"Drama"})
{
    VodItem item;
    item.providerId = emby()->id;
    item.nativeId = title;
    item.id = QStringLiteral("emby-1:vod:") + title;
    item.title = title;
    item.year = QStringLiteral("2001");
    item.ageRating = std::move(age);
    item.genres = std::move(genres);
    return {item, emby()};
}

SeriesEntry show(const QString &title)
{
    SeriesItem item;
    item.providerId = emby()->id;
    item.nativeId = title;
    item.id = QStringLiteral("emby-1:series:") + title;
    item.title = title;
    item.year = QStringLiteral("2019");
    item.genres = {QStringLiteral("Drama")};
    return {item, emby()};
}

ContinueItem watching(const QString &title, double progress = 0.4)
{
    ContinueItem item;
    item.provider = emby();
    item.kind = ContinueKind::movie;
    item.title = title;
    item.progress = progress;
    item.movie = film(title).item;
    return item;
}

// Continue watching as the real provider leaves it: without the rows this profile hid. A coroutine of its own,
// so the items live in its frame rather than in a lambda's captures.
QCoro::Task<ContinueItems> notHidden(Ref ref, ContinueItems items)
{
    // Watching ties this list to the hidden one: when a title is hidden, the provider runs again
    // and its tile goes while the hub stays open.
    const QStringList hidden = co_await ref.watchAsync(hiddenContinueProvider);
    ContinueItems shown;
    for (const ContinueItem &item : items)
        if (!hidden.contains(item.key()))
            shown << item;
    co_return shown;
}

// The override keeps its own copy of the items, so each rebuild starts from the full list and
// filters it again.
ProviderOverride continueOf(ContinueItems items)
{
    return continueWatchingProvider.overrideWith([items](Ref ref) { return notHidden(std::move(ref), items); });
}

// What one test feeds the hub. A list left empty counts as loaded with nothing in it, not as still
// loading, and no cap means that no title is held back by rating.
struct Lists
{
    ContinueItems watching;
    MovieEntries films;
    SeriesEntries series;
    std::optional<QString> cap;
};

// Holds one hub with everything it needs. The server, the builder and the image source are
// declared first, so they outlive the container and the window that use them.
struct HubFixture
{
    FakeAiServer ai;
    // Survives close(), so what one container stored is there for the next one. Closing and
    // opening again on the same fixture therefore plays the part of a restart.
    ContainerBuilder setup;
    SilentImages images;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    // Path of the last placeholder page that was built. Neither pop() nor close() clears it, so a
    // test that opens several pages must expect a different path each time, or the comparison
    // would pass on the old value.
    QString pushedPath;

    // The key has to be stored before open() builds the container. An empty key writes nothing at
    // all, which is the "no key" case.
    explicit HubFixture(const QString &aiKey = {})
    {
        if (!aiKey.isEmpty())
            (void)runTask(setup.credentials()->write(kAiKeyName, aiKey));
    }
    ~HubFixture() { close(); }
    // Builds the container, then the window, then the router, as each needs the one before. To
    // open a second time, call close() first: assigning a new container would destroy the old one
    // while the old hub still refers to it.
    void open(const Lists &lists, std::vector<ProviderOverride> more = {})
    {
        // The AI service is pointed at the fake server, whose request count the AI test reads.
        // Recommendations are fixed as empty, so no rail depends on how they are worked out.
        std::vector<ProviderOverride> overrides{
            ratingCapProvider.overrideWithValue(RatingCap(lists.cap)), continueOf(lists.watching),
            recentlyAddedMoviesProvider.overrideWithValue(lists.films),
            recentlyAddedSeriesProvider.overrideWithValue(lists.series),
            recommendedMoviesProvider.overrideWithValue(MovieEntries()),
            aiServiceConfigProvider.overrideWithValue(AiServiceConfig{ai.url(), {}})};
        // These go after the fixed overrides. The skeleton test overrides the recently added
        // movies a second time and relies on the later entry taking effect.
        for (ProviderOverride &o : more)
            overrides.push_back(std::move(o));
        container = setup.build(std::move(overrides));
        window = std::make_unique<QStackedWidget>();
        // Makes a page builder for one path: it records the path and shows it on a label in place
        // of the real screen. The inner lambda keeps only the pointer, which is enough because the
        // paths are string literals and live as long as the program.
        const auto page = [this](const char *path) {
            return [this, path](const std::any &) {
                pushedPath = QLatin1String(path);
                return new QLabel(QLatin1String(path));
            };
        };
        // Only the root shows the real hub. It sits in a resizable scroll area, so it takes the
        // width of the window while its rails may run on below the visible part.
        std::vector<Route> table{{"/", [this](const std::any &) {
                                       auto *scroll = new QScrollArea;
                                       scroll->setWidgetResizable(true);
                                       scroll->setWidget(new HubSections(*container, nullptr, &images));
                                       return scroll;
                                   }, {}}};
        for (const char *path : {"/live", "/movies", "/series", "/tonight", "/downloads", "/history", "/continue",
                                 "/movie-detail", "/series-detail", "/play"})
            table.push_back({path, page(path), {}});
        router = std::make_unique<Router>(std::move(table), window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::root);
        window->resize(1280, 800);
        window->show();
    }
    // The order matters: the router works on the window, and the hub inside the window holds a
    // reference to the container, so the container goes last. Resetting an empty pointer does
    // nothing, so the destructor may call this again after a test has.
    void close()
    {
        router.reset();
        window.reset();
        container.reset();
    }
    // Null before open() and after close(). shownRails() and rail() use the result without a
    // check, so they need an open hub.
    [[nodiscard]] HubSections *hub() const { return window ? window->findChild<HubSections *>() : nullptr; }
    [[nodiscard]] QStringList shownRails() const
    {
        QStringList titles;
        for (HubRail *rail : hub()->shownRails())
            titles << rail->title();
        return titles;
    }
    // Null while no shown rail has this title, which lets a test poll until the rail appears.
    [[nodiscard]] HubRail *rail(const QString &title) const
    {
        for (HubRail *rail : hub()->shownRails())
            if (rail->title() == title)
                return rail;
        return nullptr;
    }
    // A rail that is not shown gives an empty list, so a retried comparison can start before the
    // rail exists. An empty result alone does not tell a missing rail from one without tiles.
    [[nodiscard]] QStringList tiles(const QString &title) const
    {
        QStringList out;
        if (HubRail *r = rail(title))
            for (const Tile &tile : r->model()->items())
                out << tile.title;
        return out;
    }
};

// "Grown-up" is the only title with a rating and the only one in "Horror", so a cap that hides it
// must also take away that genre's rail. "Heat" at 0.005 has hardly been started, yet belongs in
// "Continue Watching".
Lists demoLike()
{
    return {{watching("Salt"), watching("Heat", 0.005)},
            {film("Alpha"), film("Beta"), film("Grown-up", QStringLiteral("R"), {"Horror"})},
            {show("Dark Water")},
            std::nullopt};
}

class TestHubSections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsInOrderAndEmptyOnesTakeNoSpace()
    {
        HubFixture f;
        f.open(demoLike());
        QTRY_VERIFY(f.hub() && f.rail(QStringLiteral("Latest Series")));
        // The genre rails come last: "Drama" from Alpha, Beta and Dark Water, "Horror" from
        // Grown-up alone. There are no recommendations and no recent channels here, so neither has
        // a rail.
        QTRY_COMPARE(f.shownRails(), (QStringList{"My Media", "Continue Watching", "Latest Movies", "Latest Series",
                                                  "Drama", "Horror"}));
        QCOMPARE(f.tiles("My Media"), (QStringList{"Live TV", "Movies", "TV Shows", "Tonight", "Downloads", "History"}));
        QVERIFY(f.hub()->shownSkeletons().isEmpty());
        QVERIFY(f.hub()->heroSkeleton()->isHidden());
        // The lists hold six entries (two started, three films, one series), but the hero is
        // expected to stop at five.
        QCOMPARE(f.hub()->hero()->slides().size(), 5);
    }

    void theCapHoldsOnEverySection()
    {
        HubFixture f;
        Lists lists = demoLike();
        // "R" lies above "PG", so Grown-up must go from the rail, the hero and the genre count.
        // Alpha and Beta carry no rating and are expected to stay.
        lists.cap = QStringLiteral("PG");
        f.open(lists);
        QTRY_VERIFY(f.rail(QStringLiteral("Latest Movies")));
        QCOMPARE(f.tiles("Latest Movies"), (QStringList{"Alpha", "Beta"}));
        // "Horror" is counted from a title the profile may not see: no rail; "Picked for you" shows for PG.
        QTRY_COMPARE(f.shownRails(), (QStringList{"My Media", "Continue Watching", "Picked for you", "Latest Movies",
                                                  "Latest Series", "Drama"}));
        for (const HeroEntry &slide : f.hub()->hero()->slides())
            QVERIFY(slide.title != QStringLiteral("Grown-up"));
    }

    void skeletonsWhileTheListsLoad()
    {
        HubFixture f;
        // Never arrives while the hub shows; ends when its build goes, so nothing of it outlives the test.
        const auto never = [](Ref ref) -> QCoro::Task<MovieEntries> {
            // Turns the dispose callback into something the coroutine can wait for: it sleeps here
            // until its build is disposed of, then runs to its end.
            CallbackAwaiter<bool> disposed(
                [ref](std::function<void(bool)> done) { ref.onDispose([done] { done(true); }); });
            co_await disposed;
            co_return MovieEntries();
        };
        f.open({}, {recentlyAddedMoviesProvider.overrideWith(never)});
        QTRY_VERIFY(f.hub() && !f.hub()->heroSkeleton()->isHidden());
        QTRY_COMPARE(f.hub()->shownSkeletons().size(), 1);  // "Latest Movies"; the others have loaded empty
        QCOMPARE(f.shownRails(), QStringList{"My Media"});
        // Disposing of the container is what ends the waiting coroutine. The second open() leaves
        // the override out, so the same empty lists now count as loaded: no skeleton, and no hero
        // either.
        f.close();
        f.open({});
        QTRY_VERIFY(f.hub() && f.hub()->heroSkeleton()->isHidden());
        QVERIFY(f.hub()->hero()->isHidden());
    }

    void rotation()
    {
        HubFixture f;
        f.open({{watching("Salt")}, {}, {}, std::nullopt});
        // The hub may not exist at the first poll, so a missing one counts as zero slides instead
        // of being dereferenced.
        QTRY_COMPARE(f.hub() ? f.hub()->hero()->slides().size() : 0, 1);
        HeroCarousel *hero = f.hub()->hero();
        QVERIFY(!hero->isRotating());
        QCOMPARE(hero->playButton()->text(), QStringLiteral("Resume"));
        // Two growing to five while the timer runs: the rotation visits all five.
        hero->setSlides(hubHeroSlides({watching("Salt")}, {film("Alpha")}, {}, RatingCap()));
        QVERIFY(hero->isRotating());
        hero->setSlides(hubHeroSlides({watching("Salt", 0.005)}, {film("A"), film("B"), film("C"), film("D")}, {}, RatingCap()));
        QSet<int> seen;
        // Steps by hand rather than waiting for the timer. Each pass notes the slide before moving
        // on, so the passes see 0, 1, 2, 3 and 4, and the fifth step wraps round to 0. Had the
        // rotation kept the earlier count of two, the set would hold only two.
        for (int i = 0; i < 5; ++i) {
            seen.insert(hero->shownSlide());
            hero->advance();
        }
        QCOMPARE(seen.size(), 5);
        QCOMPARE(hero->shownSlide(), 0);
        QCOMPARE(hero->playButton()->text(), QStringLiteral("Play"));  // 0.005: "Play", though a bar shows
        hero->showSlide(3);
        QCOMPARE(hero->shownSlide(), 3);
        hero->setSlides({});
        QVERIFY(!hero->isRotating());
        QVERIFY(hero->isHidden());
    }

    void keysWalkFromLiveTvThroughTheRails()
    {
        HubFixture f;
        f.open(demoLike());
        QTRY_VERIFY(f.rail(QStringLiteral("Latest Series")) && f.rail(QStringLiteral("Continue Watching")));
        // Keyboard focus is only given inside an active window, so without this wait the focus
        // checks below could fail for reasons that have nothing to do with the hub.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        TileGridView *media = f.hub()->myMediaView();
        media->setFocus();
        QTRY_VERIFY(media->hasFocus());
        QCOMPARE(media->currentIndex().row(), 0);  // "Live TV"
        QTest::keyClick(media, Qt::Key_Right);
        QCOMPARE(media->currentIndex().row(), 1);
        const QStringList walk{"Continue Watching", "Latest Movies", "Latest Series", "Drama", "Horror"};
        for (const QString &title : walk) {
            // Each key goes to whichever widget has the focus, so the loop waits for the expected
            // rail before it sends the next one. A skipped rail therefore fails at its own step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            // The cast gives both sides the same pointer type, which the comparison macro needs.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.rail(title)->view()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.rail("Drama")->view()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(f.pushedPath, QStringLiteral("/movie-detail"));
    }

    void shortcutsAndTargets()
    {
        HubFixture f;
        f.open(demoLike());
        QTRY_VERIFY(f.rail(QStringLiteral("Latest Series")) && f.rail(QStringLiteral("Continue Watching")));
        // Emits the rail's signal directly, without a click or key. Index 3 is "Tonight", after
        // Live TV, Movies and TV Shows.
        Q_EMIT f.rail("My Media")->tileChosen(3);
        QTRY_COMPARE(f.pushedPath, QStringLiteral("/tonight"));
        f.router->pop();
        Q_EMIT f.rail("Latest Series")->tileChosen(0);
        QTRY_COMPARE(f.pushedPath, QStringLiteral("/series-detail"));
        f.router->pop();
        f.rail("Continue Watching")->seeAllButton()->click();
        QTRY_COMPARE(f.pushedPath, QStringLiteral("/continue"));
    }

    void removeFromContinueWatching_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addRow("Cancel keeps it") << false;
        QTest::addRow("Remove hides it, also after a restart") << true;
    }
    void removeFromContinueWatching()
    {
        QFETCH(bool, confirm);
        HubFixture f;
        f.open(demoLike());
        QTRY_COMPARE(f.tiles("Continue Watching"), (QStringList{"Salt", "Heat"}));
        Q_EMIT f.rail("Continue Watching")->tileHeld(0);
        ConfirmDialog *dialog = nullptr;
        // The assignment inside the condition is meant: the macro repeats the search until the
        // dialog exists, and the pointer keeps the last result.
        QTRY_VERIFY((dialog = f.window->findChild<ConfirmDialog *>()));
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Remove from Continue Watching?")), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("Salt")));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Remove"));
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        const QStringList expected = confirm ? QStringList{"Heat"} : QStringList{"Salt", "Heat"};
        QTRY_COMPARE(f.tiles("Continue Watching"), expected);
        // The reopened hub is handed "Salt" again, so its absence after "Remove" can only come
        // from the hidden list that was stored.
        f.close();
        f.open(demoLike());
        QTRY_COMPARE(f.tiles("Continue Watching"), expected);
    }

    // The key, the continue list and the expected number of requests. The tonight card costs one
    // request and the movies blurb another; with nothing to continue, the blurb is not asked for.
    void aiAsksOncePerViewAndNeverWithoutAKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<ContinueItems>("watching");
        QTest::addColumn<int>("requests");
        QTest::addRow("no key: no request") << QString() << demoLike().watching << 0;
        QTest::addRow("a key: the card and the blurb, once each") << "sk-test" << demoLike().watching << 2;
        QTest::addRow("empty continue list: the card only") << "sk-test" << ContinueItems() << 1;
    }
    void aiAsksOncePerViewAndNeverWithoutAKey()
    {
        QFETCH(QString, key);
        QFETCH(ContinueItems, watching);
        QFETCH(int, requests);
        HubFixture f(key);
        // Must be set before open(), since the hub may ask as soon as it is shown.
        f.ai.setChatReply(QStringLiteral("A quiet night in."));
        Lists lists = demoLike();
        lists.watching = watching;
        f.open(lists);
        QTRY_VERIFY(f.rail(QStringLiteral("Latest Movies")));
        if (requests > 0)
            QTRY_VERIFY(!f.hub()->tonightCard()->isHidden());
        // Rebuilds from fresh lists ask nothing more.
        f.container->invalidate(recentlyAddedMoviesProvider);
        f.container->invalidate(continueWatchingProvider);
        // A request that should not come gives nothing to wait for, so a fixed pause leaves it
        // time to reach the server before the count is read.
        QTest::qWait(100);
        QCOMPARE(f.ai.chatRequests(), requests);
        // The visible texts follow from the count: with 0 both are hidden, with 1 only the card
        // shows, with 2 the card and the blurb do.
        QCOMPARE(f.hub()->tonightCard()->isHidden(), requests == 0);
        QCOMPARE(f.hub()->moviesBlurb()->isHidden(), requests < 2);
        if (requests > 0)
            QCOMPARE(f.hub()->tonightCard()->answer(), std::optional<QString>("A quiet night in."));
    }

    void recentChannelsFromTheLiveSources()
    {
        HubFixture f;
        IptvProvider xtream;
        xtream.id = QStringLiteral("x1");
        xtream.kind = ProviderKind::xtream;
        xtream.server = QStringLiteral("http://127.0.0.1:9");
        setup(f, xtream);
        // Stands in for the provider's channel list, so the source's server is not needed for it.
        // The channel id "x1:1" has to match the stored recent id.
        const auto lineup = [](Ref, IptvProviderPtr) -> QCoro::Task<LineUp> {
            Channel news;
            news.id = QStringLiteral("x1:1");
            news.name = QStringLiteral("Northwind News");
            co_return QList<Channel>{news};
        };
        f.open(demoLike(), {visibleChannelsProvider.overrideWith(lineup)});
        QTRY_COMPARE(f.tiles("Recent channels"), QStringList{"Northwind News"});
        Q_EMIT f.rail("Recent channels")->tileChosen(0);
        QTRY_COMPARE(f.pushedPath, QStringLiteral("/play"));
    }

private:
    // Has to run before open(), so that the source and the recent ids are in place when the
    // container is built.
    static void setup(HubFixture &f, const IptvProvider &xtream)
    {
        f.setup.withSources({xtream});
        // "gone:1" matches no channel in the line-up and comes first on purpose: it must leave
        // neither a tile nor a gap, so "x1:1" is the tile at index 0.
        writeStoredIdList(*f.setup.prefs(), QStringLiteral("recents.default"), {"gone:1", "x1:1"});
    }
};

}  // namespace hub_sections_test

// The include below brings in the meta-object code for the class above. It is needed because a
// Q_OBJECT class defined in a .cpp file has no header for it, and Qt Test finds the slots through
// it.
VELMORA_TEST_MAIN(hub_sections_test::TestHubSections)
#include "tst_hub_sections.moc"
