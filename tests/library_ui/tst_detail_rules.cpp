// What the film and series pages show, from the records alone: the resume point and its bar, the download
// button's states, the episode to watch next, an episode row's bar, the TMDB year and the channels played.

#include "test_main.h"
#include "ui/screens/library/detail/detail_rules.h"

#include <QTest>

using namespace velmora;

namespace {

// Both values are in seconds, while the film records below count in milliseconds.
PlaybackPosition savedPosition(qint64 position, qint64 duration)
{
    return PlaybackPosition{position, duration, 1, QStringLiteral("t"), std::nullopt};
}

// The same numbers give the same native id, such as "e1-2" for season 1, episode 2, so a test can
// make an episode again to find its key.
Episode ruleEpisode(int season, int number)
{
    Episode e;
    e.nativeId = QStringLiteral("e%1-%2").arg(season).arg(number);
    e.season = season;
    e.number = number;
    e.title = QStringLiteral("Episode %1").arg(number);
    return e;
}

// Uses "p1", the provider id that computeNextUp is given below. With another id no saved position
// would be found and every episode would count as unwatched.
QString ruleKey(const Episode &e)
{
    return catalogue_ids::episode(QStringLiteral("p1"), e.nativeId);
}

}  // namespace

using SavedAt = std::optional<PlaybackPosition>;
using MillisAt = std::optional<qint64>;

class TestDetailRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // `viewOffset`, `duration` and `point` are in milliseconds and the saved position in seconds.
    // An empty `point` means there is nowhere to resume, while 0 is a point that shows no resume
    // button.
    void filmResume_data()
    {
        QTest::addColumn<MillisAt>("viewOffset");
        QTest::addColumn<SavedAt>("local");
        QTest::addColumn<MillisAt>("duration");
        QTest::addColumn<MillisAt>("point");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<double>("bar");
        // A server offset counts as soon as it is present, even at 0, so the 1200 s saved here are
        // not used.
        QTest::addRow("server offset 0 wins over 20 local minutes")
            << MillisAt(0) << SavedAt(savedPosition(1200, 6000)) << MillisAt(6'000'000) << MillisAt(0) << false << 0.0;
        QTest::addRow("25 s saved here") << MillisAt() << SavedAt(savedPosition(25, 6000)) << MillisAt(6'000'000) << MillisAt() << false << 0.0;
        // 50 s remain of 3050, so no point is offered.
        QTest::addRow("within the last minute")
            << MillisAt() << SavedAt(savedPosition(3000, 3050)) << MillisAt(3'050'000) << MillisAt() << false << 0.0;
        // The saved 600 of 6000 s is a tenth of the film, and a tenth of 6,000,000 ms gives the
        // point 600,000.
        QTest::addRow("600 of 6000 s") << MillisAt() << SavedAt(savedPosition(600, 6000)) << MillisAt(6'000'000) << MillisAt(600'000) << true << 0.1;
        // The limit is strict: 30,000 ms shows no resume button and 30,001 does. The point itself
        // is still returned, so the bar stands at 30,000 / 6,000,000 = 0.005.
        QTest::addRow("exactly 30 s from the server") << MillisAt(30'000) << SavedAt() << MillisAt(6'000'000) << MillisAt(30'000) << false << 0.005;
        QTest::addRow("30.001 s from the server") << MillisAt(30'001) << SavedAt() << MillisAt(6'000'000) << MillisAt(30'001) << true
                                                  << 30'001.0 / 6'000'000.0;
        // The saved record has a duration of its own, but without the film's there is no point.
        QTest::addRow("no duration") << MillisAt() << SavedAt(savedPosition(600, 6000)) << MillisAt() << MillisAt() << false << 0.0;
        // The server's offset needs no duration to be a point. The bar does, and stays at 0 when
        // there is nothing to divide by.
        QTest::addRow("a server offset without duration") << MillisAt(90'000) << SavedAt() << MillisAt() << MillisAt(90'000) << true << 0.0;
        // A duration of 0 cannot be divided by, so the point comes out as 0 instead of being left
        // out.
        QTest::addRow("a saved duration of 0") << MillisAt() << SavedAt(savedPosition(100, 0)) << MillisAt(600'000) << MillisAt(0) << false << 0.0;
    }
    // The point found first is what the other two functions work from, so one wrong point shows in
    // all three checks.
    void filmResume()
    {
        QFETCH(MillisAt, viewOffset);
        QFETCH(SavedAt, local);
        QFETCH(MillisAt, duration);
        QFETCH(MillisAt, point);
        QFETCH(bool, resume);
        QFETCH(double, bar);
        VodItem film;
        film.viewOffsetMs = viewOffset;
        film.durationMs = duration;
        QCOMPARE(filmResumePoint(film, local), point);
        QCOMPARE(showsResume(point), resume);
        QCOMPARE(resumeFraction(point, duration), bar);
    }

    void downloadButton_data()
    {
        QTest::addColumn<std::optional<Download>>("download");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("action");
        const auto record = [](DownloadStatus status, qint64 received, std::optional<qint64> total) {
            Download d;
            d.id = QStringLiteral("p1:vod:1");
            d.status = status;
            d.bytesDownloaded = received;
            d.bytesTotal = total;
            return std::optional<Download>(d);
        };
        QTest::addRow("none") << std::optional<Download>() << "Download" << int(DownloadAction::enqueue);
        // With the total unknown, or 0 as in the next row, there is no percentage to show, and the
        // label names what a press does instead.
        QTest::addRow("0 bytes of an unknown total") << record(DownloadStatus::downloading, 0, std::nullopt) << "Cancel"
                                                     << int(DownloadAction::cancel);
        QTest::addRow("queued, total 0") << record(DownloadStatus::queued, 0, 0) << "Cancel" << int(DownloadAction::cancel);
        QTest::addRow("512 of 1024") << record(DownloadStatus::downloading, 512, 1024) << "50%" << int(DownloadAction::cancel);
        // 427 of 1000 is 42.7 %, which rounds up to 43; cutting it off would give 42.
        QTest::addRow("rounded") << record(DownloadStatus::downloading, 427, 1000) << "43%" << int(DownloadAction::cancel);
        QTest::addRow("completed") << record(DownloadStatus::completed, 1024, 1024) << "Downloaded" << int(DownloadAction::remove);
        // The bytes already received do not matter once a download has stopped: failed and
        // cancelled ones both offer a retry.
        QTest::addRow("failed") << record(DownloadStatus::failed, 3, 1024) << "Retry download" << int(DownloadAction::retry);
        QTest::addRow("cancelled") << record(DownloadStatus::cancelled, 3, 1024) << "Retry download" << int(DownloadAction::retry);
    }
    void downloadButton()
    {
        QFETCH(std::optional<Download>, download);
        QFETCH(QString, label);
        QFETCH(int, action);
        const DownloadButtonState state = downloadButtonState(download);
        QCOMPARE(state.label, label);
        QCOMPARE(int(state.action), action);
        // Only a finished download is accented, so the expected value follows from the label and
        // needs no column.
        QCOMPARE(state.accent, label == QLatin1String("Downloaded"));
    }

    // Every episode of season 1 watched: the next one is the first of season 2, wherever it is listed.
    void nextUpRunsOverEverySeason()
    {
        SeriesDetail detail;
        // Season 2 goes in first and season 1 lists its episodes backwards, so the right answer
        // cannot come from the order they were added in.
        detail.setSeason(2, {ruleEpisode(2, 1), ruleEpisode(2, 2)});
        detail.setSeason(1, {ruleEpisode(1, 2), ruleEpisode(1, 1)});
        // 570 of 600 s is exactly 95 %, which already counts as watched.
        QMap<QString, PlaybackPosition> positions{{ruleKey(ruleEpisode(1, 1)), savedPosition(570, 600)}, {ruleKey(ruleEpisode(1, 2)), savedPosition(600, 600)}};
        std::optional<Episode> next = computeNextUp(detail, positions, QStringLiteral("p1"));
        QVERIFY(next);
        QCOMPARE(next->season, 2);
        QCOMPARE(next->number, 1);
        // 550 of 600 s is under 95 %: not watched, so next up.
        positions[ruleKey(ruleEpisode(1, 2))] = savedPosition(550, 600);
        next = computeNextUp(detail, positions, QStringLiteral("p1"));
        QCOMPARE(next->nativeId, ruleEpisode(1, 2).nativeId);
        // A saved duration of 0 is never watched.
        positions[ruleKey(ruleEpisode(1, 2))] = savedPosition(100, 0);
        QCOMPARE(computeNextUp(detail, positions, QStringLiteral("p1"))->nativeId, ruleEpisode(1, 2).nativeId);
        positions[ruleKey(ruleEpisode(1, 2))] = savedPosition(600, 600);
        positions[ruleKey(ruleEpisode(2, 1))] = savedPosition(600, 600);
        positions[ruleKey(ruleEpisode(2, 2))] = savedPosition(600, 600);
        // All four episodes are now watched, the first still at its 570 s, so there is no next one
        // and the result is empty, not a return to the start.
        QVERIFY(!computeNextUp(detail, positions, QStringLiteral("p1")));
        QCOMPARE(ascendingSeasons(detail), QList<int>({1, 2}));
    }

    // An empty `bar` means the row shows no bar at all, while 0.0 is a bar that is drawn empty.
    void episodeBar_data()
    {
        QTest::addColumn<SavedAt>("position");
        QTest::addColumn<std::optional<double>>("bar");
        QTest::addRow("nothing saved") << SavedAt() << std::optional<double>();
        QTest::addRow("20 s") << SavedAt(savedPosition(20, 600)) << std::optional<double>();
        // At 91.7 % the episode is not yet watched by the 95 % rule above, but with 50 s left it
        // gets no bar either. The two rules are separate.
        QTest::addRow("550 of 600 s: the plot") << SavedAt(savedPosition(550, 600)) << std::optional<double>();
        QTest::addRow("300 of 600 s") << SavedAt(savedPosition(300, 600)) << std::optional<double>(0.5);
        // 100 s are enough for a bar, but with no duration to divide by it stays at 0.
        QTest::addRow("100 s of an unknown duration") << SavedAt(savedPosition(100, 0)) << std::optional<double>(0.0);
    }
    void episodeBar()
    {
        QFETCH(SavedAt, position);
        QFETCH(std::optional<double>, bar);
        QCOMPARE(episodeProgress(position), bar);
    }

    void seriesLookupYear_data()
    {
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<std::optional<QString>>("lookup");
        // Only the first four characters are kept, so a full date gives "2019".
        QTest::addRow("a date") << std::optional<QString>("2019-05-01") << std::optional<QString>("2019");
        // Too short to hold a year, so none is sent rather than a partial "19".
        QTest::addRow("two characters") << std::optional<QString>("19") << std::optional<QString>();
        QTest::addRow("none") << std::optional<QString>() << std::optional<QString>();
    }
    void seriesLookupYear()
    {
        QFETCH(std::optional<QString>, year);
        QFETCH(std::optional<QString>, lookup);
        SeriesItem series;
        series.title = QStringLiteral("Night Shift");
        series.year = year;
        // The title and the tv kind are in the query even when the year is missing, so a series
        // without one can still be looked up.
        QCOMPARE(seriesLookup(series), (TmdbQuery{QStringLiteral("Night Shift"), lookup, TmdbKind::tv}));
    }

    void linksAndExtras()
    {
        // The path runs kind, provider id, native id. Film and series links differ only in the
        // first part, so equal ids do not collide.
        QCOMPARE(filmShareLink(QStringLiteral("p1"), QStringLiteral("42")), QStringLiteral("velmora://movie/p1/42"));
        QCOMPARE(seriesShareLink(QStringLiteral("p1"), QStringLiteral("7")), QStringLiteral("velmora://series/p1/7"));
        const Channel extra = extraChannel(QStringLiteral("p1"), ExtraItem{QStringLiteral("t9"), QStringLiteral("Trailer"),
                                                                          QStringLiteral("trailer"), {}, QStringLiteral("http://x/t9")});
        QCOMPARE(extra.id, QStringLiteral("p1:extra:t9"));
        QCOMPARE(extra.providerId, QStringLiteral("p1"));
        QCOMPARE(extra.name, QStringLiteral("Trailer"));
        QCOMPARE(extra.url, QStringLiteral("http://x/t9"));
        // An extra brings only an id, a name and an address. The remaining channel fields have to
        // stay empty, and it must not pass for a film or an episode.
        QVERIFY(!extra.logo && !extra.group && !extra.catchup && extra.archiveDays == 0);
        QVERIFY(!extra.isFilmOrEpisode());
    }
};

VELMORA_TEST_MAIN(TestDetailRules)
#include "tst_detail_rules.moc"
