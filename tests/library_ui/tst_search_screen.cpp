/*
 * Drives the search screen through keystrokes, clicks and direct calls, then reads back its rows,
 * texts and the router's path. SearchPage opens the screen by pushing its route, and its title
 * helpers read the model's rows in order, so tests find a result by title instead of a fixed row
 * number. Typing is debounced and lists load asynchronously, so checks after a keystroke usually
 * poll with a long timeout, while those after a filter change or a chosen row compare at once.
 * Fixture lists, source and settings have to be in place before the page opens; a later change to
 * the channels needs its provider invalidated. The thumbnail test needs no page and paints a
 * delegate over a hand-filled model.
 */
#include "test_main.h"
#include "data/library/recent_searches.h"
#include "data/live/visible_channels.h"
#include "data/profiles/profiles_notifier.h"
#include "search_fixture.h"
#include "task_wait.h"
#include "ui/screens/search/search_chips.h"
#include "ui/models/image_source.h"
#include "ui/models/tile_list_model.h"
#include "ui/screens/search/search_results_model.h"
#include "ui/screens/search/search_row_delegate.h"
#include "ui/screens/search/search_screen.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

struct SearchPage : SearchFixture
{
    // The page builder captures this fixture and reads source when it runs, so a test that wants
    // another source has to assign it before calling this.
    void openSearch(IptvProviderPtr searched = {})
    {
        open([this](const std::any &) -> QWidget * { return new SearchScreen(*container, source); });
        router->push(routes::search, searched ? searched : source);
    }
    // Looked up by type on each call instead of being cached, so it is null until openSearch() has
    // put a search page in the window. titles() and rowOf() dereference it without a check.
    [[nodiscard]] SearchScreen *screen() const { return window->findChild<SearchScreen *>(); }
    // Lists every row of the model, not just hits: recent searches and the "SMART MATCHES" heading
    // show up here too, and several tests rely on that.
    [[nodiscard]] QStringList titles() const
    {
        QStringList list;
        for (const ResultRow &row : screen()->model()->rows())
            list << row.title;
        return list;
    }
    // Gives -1 when the title is absent, and the first row when it occurs twice. Look the row up
    // again after a list changes, since rows shift.
    int rowOf(const QString &title) const { return int(titles().indexOf(title)); }
};

// Remembers what each painted thumbnail asked for.
struct AskedPosters : PosterSource
{
    // Kept in paint order, so entry 0 belongs to the first painted row that asked for a poster.
    QList<Tile> asked;
    // Answers that no picture is at hand and drops the callback, so the lookup is recorded but
    // nothing is loaded or repainted later.
    std::optional<QImage> poster(const Tile &tile, QSize, std::function<void()>) override
    {
        asked.append(tile);
        return std::nullopt;
    }
};

}  // namespace

// Qt Test runs each private slot as a test of its own. Those that need a page build their own
// fixture, so typed text and replaced lists do not pass from one test to the next.
class TestSearchScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hits follow the field after the debounce; blanks around the query do not count, but show the
    // close button.
    void typingFindsChannelsAndTitles()
    {
        SearchPage f;
        f.openSearch();
        SearchScreen *screen = f.screen();
        QCOMPARE(screen->messageText(), QStringLiteral("Type to search across this provider."));
        QTest::keyClicks(screen->field(), QStringLiteral(" News "));
        QVERIFY(screen->clearButton()->isVisibleTo(screen));
        QTRY_COMPARE_WITH_TIMEOUT(screen->query(), QStringLiteral(" News "), 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.titles(), (QStringList{"News 24", "Newsroom Nights", "The News Hour"}), 10'000);
        // The counts add up: one channel and two films make 3. The chips show totals per kind,
        // whichever filter is chosen.
        QCOMPARE(screen->chips()->chip(SearchFilter::all)->text(), QStringLiteral("All · 3"));
        QCOMPARE(screen->chips()->chip(SearchFilter::movies)->text(), QStringLiteral("Movies · 2"));
        // The filter works on hits already held, so the rows are compared straight away without
        // polling.
        screen->setFilter(SearchFilter::channels);
        QCOMPARE(f.titles(), QStringList{"News 24"});
        // These keys are added to what is already there, making the query " News zzz". The
        // channels filter is still on when the message appears.
        QTest::keyClicks(screen->field(), QStringLiteral("zzz"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->messageText(), QStringLiteral("No matches."), 10'000);
    }

    // A list that comes in again while a query shows changes its own kind's hits and leaves the others.
    void listComingInAgainChangesItsKindOnly()
    {
        SearchPage f;
        f.openSearch();
        SearchScreen *screen = f.screen();
        QTest::keyClicks(screen->field(), QStringLiteral("news"));
        QTRY_COMPARE_WITH_TIMEOUT(f.titles(), (QStringList{"News 24", "Newsroom Nights", "The News Hour"}), 10'000);
        // Swaps "News 24" for "Evening News" and keeps one channel that does not match, so the new
        // first row can only come from the list being read again and matched against the standing
        // query.
        f.channels = {searchChannel("Evening News", "Local"), searchChannel("Sport One", "Sport")};
        // Assigning the fixture's list does not reach the page by itself; invalidating the
        // provider makes it load the channels again.
        f.container->invalidate(visibleChannelsProvider(f.source));
        QTRY_COMPARE_WITH_TIMEOUT(f.titles(), (QStringList{"Evening News", "Newsroom Nights", "The News Hour"}),
                                  10'000);
        QCOMPARE(screen->chips()->chip(SearchFilter::movies)->text(), QStringLiteral("Movies · 2"));
    }

    // A list that arrives while the user has moved down keeps the focused result (by what it is, not
    // its row) where it was on screen; only a new query starts again at the top.
    void arrivingListKeepsTheFocusedResult()
    {
        SearchPage f;
        f.channels.clear();
        // Makes "News 00" to "News 59", padded to two digits. Sixty rows are enough to make the
        // list scroll, which the position checks below depend on.
        for (int i = 0; i < 60; ++i)
            f.channels.append(searchChannel(QStringLiteral("News %1").arg(i, 2, 10, QLatin1Char('0')), "News"));
        f.openSearch();
        SearchScreen *screen = f.screen();
        QListView *list = screen->list();
        QTest::keyClicks(screen->field(), QStringLiteral("news"));
        // 60 channels plus the two films that match "news" give 62, so both kinds have arrived
        // before a row is focused.
        QTRY_COMPARE_WITH_TIMEOUT(f.titles().size(), 62, 10'000);
        list->setFocus();
        list->setCurrentIndex(screen->model()->index(f.rowOf("News 30")));
        // visualRect() is measured from the viewport's top, so this is the row's place on screen,
        // not its place in the whole list.
        const int top = list->visualRect(list->currentIndex()).top();
        // Guards the test itself: if the list had not scrolled, staying at the same place would
        // prove little.
        QVERIFY(list->verticalScrollBar()->value() > 0);

        f.channels.prepend(searchChannel("Breaking News", "News"));
        f.container->invalidate(visibleChannelsProvider(f.source));
        QTRY_COMPARE_WITH_TIMEOUT(f.titles().first(), QStringLiteral("Breaking News"), 10'000);
        // The channel put in front moves "News 30" down a row, so its row is looked up again. The
        // current index has to have moved along with it.
        QCOMPARE(list->currentIndex().row(), f.rowOf("News 30"));
        // The same height on screen after a row was added above means the scroll position was
        // adjusted to make up for it.
        QCOMPARE(list->visualRect(list->currentIndex()).top(), top);

        // The query becomes "news 1". "News 00" has no 1 in it, so "News 01" is the first hit, and
        // the changed query drops the old focus and scroll position.
        QTest::keyClicks(screen->field(), QStringLiteral(" 1"));
        QTRY_COMPARE_WITH_TIMEOUT(f.titles().first(), QStringLiteral("News 01"), 10'000);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
    }

    // One character is searched but not kept; two are kept 900 ms after the last key.
    void recentSearchesNeedTwoCharacters()
    {
        SearchPage f;
        f.openSearch();
        SearchScreen *screen = f.screen();
        QTest::keyClicks(screen->field(), QStringLiteral("N"));
        QTRY_VERIFY_WITH_TIMEOUT(f.titles().contains(QStringLiteral("News 24")), 10'000);
        // Waits 150 ms past the debounce, so a wrongly kept one-letter search would have been
        // written by the time the store is read.
        QTest::qWait(SearchScreen::kRecentDebounceMs + 150);
        // Recent searches are stored per source and per profile: "src" is the source's id and
        // "default" the profile's.
        QVERIFY(RecentSearches::load(*f.setup.prefs(), "src", "default").isEmpty());
        QTest::keyClicks(screen->field(), QStringLiteral("e"));
        QTRY_COMPARE_WITH_TIMEOUT(RecentSearches::load(*f.setup.prefs(), "src", "default"), QStringList{"Ne"}, 10'000);

        // Cleared, the field shows the recent search; choosing it searches at once.
        screen->clearButton()->click();
        // Recent searches are rows of the same model as hits, which is why titles() and
        // activateRow() work on them too.
        QCOMPARE(f.titles(), QStringList{"Ne"});
        screen->activateRow(0);
        QCOMPARE(screen->field()->text(), QStringLiteral("Ne"));
        QCOMPARE(screen->query(), QStringLiteral("Ne"));
        QVERIFY(f.titles().contains(QStringLiteral("News 24")));
        screen->clearButton()->click();
        screen->clearRecentsButton()->click();
        QCOMPARE(screen->messageText(), QStringLiteral("Type to search across this provider."));
        // Clearing takes the stored key away altogether, instead of leaving an empty list under
        // it.
        QVERIFY(!f.setup.prefs()->contains(RecentSearches::key("src", "default")));
    }

    // Both profiles have a recent search for the same source before the page opens, so only the
    // profile id can decide which one shows. The switch happens while the page is up, and its list
    // has to follow without being reopened.
    void profileChangeShowsThatProfilesRecents()
    {
        SearchPage f;
        RecentSearches::add(*f.setup.prefs(), "src", "default", QStringLiteral("mine"));
        RecentSearches::add(*f.setup.prefs(), "src", "p_1", QStringLiteral("theirs"));
        f.openSearch();
        QCOMPARE(f.screen()->recents(), QStringList{"mine"});
        (void)runTask(f.container->notifier(currentProfileIdProvider)->set(QStringLiteral("p_1")));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen()->recents(), QStringList{"theirs"}, 10'000);
    }

    // Escape has two stages. With text in the field it empties the field and the route stays; with
    // the field already empty it leaves the page for the one beneath.
    void escapeEmptiesTheQueryThenLeaves()
    {
        SearchPage f;
        f.openSearch();
        SearchScreen *screen = f.screen();
        QTest::keyClicks(screen->field(), QStringLiteral("sport"));
        QTest::keyClick(screen->field(), Qt::Key_Escape);
        QVERIFY(screen->field()->text().isEmpty());
        QCOMPARE(f.router->currentPath(), QStringLiteral("/search"));
        QTest::keyClick(screen->field(), Qt::Key_Escape);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));
    }

    // The source's own film plays; a media server's opens its page.
    void choosingAHitOpensIt()
    {
        SearchPage f;
        f.openSearch();
        QTest::keyClicks(f.screen()->field(), QStringLiteral("news"));
        QTRY_VERIFY_WITH_TIMEOUT(f.rowOf(QStringLiteral("The News Hour")) >= 0, 10'000);
        f.screen()->activateRow(f.rowOf(QStringLiteral("The News Hour")));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/movie-detail"));
        // Back on the search page, the next row is looked up without waiting, so the query and its
        // hits have to outlast the visit to the detail page.
        f.router->pop();
        f.screen()->activateRow(f.rowOf(QStringLiteral("Newsroom Nights")));
        QCOMPARE(f.router->currentPath(), QStringLiteral("/play"));
    }

    // Films and series without a picture of their own find one by title, year and kind; channels keep their logos.
    void titleThumbnailsLookUpTheirPosters()
    {
        SearchResultsModel model;
        const auto hit = [](SearchKind kind, const QString &title, std::optional<QString> year) {
            return SearchResultsModel::hitRow(SearchHit{.kind = kind, .title = title, .year = std::move(year)}, 0);
        };
        // One row for each case: a film with a year, a series without one, and a channel that must
        // not ask at all.
        model.setRows({hit(SearchKind::movie, QStringLiteral("Harbour Lights"), QStringLiteral("2019")),
                       hit(SearchKind::series, QStringLiteral("Night Shift"), std::nullopt),
                       hit(SearchKind::channel, QStringLiteral("News 24"), std::nullopt)});
        AskedPosters posters;
        SearchRowDelegate delegate(nullptr, &posters);
        // The painted pixels are not looked at. The canvas is there because paint() needs a
        // device, and the rows can all be drawn over one another in the same rectangle.
        QImage canvas(400, 80, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        for (int row = 0; row < model.rowCount(); ++row) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 400, 80);
            delegate.paint(&painter, option, model.index(row));
        }
        // Three rows painted but two lookups: the channel asked for nothing.
        QCOMPARE(posters.asked.size(), 2);
        QCOMPARE(posters.asked[0].lookup, (TmdbQuery{QStringLiteral("Harbour Lights"), QStringLiteral("2019"), TmdbKind::movie}));
        // A series is looked up as TmdbKind::tv, and its missing year stays missing instead of
        // becoming an empty string.
        QCOMPARE(posters.asked[1].lookup, (TmdbQuery{QStringLiteral("Night Shift"), std::nullopt, TmdbKind::tv}));
    }

    // With an M3U source the search still finds the channel and the media server's film, while
    // "Newsroom Nights", the default source's own film, drops out. The source is replaced before
    // the page opens because the page is built with it.
    void otherSourcesSearchTheLibraryAlone()
    {
        SearchPage f;
        f.source = sources::m3u("src", "http://127.0.0.1:9/list.m3u").ptr();
        f.openSearch();
        QTest::keyClicks(f.screen()->field(), QStringLiteral("news"));
        QTRY_COMPARE_WITH_TIMEOUT(f.titles(), (QStringList{"News 24", "The News Hour"}), 10'000);
    }

    // The profile's cap holds titles back, never channels.
    void cappedProfileDoesNotSeeTitlesAboveIt()
    {
        SearchPage f;
        // The cap is a provider override, so the container has to be built with it before
        // openSearch() hands that container to the page.
        f.build({ratingCapProvider.overrideWithValue(RatingCap(QStringLiteral("PG-13")))});
        f.openSearch();
        QTest::keyClicks(f.screen()->field(), QStringLiteral("ma"));
        // "ma" fits both titles. Waiting for "Manhattan" first shows that the search has run, so
        // the absence of "Mad Max" below means it was held back, not that it is late.
        QTRY_VERIFY_WITH_TIMEOUT(f.titles().contains(QStringLiteral("Manhattan")), 10'000);
        QVERIFY(!f.titles().contains(QStringLiteral("Mad Max")));
    }

    void smartSearchAddsChannelsByMeaning()
    {
        SearchPage f;
        f.openSearch();
        SearchScreen *screen = f.screen();
        QTest::keyClicks(screen->field(), QStringLiteral("sp"));
        screen->toggleSmart();
        // The run for "sp" ends without a hit. Waiting for it to end makes the empty list a result
        // instead of a state in passing.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->smartBusy(), 10'000);
        QVERIFY(screen->smartHits().isEmpty());
        // Completes the query to "sports", which is not part of the text "Sport One", so a plain
        // text match would not find that channel.
        QTest::keyClicks(screen->field(), QStringLiteral("orts"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->smartHits().size(), 1, 10'000);
        QCOMPARE(screen->smartHits().first().title, QStringLiteral("Sport One"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->smartBusy(), 10'000);
        // The heading is a row in the model and comes ahead of the ordinary hits. Code that counts
        // rows or activates them by number has to allow for it.
        QCOMPARE(f.titles().first(), QStringLiteral("SMART MATCHES"));
        // Turning smart search off removes its hits and heading at once, with no new search to
        // wait for.
        screen->toggleSmart();
        QVERIFY(screen->smartHits().isEmpty());
        QVERIFY(!f.titles().contains(QStringLiteral("SMART MATCHES")));
    }

    void smartSearchWithEmbeddingsOffChangesNothing()
    {
        SearchPage f;
        f.aiSettings.enableEmbeddings = false;
        f.openSearch();
        QTest::keyClicks(f.screen()->field(), QStringLiteral("sport"));
        f.screen()->toggleSmart();
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen()->smartBusy(), 10'000);
        // Leaves time for a late request to go out before the requests are counted.
        QTest::qWait(50);
        QVERIFY(f.screen()->smartHits().isEmpty());
        // No hits could also mean a poor match; zero requests shows that the setting stops the run
        // before the service is asked.
        QCOMPARE(f.ai.requests().size(), 0);
    }

    // An older run that ends after a newer one neither shows its hits nor ends the newer one's wait.
    void olderSmartRunEndingLastIsDropped()
    {
        SearchPage f;
        f.openSearch();
        SearchScreen *screen = f.screen();
        QTest::keyClicks(screen->field(), QStringLiteral("slow sport"));
        screen->toggleSmart();  // the slow run starts
        QVERIFY(screen->smartBusy());
        // Replaces the whole text in one step, while the answer for "slow sport" is still
        // outstanding.
        screen->field()->setText(QStringLiteral("news"));  // a newer run 600 ms later
        QTRY_COMPARE_WITH_TIMEOUT(screen->smartHits().size(), 1, 10'000);
        QCOMPARE(screen->smartHits().first().title, QStringLiteral("News 24"));
        // The newer run's end clears the busy state although the older run has not ended, so busy
        // follows the latest run and is not a count of open ones.
        QVERIFY(!screen->smartBusy());
        QTest::qWait(1300);  // the slow query's answer comes, and its run ends
        QCOMPARE(screen->smartHits().first().title, QStringLiteral("News 24"));
        QVERIFY(!screen->smartBusy());
    }
};

VELMORA_TEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
