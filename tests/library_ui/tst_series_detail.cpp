// The series page on a test container: the season chips, the "NEXT" tag over every season and following
// the saved positions, an episode row's bar or plot, the channel an episode plays, the empty and failed
// details, the cast row and similar series.

#include "test_main.h"
#include "platform/net/http_exception.h"
#include "detail_fixture.h"
#include "task_wait.h"
#include "data/playback/playback_notifier.h"
#include "platform/errors.h"
#include "ui/screens/library/detail/detail_bar_actions.h"
#include "ui/screens/library/detail/episode_list.h"
#include "ui/screens/library/detail/similar_rails.h"

#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// The native id spells out season and number, so S2E5 is "e2x5" and tests can predict its keys.
// Without a title the episode is called "Episode 5".
Episode seriesEpisode(int season, int number, const QString &title = {})
{
    Episode e;
    e.nativeId = QStringLiteral("e%1x%2").arg(season).arg(number);
    e.season = season;
    e.number = number;
    e.title = title.isEmpty() ? QStringLiteral("Episode %1").arg(number) : title;
    e.plot = QStringLiteral("Something happens.");
    return e;
}

// Builds the same series on each call. Its id comes out as "p1:series:s7", and its poster is later
// expected as the logo of a played episode.
SeriesItem nightShiftSeries()
{
    SeriesItem series;
    series.providerId = QStringLiteral("p1");
    series.nativeId = QStringLiteral("s7");
    series.id = catalogue_ids::series(QStringLiteral("p1"), QStringLiteral("s7"));
    series.title = QStringLiteral("Night Shift");
    series.year = QStringLiteral("2019-05-01");
    series.poster = QStringLiteral("http://127.0.0.1:9/poster.jpg");
    return series;
}

// The seasons go in backwards and season 2 jumps from episode 1 to 5. That way the tests see
// whether chips are sorted, and whether the next episode is the next one present instead of number
// plus one.
SeriesDetail threeSeasonsDetail()
{
    SeriesDetail detail;
    detail.setSeason(2, {seriesEpisode(2, 1), seriesEpisode(2, 5, QStringLiteral("Home Again"))});
    detail.setSeason(1, {seriesEpisode(1, 1), seriesEpisode(1, 2)});
    detail.setSeason(0, {seriesEpisode(0, 1, QStringLiteral("Pilot"))});
    return detail;
}

// Builds a saved position in its stored form: p is the position and d the duration, both in
// seconds. The other two values are fixed because these tests do not depend on them.
QJsonObject savedAt(qint64 p, qint64 d)
{
    return QJsonObject{{"p", p}, {"d", d}, {"t", 1}, {"n", "x"}};
}

// Gives the key a position is saved under, such as "p1:episode:e2x5". It has to match the key the
// page derives, or seeded positions would go unnoticed.
QString episodeKey(const Episode &e)
{
    return catalogue_ids::episode(QStringLiteral("p1"), e.nativeId);
}

// Call this after start(), with the detail and saved positions already set. It returns void
// because QVERIFY leaves the function with a plain return.
void openSeriesPage(DetailFixture &f, const SeriesItem &series)
{
    f.router->push(routes::seriesDetail, SeriesDetailKey{librarySource(ProviderKind::emby), series});
    QVERIFY(f.series());
}

QStringList seasonChipLabels(const SeriesDetailScreen *page)
{
    QStringList labels;
    for (const QPushButton *chip : page->seasonChips())
        labels << chip->text();
    return labels;
}

// Searches the rows of the chosen season by number alone, so episode 1 means a different episode
// after another chip is chosen. Gives null when no row fits; fetch the row again after the list
// changes.
EpisodeRow *episodeRowOf(const SeriesDetailScreen *page, int number)
{
    for (EpisodeRow *row : page->episodes()->rows())
        if (row->episode().number == number)
            return row;
    return nullptr;
}

}  // namespace

class TestSeriesDetail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Seasons 0 and 1 watched: the tag waits on season 2 and shows once its chip is chosen, and it follows
    // the saved positions while the page is shown.
    void seasonsAndTheNextEpisode()
    {
        DetailFixture f;
        f.detail = threeSeasonsDetail;
        // Stored before start() so the page opens with these positions. 580 of 600 s counts as
        // watched with 20 s left, whereas the next test shows that 550 of 600 does not.
        f.setup.prefs()->setJson(QStringLiteral("playback_positions.default"),
                                 QJsonObject{{episodeKey(seriesEpisode(0, 1)), savedAt(600, 600)},
                                             {episodeKey(seriesEpisode(1, 1)), savedAt(580, 600)},
                                             {episodeKey(seriesEpisode(1, 2)), savedAt(600, 600)}});
        f.start();
        openSeriesPage(f, nightShiftSeries());
        SeriesDetailScreen *page = f.series();
        QTRY_COMPARE(page->currentView(), static_cast<QWidget *>(page->contentView()));
        QCOMPARE(seasonChipLabels(page), QStringList({"Season 0", "Season 1", "Season 2"}));
        // The page opens on the lowest season, even though everything in it is watched and the
        // next episode is in season 2.
        QCOMPARE(page->selectedSeason(), std::optional<int>(0));
        QVERIFY(page->seasonChips().first()->isChecked());
        QCOMPARE(page->episodes()->rows().size(), 1);
        QVERIFY(!page->episodes()->rows().first()->isNextUp());

        page->seasonChips().last()->click();
        QCOMPARE(page->selectedSeason(), std::optional<int>(2));
        QVERIFY(page->seasonChips().last()->isChecked() && !page->seasonChips().first()->isChecked());
        // Seasons 0 and 1 are used up, so the first episode of season 2 is next. Just one row
        // carries the tag.
        QVERIFY(episodeRowOf(page, 1)->isNextUp());
        QVERIFY(!episodeRowOf(page, 5)->isNextUp());

        // Watching S2E1 to its end moves the tag to the next episode at once.
        auto notifier = f.container->notifier(playbackProvider);
        QVERIFY(runTask(notifier->save(episodeKey(seriesEpisode(2, 1)), PlaybackPosition{600, 600, 2, QStringLiteral("x"), {}})).ok());
        // The tag goes from episode 1 to 5, the next one the season has. The null check matters
        // because the condition is polled while the rows may be changing.
        QTRY_VERIFY(episodeRowOf(page, 5) && episodeRowOf(page, 5)->isNextUp());
        // Following a new position must not throw the user back to the season the page opened on.
        QCOMPARE(page->selectedSeason(), std::optional<int>(2));
    }

    void episodeRowsShowABarOrThePlot()
    {
        DetailFixture f;
        f.detail = [] {
            SeriesDetail detail;
            detail.setSeason(1, {seriesEpisode(1, 1), seriesEpisode(1, 2), seriesEpisode(1, 3), seriesEpisode(1, 4)});
            return detail;
        };
        // Four cases: 550 of 600 is near the end, 20 of 600 has barely begun, 100 of 0 has no
        // known duration, and 300 of 600 is midway.
        f.setup.prefs()->setJson(QStringLiteral("playback_positions.default"),
                                 QJsonObject{{episodeKey(seriesEpisode(1, 1)), savedAt(550, 600)},
                                             {episodeKey(seriesEpisode(1, 2)), savedAt(20, 600)},
                                             {episodeKey(seriesEpisode(1, 3)), savedAt(100, 0)},
                                             {episodeKey(seriesEpisode(1, 4)), savedAt(300, 600)}});
        f.start();
        openSeriesPage(f, nightShiftSeries());
        SeriesDetailScreen *page = f.series();
        QTRY_COMPARE(page->episodes()->rows().size(), 4);
        // 550 of 600 s: within the last minute, so the plot; and not watched, so next.
        QVERIFY(episodeRowOf(page, 1)->showsPlot() && !episodeRowOf(page, 1)->progress());
        QVERIFY(episodeRowOf(page, 1)->isNextUp());
        QVERIFY(episodeRowOf(page, 2)->showsPlot() && !episodeRowOf(page, 2)->progress());
        // With a duration of 0 there is nothing to divide by, so the row still shows a bar but at
        // 0.0. Progress is then present, which differs from the rows above that have none.
        QCOMPARE(episodeRowOf(page, 3)->progress(), std::optional<double>(0.0));
        QCOMPARE(episodeRowOf(page, 4)->progress(), std::optional<double>(0.5));
    }

    void anEpisodePlaysAsItsOwnChannel()
    {
        DetailFixture f;
        f.detail = threeSeasonsDetail;
        f.start();
        openSeriesPage(f, nightShiftSeries());
        SeriesDetailScreen *page = f.series();
        // The chips appear once the detail has loaded; choosing a season before that would find no
        // episodes.
        QTRY_COMPARE(page->seasonChips().size(), 3);
        page->selectSeason(2);
        QTest::mouseClick(episodeRowOf(page, 5), Qt::LeftButton);
        QCOMPARE(f.played.size(), 1);
        const Channel &channel = f.played.first();
        // The name is built from the series title, season and episode number, and the episode's
        // own title, so it can be understood away from the page.
        QCOMPARE(channel.name, QStringLiteral("Night Shift \u00b7 S2E5 \u00b7 Home Again"));
        QCOMPARE(channel.id, QStringLiteral("p1:episode:e2x5"));
        QCOMPARE(channel.providerId, QStringLiteral("p1"));
        // The channel's id names the episode while this key names the series, which ties the
        // playing episode back to where it came from.
        QCOMPARE(channel.seriesKey, std::optional<QString>(QStringLiteral("p1:series:s7")));
        QCOMPARE(channel.logo, std::optional<QString>(QStringLiteral("http://127.0.0.1:9/poster.jpg")));
        // An episode is not live television, so it has no catch-up, no archive days and no group.
        QVERIFY(!channel.catchup && channel.archiveDays == 0 && !channel.group);
    }

    // Three outcomes share the message label: no seasons at all, an error whose own text is shown,
    // and a 404 that gets its own wording. Each uses a fresh fixture because the detail function
    // is set before start().
    void emptyAndFailedDetails()
    {
        DetailFixture empty;
        empty.start();
        openSeriesPage(empty, nightShiftSeries());
        QTRY_COMPARE(empty.series()->currentView(), static_cast<QWidget *>(empty.series()->messageLabel()));
        QCOMPARE(empty.series()->messageLabel()->text(), QStringLiteral("No episodes available."));

        DetailFixture failing;
        failing.detail = []() -> SeriesDetail { throw ProgrammingError(QStringLiteral("server gone")); };
        failing.start();
        openSeriesPage(failing, nightShiftSeries());
        QTRY_COMPARE(failing.series()->messageLabel()->text(), QStringLiteral("Failed: server gone"));
        // A failed load replaces the content but leaves the bar's actions within reach.
        QVERIFY(failing.series()->barActions()->isVisible());

        // A series the server dropped is named as the series, not by the address it was asked at.
        DetailFixture gone;
        gone.detail = []() -> SeriesDetail {
            throw HttpException(HttpFailure::Status, QStringLiteral("HTTP 404 from GET http://127.0.0.1:9/Shows/s7/Seasons"), 404);
        };
        gone.start();
        openSeriesPage(gone, nightShiftSeries());
        QTRY_COMPARE(gone.series()->messageLabel()->text(), QStringLiteral("Failed: The server no longer has this series."));
    }

    void castAndSimilarSeries()
    {
        DetailFixture f;
        f.detail = threeSeasonsDetail;
        SeriesItem other = nightShiftSeries();
        // The copy needs its own native id and catalogue id as well as a title; otherwise it would
        // still be the series already on the page.
        other.nativeId = QStringLiteral("s8");
        other.id = catalogue_ids::series(QStringLiteral("p1"), QStringLiteral("s8"));
        other.title = QStringLiteral("Day Shift");
        f.similarSeries = {other};
        f.start();
        SeriesItem withCast = nightShiftSeries();
        openSeriesPage(f, withCast);
        QTRY_COMPARE(f.series()->currentView(), static_cast<QWidget *>(f.series()->contentView()));
        QVERIFY(!f.series()->castRow()->isVisible());
        SimilarSeriesRail *rail = f.series()->similarRail();
        QTRY_VERIFY(rail->isVisible());
        Q_EMIT rail->tileChosen(0);
        QTRY_COMPARE(f.series()->key().series.title, QStringLiteral("Day Shift"));
        // Choosing a similar series swaps the page in place: the path list still has two entries,
        // so going back leads to the start and not through each series visited.
        QCOMPARE(f.router->paths(), QStringList({"/", "/series-detail"}));

        // The cast travels with the series handed to the route. The detail is the same as before,
        // so the row's appearance comes from this list alone.
        withCast.cast = {CastMember{QStringLiteral("Ada Marlow"), QStringLiteral("Lead"), std::nullopt}};
        openSeriesPage(f, withCast);
        QTRY_VERIFY(f.series()->castRow()->isVisible());
    }
};

VELMORA_TEST_MAIN(TestSeriesDetail)
#include "tst_series_detail.moc"
