// The continue-watching row from the servers' resume lists and the local positions, and the hidden keys.

#include "test_main.h"
#include "data/library/continue_watching.h"
#include "data/library/hidden_continue_notifier.h"
#include "data/profiles/profiles_notifier.h"
#include "library_fixture.h"
#include "platform/errors.h"
#include "platform/services.h"

#include <QMap>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The same moment in milliseconds, read as UTC. Local positions below are given as offsets from
// it, which settles whether they sort before or after the rows of the Emby server.
constexpr qint64 kEmbyLastPlayedMs = 1'767'644'100'000;  // the fake's "2026-01-05T20:15:00"
const QString kHiddenKey = QStringLiteral("continue_watching_hidden.default");

// One line for a row, with "-" where there is no subtitle, so a single comparison covers order,
// titles and subtitles.
QStringList rowLines(const ContinueItems &rows)
{
    QStringList lines;
    for (const ContinueItem &row : rows)
        lines << row.title + QStringLiteral(" | ") + row.subtitle.value_or(QStringLiteral("-"));
    return lines;
}

// Emby series with one season of episodes; returns the episode ids.
QStringList embySeries(FakeEmbyServer &emby, const QString &title, int episodes, QString *seriesId = nullptr)
{
    // Episodes are numbered from 1 and the ids are in that order, so index 3 is S1:E4. Each runs
    // 3000 s, the length used when a stored position has none.
    const QString series = emby.addSeries(title, 2021);
    const QString season = emby.addSeason(series, 1);
    QStringList ids;
    for (int e = 1; e <= episodes; ++e)
        ids << emby.addEpisode(season, e, QStringLiteral("Part %1").arg(e), 3000);
    if (seriesId)
        *seriesId = series;
    return ids;
}

// A store whose writes of the hidden keys fail, as a full disk would.
class FailingHiddenWrites final : public PrefStore
{
protected:
    std::optional<QVariant> read(const QString &key) const override
    {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional<QVariant>(*it);
    }
    void write(const QString &key, const QVariant &value) override
    {
        // Throws before the map is touched, so a failed write leaves the old value in place. Other
        // keys are stored normally, which confines the failure to hiding.
        if (key.startsWith(QLatin1String("continue_watching_hidden.")))
            throw Exception(QStringLiteral("Disk full"));
        m_values.insert(key, value);
    }
    void erase(const QString &key) override { m_values.remove(key); }
    QStringList allKeys() const override { return m_values.keys(); }

private:
    QMap<QString, QVariant> m_values;
};

}  // namespace

// Tests prepare servers and preferences before the container starts, then compare the finished
// row; the notifier tests go through hide() and read back both the state and the stored text.
class TestContinueWatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins both ends of the range in which a film counts as begun. At least 30 s must have been
    // watched, and less than 99 percent: 5940 / 6000 is 0.99 and drops out, 5939 / 6000 is just
    // under it and stays. Without a duration the upper limit cannot apply, and the progress is 0.
    void localFilmThresholds_data()
    {
        QTest::addColumn<qint64>("p");
        QTest::addColumn<qint64>("d");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<double>("progress");
        QTest::addRow("29 s") << qint64(29) << qint64(6000) << false << 0.0;
        QTest::addRow("30 s") << qint64(30) << qint64(6000) << true << 0.005;
        QTest::addRow("5939 of 6000 s") << qint64(5939) << qint64(6000) << true << 5939.0 / 6000;
        QTest::addRow("5940 of 6000 s") << qint64(5940) << qint64(6000) << false << 0.0;
        QTest::addRow("no duration, 45 s") << qint64(45) << qint64(0) << true << 0.0;
    }
    void localFilmThresholds()
    {
        QFETCH(qint64, p);
        QFETCH(qint64, d);
        QFETCH(bool, listed);
        QFETCH(double, progress);
        LibraryFixture f;
        const QString heat = f.emby.addMovie("Heat", 1995, 6000);
        f.storePosition("emby1:vod:" + heat, p, d, 500);
        // This position and the next are newer than the film under test (900 and 800 against 500).
        // Listed by mistake, they would break the row count and come first.
        f.storePosition("x1:vod:7", 600, 6000, 900);            // an Xtream film: never a row
        f.storePosition("emby1:vod:vanished", 600, 6000, 800);  // no longer on its server
        f.start({f.embySource()});
        auto rows = f.value(continueWatchingProvider);
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().size(), qsizetype(listed ? 1 : 0));
        if (!listed)
            return;
        const ContinueItem &row = rows.value().first();
        // The stored id says "vod" where the row's key says "movie". Hidden entries hold row keys,
        // so the two forms must not be mixed.
        QCOMPARE(row.key(), "emby1:movie:" + heat);
        QCOMPARE(row.subtitle, std::optional<QString>("1995"));
        QCOMPARE(row.positionMs, std::optional<qint64>(p * 1000));
        // A stored duration of 0 becomes no duration for a film, even though its server knows the
        // length of 6000 s. Episodes differ: serverAndLocalRows gets the length from the episode
        // itself.
        QCOMPARE(row.durationMs, d > 0 ? std::optional<qint64>(d * 1000) : std::nullopt);
        QVERIFY(qAbs(row.progress - progress) < 1e-9);
        QCOMPARE(row.lastPlayedMs, qint64(500));
    }

    // Mixes resume points from both servers with local ones. The expected order is newest first:
    // the local episode at 20 s after the Emby time, the two Emby rows, the Plex film, and last
    // the Plex episode whose time could not be read.
    void serverAndLocalRows()
    {
        LibraryFixture f;
        const QString ronin = f.emby.addMovie("Ronin", 1998, 6000);
        f.emby.setResume(ronin, 1200);
        QString northernId;
        const QStringList northern = embySeries(f.emby, "Northern Line", 4, &northernId);
        // An episode that belongs to no series. Its row falls back on its own name as the title,
        // which is why "Pilot" appears on both sides of the expected line.
        const QString pilot = f.emby.addItem({{"Name", "Pilot"}, {"Type", "Episode"}, {"IndexNumber", 1},
                                              {"ParentIndexNumber", 1}, {"RunTimeTicks", 3000 * FakeEmbyServer::kTicksPerSecond}});
        f.emby.setResume(pilot, 300);
        const QString winter = f.plex.addMovie(f.plexFilms, "Winter Signal", 2023, 6000);
        f.plex.setViewOffset(winter, 600);
        // Plex gives this time in seconds; the row must carry 1'767'000'000 times 1000.
        f.plex.setFields(winter, {{"lastViewedAt", 1'767'000'000}});
        const QString show = f.plex.addShow(f.plexShows, "Harbor Street", 2020);
        const QString season = f.plex.addSeason(show, 2);
        const QString episode = f.plex.addEpisode(season, 5, "Tides", 2600);
        f.plex.setViewOffset(episode, 100);
        f.plex.setFields(episode, {{"lastViewedAt", "yesterday"}});  // a text: no time
        // A local position of a film a server lists: the server's row only.
        f.storePosition("emby1:vod:" + ronin, 3000, 6000, kEmbyLastPlayedMs + 50'000);
        // Two episodes of one series: the newer one.
        const QString seriesKey = "emby1:series:" + northernId;
        f.storePosition("emby1:episode:" + northern[2], 600, 3000, kEmbyLastPlayedMs + 10'000, seriesKey);
        // Stored without a duration. The progress of 0.2 below comes from 600 s over the 3000 s
        // the server gives for the episode.
        f.storePosition("emby1:episode:" + northern[3], 600, 0, kEmbyLastPlayedMs + 20'000, seriesKey);
        f.start({f.embySource(), f.plexSource()});

        auto rows = f.value(continueWatchingProvider);
        QVERIFY(rows.ok());
        QCOMPARE(rowLines(rows.value()),
                 (QStringList{"Northern Line | S1:E4 \u2014 Part 4", "Ronin | 1998", "Pilot | S1:E1 \u2014 Pilot",
                              "Winter Signal | 2023", "Harbor Street | S2:E5 \u2014 Tides"}));
        const ContinueItem &local = rows.value()[0];
        // An episode's row is keyed by its series and not by the episode, which is what lets one
        // hidden key cover the whole series.
        QCOMPARE(local.key(), "emby1:episode:" + northernId);
        QCOMPARE(local.durationMs, std::optional<qint64>(3000 * 1000));  // the episode's own
        QCOMPARE(local.progress, 0.2);
        const ContinueItem &server = rows.value()[1];
        QCOMPARE(server.positionMs, std::optional<qint64>(1'200'000));
        QCOMPARE(server.lastPlayedMs, kEmbyLastPlayedMs);
        QCOMPARE(rows.value()[3].lastPlayedMs, qint64(1'767'000'000'000));
        const ContinueItem &plexEpisode = rows.value()[4];
        // A time that is not a number becomes 0 and does not drop the row; it merely sorts last.
        QCOMPARE(plexEpisode.lastPlayedMs, qint64(0));
        QCOMPARE(plexEpisode.key(), "plex1:episode:" + show);
        QCOMPARE(plexEpisode.series->id, "plex1:series:" + show);
        // The image has to be a full address on the server, since a bare path could not be loaded
        // outside it.
        QVERIFY(plexEpisode.image->startsWith(f.plex.url()));
        QCOMPARE(plexEpisode.progress, 100.0 / 2600);
    }

    // Twelve series with one begun episode each, played at 1000 to 12000 ms. The row stops at ten,
    // so series 12 down to 03 remain and the two oldest fall out.
    void tenNewestSeries()
    {
        LibraryFixture f;
        for (int i = 1; i <= 12; ++i) {
            QString series;
            // Pads the number to two digits, giving "Series 03" and not "Series 3".
            const QStringList episodes = embySeries(f.emby, QStringLiteral("Series %1").arg(i, 2, 10, QChar(u'0')), 1, &series);
            f.storePosition("emby1:episode:" + episodes[0], 120, 3000, 1000 * i, "emby1:series:" + series);
        }
        f.start({f.embySource()});
        auto rows = f.value(continueWatchingProvider);
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().size(), qsizetype(10));
        QCOMPARE(rows.value().first().title, QStringLiteral("Series 12"));
        QCOMPARE(rows.value().last().title, QStringLiteral("Series 03"));
    }

    void hidingAnEpisodeHidesItsSeries()
    {
        LibraryFixture f;
        QString series;
        const QStringList episodes = embySeries(f.emby, "Northern Line", 4, &series);
        const QString heat = f.emby.addMovie("Heat", 1995, 6000);
        // Played later than the film (100 against 50), so the episode is the first row and the one
        // whose key is hidden below.
        f.storePosition("emby1:episode:" + episodes[2], 600, 3000, 100, "emby1:series:" + series);
        f.storePosition("emby1:vod:" + heat, 600, 6000, 50);
        f.start({f.embySource()});
        auto rows = f.value(continueWatchingProvider);
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().size(), qsizetype(2));
        QVERIFY(runTask(f.container->notifier(hiddenContinueProvider)->hide(rows.value().first().key())).ok());
        // The row recomputes by itself; a later episode of the series stays hidden after a restart.
        QCOMPARE(f.value(continueWatchingProvider).value().size(), qsizetype(1));
        // A newer position in another episode of the same series. Had the hidden key named episode
        // 3, this one would bring the series back.
        f.storePosition("emby1:episode:" + episodes[3], 600, 3000, 200, "emby1:series:" + series);
        f.restart();
        QCOMPARE(rowLines(f.value(continueWatchingProvider).value()), QStringList{"Heat | 1995"});
        QCOMPARE(f.prefs->getString(kHiddenKey).value_or(QString()), "[\"emby1:episode:" + series + "\"]");
    }

    // Text that is not a list of strings counts as no hidden keys at all, and the next hide()
    // replaces it with a proper list. Good lists keep their order, a new key goes to the end, and
    // a key already present is not added twice.
    void hiddenEntry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("afterHide");
        QTest::addRow("absent") << QString() << QStringList() << "[\"s:movie:1\"]";
        QTest::addRow("empty") << "" << QStringList() << "[\"s:movie:1\"]";
        QTest::addRow("an object") << "{\"a\":1}" << QStringList() << "[\"s:movie:1\"]";
        QTest::addRow("a number in the list") << "[1]" << QStringList() << "[\"s:movie:1\"]";
        QTest::addRow("not JSON") << "[\"a\"" << QStringList() << "[\"s:movie:1\"]";
        QTest::addRow("keys in their order") << "[\"b\",\"a\"]" << QStringList{"b", "a"} << "[\"b\",\"a\",\"s:movie:1\"]";
        QTest::addRow("already hidden") << "[\"s:movie:1\"]" << QStringList{"s:movie:1"} << "[\"s:movie:1\"]";
    }
    void hiddenEntry()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        QFETCH(QString, afterHide);
        LibraryFixture f;
        // A null string marks the row in which the entry does not exist; the "empty" row stores an
        // entry without text. Both must read as an empty list.
        if (!stored.isNull())
            f.prefs->setString(kHiddenKey, stored);
        f.restart();
        QCOMPARE(f.value(hiddenContinueProvider).value(), keys);
        QVERIFY(runTask(f.container->notifier(hiddenContinueProvider)->hide("s:movie:1")).ok());
        // Checks the stored text, and the next line the state in memory: after hide() the two must
        // agree, or the row would change at the next start.
        QCOMPARE(f.prefs->getString(kHiddenKey).value_or(QString()), afterHide);
        QVERIFY(f.container->read(hiddenContinueProvider).valueOrNull()->contains("s:movie:1"));
    }

    // The profile id is the last part of the preference key. Switching the profile must make the
    // provider read that profile's entry, without a restart and without keys carried over from the
    // first.
    void hiddenKeysPerProfile()
    {
        LibraryFixture f;
        f.prefs->setString(kHiddenKey, "[\"a\"]");
        f.prefs->setString("continue_watching_hidden.p_2", "[\"b\"]");
        f.restart();
        QCOMPARE(f.value(hiddenContinueProvider).value(), QStringList{"a"});
        QVERIFY(runTask(f.container->notifier(currentProfileIdProvider)->set("p_2")).ok());
        QCOMPARE(f.value(hiddenContinueProvider).value(), QStringList{"b"});
    }

    // hide() has to report a failed write instead of swallowing it. The state must stay empty too,
    // or a title would vanish now and return at the next start.
    void failedWriteReachesTheCaller()
    {
        auto prefs = std::make_shared<FailingHiddenWrites>();
        prefs->setString("unrelated", "x");
        ContainerBuilder setup;
        // Built without the fixture, because the store itself has to be replaced. The override
        // takes a pointer to PrefStore, hence the cast.
        auto container = setup.build({sharedPrefsProvider.overrideWithValue(std::static_pointer_cast<PrefStore>(prefs))});
        QVERIFY(runTask(container->readAsync(hiddenContinueProvider)).ok());
        auto hidden = runTask(container->notifier(hiddenContinueProvider)->hide("s:movie:1"));
        QVERIFY(hidden.failed());
        QVERIFY(hidden.message().contains("Disk full"));
        QVERIFY(container->read(hiddenContinueProvider).valueOrNull()->isEmpty());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestContinueWatching)
#include "tst_continue_watching.moc"
