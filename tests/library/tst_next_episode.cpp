// The episode after the playing one, through the series library, on a fake Emby and a fake Plex server.

#include "test_main.h"
#include "data/catalogue/catalogue_urls.h"
#include "data/library/next_episode.h"
#include "library_fixture.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// "Show" with seasons reported 2, 0, 1; episodes named "<season>.<number>".
struct ShowFixture : LibraryFixture
{
    QString seriesId;
    QHash<QString, QString> episodeIds;  // "<season>.<number>" -> id

    ShowFixture()
    {
        seriesId = emby.addSeries(QStringLiteral("Show"), 2020);
        for (const auto &[season, count] : {std::pair{2, 3}, std::pair{0, 2}, std::pair{1, 2}}) {
            const QString seasonId = emby.addSeason(seriesId, season);
            for (int e = 1; e <= count; ++e) {
                const QString label = QStringLiteral("%1.%2").arg(season).arg(e);
                episodeIds.insert(label, emby.addEpisode(seasonId, e, label, 1200));
            }
        }
        start({embySource()});
    }
    [[nodiscard]] QString seriesKey() const { return QStringLiteral("emby1:series:") + seriesId; }
    // How often the episode list was read from its start (each reading asks for pages until an empty one).
    [[nodiscard]] qsizetype episodeRequests() const
    {
        return std::count_if(http.requests().cbegin(), http.requests().cend(), [](const CapturedRequest &r) {
            return r.path.endsWith(QLatin1String("/Episodes")) && r.queryValue(QStringLiteral("StartIndex")) == QLatin1String("0");
        });
    }
};

}  // namespace

class TestNextEpisode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextInPlayOrder_data()
    {
        QTest::addColumn<QString>("playing");  // an episode label, or an id of its own
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withSeriesKey");
        QTest::addColumn<QString>("next");  // empty: nothing
        QTest::addRow("within a season") << "2.1" << "" << true << "2.2";
        QTest::addRow("the last episode") << "2.3" << "" << true << "";
        QTest::addRow("season 1 to 2, listed 2 first") << "1.2" << "" << true << "2.1";
        QTest::addRow("the last special to season 1") << "0.2" << "" << true << "1.1";
        QTest::addRow("by name, lower case and zeros") << "emby1:episode:renumbered" << "Show \u00b7 s02e01 \u00b7 X" << true
                                                        << "2.2";
        QTest::addRow("by name, no such episode") << "emby1:episode:renumbered" << "Show \u00b7 S02E09 \u00b7 X" << true
                                                   << "";
        QTest::addRow("by name, no pattern") << "emby1:episode:renumbered" << "Show" << true << "";
        QTest::addRow("no series key") << "2.1" << "" << false << "";
        QTest::addRow("a film") << "emby1:vod:1" << "" << true << "";
    }
    void nextInPlayOrder()
    {
        QFETCH(QString, playing);
        QFETCH(QString, title);
        QFETCH(bool, withSeriesKey);
        QFETCH(QString, next);
        ShowFixture f;
        const QString currentId = f.episodeIds.contains(playing) ? "emby1:episode:" + f.episodeIds[playing] : playing;
        const NextEpisodeRequest request{currentId, withSeriesKey ? std::optional(f.seriesKey()) : std::nullopt, title};
        auto answer = f.value(nextEpisodeProvider(request));
        QVERIFY(answer.ok());
        QCOMPARE(answer.value() ? answer.value()->episode.title : QString(), next);
        if (!answer.value())
            return;
        const Channel &channel = answer.value()->channel;
        QCOMPARE(channel.id, "emby1:episode:" + f.episodeIds[next]);
        QCOMPARE(channel.name, "Show \u00b7 S" + next.section('.', 0, 0) + 'E' + next.section('.', 1, 1) + " \u00b7 " + next);
        QCOMPARE(channel.seriesKey, std::optional(f.seriesKey()));
        QVERIFY(channel.url.contains(f.episodeIds[next]));
    }

    void oneAnswerPerPlayingItem()
    {
        ShowFixture f;
        const QString currentId = "emby1:episode:" + f.episodeIds["1.1"];
        auto first = f.value(nextEpisodeProvider({currentId, f.seriesKey(), "Show \u00b7 S1E1 \u00b7 1.1"}));
        auto second = f.value(nextEpisodeProvider({currentId, f.seriesKey(), "another title"}));
        QVERIFY(first.ok() && second.ok() && first.value());
        QCOMPARE(second.value()->episode, first.value()->episode);
        QCOMPARE(f.episodeRequests(), qsizetype(1));

        // The player's step asks the same look-up, and can chain it.
        auto seam = f.container->read(nextEpisodesProvider);
        auto channel = runTask(seam->next({currentId, f.seriesKey(), {}}));
        QVERIFY(channel.ok() && channel.value());
        QCOMPARE(channel.value()->id, first.value()->channel.id);
        auto after = runTask(seam->next({channel.value()->id, channel.value()->seriesKey, channel.value()->name}));
        QVERIFY(after.ok() && after.value());
        QCOMPARE(after.value()->id, "emby1:episode:" + f.episodeIds["2.1"]);
        QCOMPARE(f.episodeRequests(), qsizetype(1));
    }

    void tooLargeANumberNamesNoEpisode()
    {
        ShowFixture f;
        auto answer = runTask(f.container->readAsync(nextEpisodeProvider({"emby1:episode:renumbered", f.seriesKey(), "S99999999999E1"})));
        QVERIFY(answer.ok());
        QVERIFY(!answer.value());
    }

    void plexSeasonsInPlayOrder()
    {
        LibraryFixture f;
        const QString show = f.plex.addShow(f.plexShows, "Harbor Street", 2020);
        const QString second = f.plex.addSeason(show, 2);
        const QString opening = f.plex.addEpisode(second, 1, "Tides", 2600);
        const QString first = f.plex.addSeason(show, 1);
        f.plex.addEpisode(first, 1, "Arrival", 2600);
        const QString last = f.plex.addEpisode(first, 2, "Departure", 2600);
        f.start({f.plexSource()});
        auto answer = f.value(nextEpisodeProvider({"plex1:episode:" + last, "plex1:series:" + show, {}}));
        QVERIFY(answer.ok() && answer.value());
        const Channel &channel = answer.value()->channel;
        QCOMPARE(channel.id, "plex1:episode:" + opening);
        QCOMPARE(channel.name, QStringLiteral("Harbor Street \u00b7 S2E1 \u00b7 Tides"));
        QVERIFY(channel.logo && channel.logo->startsWith(f.plex.url()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestNextEpisode)
#include "tst_next_episode.moc"
