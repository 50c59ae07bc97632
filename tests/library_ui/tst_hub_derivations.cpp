// The hub's derivations as plain functions: the hero's slides, recent channels, one episode per series, the
// daily picks, the genre rails and the AI inputs, each under the profile's rating cap.

#include "test_main.h"
#include "ui/screens/home/hub_derivations.h"

#include <QTest>

using namespace velmora;

namespace hub_derivations_test {

IptvProviderPtr source(const QString &id = QStringLiteral("emby-1"))
{
    auto provider = std::make_shared<IptvProvider>();
    provider->id = id;
    provider->kind = ProviderKind::emby;
    return provider;
}

MovieEntry film(const QString &title, std::optional<QString> age = std::nullopt, QStringList genres = {})
{
    VodItem item;
    item.providerId = QStringLiteral("emby-1");
    item.nativeId = title;
    item.id = QStringLiteral("emby-1:vod:") + title;
    item.title = title;
    item.year = QStringLiteral("2001");
    item.ageRating = std::move(age);
    item.genres = std::move(genres);
    item.poster = QStringLiteral("http://127.0.0.1:9/") + title + QStringLiteral(".jpg");
    return {item, source()};
}

SeriesEntry show(const QString &title, std::optional<QString> age = std::nullopt, QStringList genres = {})
{
    SeriesItem item;
    item.providerId = QStringLiteral("emby-1");
    item.nativeId = title;
    item.id = QStringLiteral("emby-1:series:") + title;
    item.title = title;
    item.year = QStringLiteral("2015-2019");
    item.ageRating = std::move(age);
    item.genres = std::move(genres);
    return {item, source()};
}

ContinueItem watchingFilm(const QString &title, std::optional<QString> age = std::nullopt)
{
    ContinueItem item;
    item.provider = source();
    item.kind = ContinueKind::movie;
    item.title = title;
    item.movie = film(title, std::move(age)).item;
    return item;
}

ContinueItem watchingEpisode(const QString &series, const QString &episode, int number)
{
    ContinueItem item;
    item.provider = source();
    item.kind = ContinueKind::episode;
    item.title = episode;
    item.series = show(series).item;
    Episode ep;
    ep.nativeId = series + QString::number(number);
    ep.season = 1;
    ep.number = number;
    ep.title = episode;
    item.episode = ep;
    return item;
}

MovieEntries films(int n, const QString &prefix = QStringLiteral("Film "))
{
    MovieEntries list;
    for (int i = 1; i <= n; ++i)
        list << film(prefix + QString::number(i));
    return list;
}

SeriesEntries shows(int n)
{
    SeriesEntries list;
    for (int i = 1; i <= n; ++i)
        list << show(QStringLiteral("Show ") + QString::number(i));
    return list;
}

QStringList titlesOf(const QList<HeroEntry> &slides)
{
    QStringList titles;
    for (const HeroEntry &slide : slides)
        titles << slide.badge.left(1) + u':' + slide.title;
    return titles;
}

Channel channel(const QString &id, const QString &name)
{
    Channel c;
    c.id = id;
    c.name = name;
    return c;
}

class TestHubDerivations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heroSlides_data()
    {
        QTest::addColumn<ContinueItems>("watching");
        QTest::addColumn<MovieEntries>("films");
        QTest::addColumn<SeriesEntries>("series");
        QTest::addColumn<std::optional<QString>>("cap");
        QTest::addColumn<QStringList>("slides");
        const ContinueItems three{watchingFilm("A"), watchingFilm("B"), watchingFilm("Film 2")};
        QTest::addRow("3 + 10 + 10: two continue slides and three films")
            << three << films(10) << shows(10) << std::optional<QString>()
            << QStringList{"C:A", "C:B", "F:Film 1", "F:Film 3", "F:Film 4"};
        QTest::addRow("a film titled like the third continue item, in another case, is skipped")
            << ContinueItems{watchingFilm("A"), watchingFilm("B"), watchingFilm("FILM 1")} << films(3) << SeriesEntries()
            << std::optional<QString>() << QStringList{"C:A", "C:B", "F:Film 2", "F:Film 3"};
        QTest::addRow("series only: five of the first eight")
            << ContinueItems() << MovieEntries() << shows(10) << std::optional<QString>()
            << QStringList{"F:Show 1", "F:Show 2", "F:Show 3", "F:Show 4", "F:Show 5"};
        MovieEntries rated{film("Rated R", QStringLiteral("R")), film("Unrated")};
        rated += films(8);
        QTest::addRow("PG: an R film is neither a slide nor among the first eight")
            << ContinueItems() << rated << SeriesEntries() << std::optional<QString>("PG")
            << QStringList{"F:Unrated", "F:Film 1", "F:Film 2", "F:Film 3", "F:Film 4"};
        QTest::addRow("nothing at all") << ContinueItems() << MovieEntries() << SeriesEntries()
                                        << std::optional<QString>() << QStringList();
    }
    void heroSlides()
    {
        QFETCH(ContinueItems, watching);
        QFETCH(MovieEntries, films);
        QFETCH(SeriesEntries, series);
        QFETCH(std::optional<QString>, cap);
        QFETCH(QStringList, slides);
        QCOMPARE(titlesOf(velmora::hubHeroSlides(watching, films, series, RatingCap(cap))), slides);
    }

    void featuredSeriesSlideOpensTheSeriesBothWays()
    {
        SeriesEntry darkWater = show("Dark Water", QStringLiteral("TV-14"), {"Drama", "Crime"});
        darkWater.item.rating = QStringLiteral("8.1");
        const HeroEntry entry = seriesEntry(darkWater);
        // The meta line ends with the score, as the detail page shows it; the age rating is not in it.
        QCOMPARE(entry.meta, QStringLiteral("2015 · Drama · 8.1"));
        QCOMPARE(entry.badge, QStringLiteral("FEATURED SERIES"));
        QVERIFY(std::holds_alternative<SeriesDetailKey>(entry.play));
        QVERIFY(std::holds_alternative<SeriesDetailKey>(entry.details));
        QCOMPARE(movieEntry(film("Salt", QStringLiteral("PG-13"), {"Thriller"})).meta, QStringLiteral("2001 · Thriller"));
        MovieEntry salt = film("Salt", std::nullopt, {"Thriller"});
        salt.item.rating = QStringLiteral("6.4");
        const HeroEntry movie = movieEntry(salt);
        QCOMPARE(movie.meta, QStringLiteral("2001 · Thriller · 6.4"));
        QVERIFY(std::holds_alternative<Channel>(movie.play));
        QCOMPARE(std::get<Channel>(movie.play).id, QStringLiteral("emby-1:vod:Salt"));
    }

    void remainingLabel_data()
    {
        QTest::addColumn<std::optional<qint64>>("duration");
        QTest::addColumn<std::optional<qint64>>("position");
        QTest::addColumn<QString>("label");
        QTest::addRow("30 s left: no label") << std::optional<qint64>(5400000) << std::optional<qint64>(5370000) << "";
        QTest::addRow("an hour left") << std::optional<qint64>(5400000) << std::optional<qint64>(1800000) << "60 min left";
        QTest::addRow("no position counts as 0") << std::optional<qint64>(120000) << std::optional<qint64>() << "2 min left";
        QTest::addRow("no duration") << std::optional<qint64>() << std::optional<qint64>(1000) << "";
        QTest::addRow("a zero duration") << std::optional<qint64>(0) << std::optional<qint64>() << "";
    }
    void remainingLabel()
    {
        QFETCH(std::optional<qint64>, duration);
        QFETCH(std::optional<qint64>, position);
        QFETCH(QString, label);
        QCOMPARE(velmora::remainingLabel(duration, position).value_or(QString()), label);
    }

    void continueSlide()
    {
        ContinueItem item = watchingEpisode("Dark Water", "Pilot", 1);
        item.progress = 0.005;
        HeroEntry entry = continueEntry(item);
        QCOMPARE(entry.badge, QStringLiteral("CONTINUE WATCHING"));
        QVERIFY(!offersResume(entry.progress));  // "Play", with a bar
        QVERIFY(entry.progress > 0);
        // An episode with its series resumes as the episode channel keyed by its series.
        const Channel played = std::get<Channel>(entry.play);
        QCOMPARE(played.id, QStringLiteral("emby-1:episode:Dark Water1"));
        QCOMPARE(played.name, QStringLiteral("Dark Water · S1E1 · Pilot"));
        QCOMPARE(played.seriesKey, std::optional<QString>("emby-1:series:Dark Water"));
        item.progress = 1.7;
        QCOMPARE(continueEntry(item).progress, 1.0);
        // Without film, series or episode nothing happens.
        ContinueItem bare;
        bare.title = QStringLiteral("Lost");
        QVERIFY(std::holds_alternative<std::monostate>(continueEntry(bare).play));
        QVERIFY(std::holds_alternative<std::monostate>(continueEntry(bare).details));
        QCOMPARE(backdropTitle(QStringLiteral("Dark Water · S1E1 · Pilot")), QStringLiteral("Dark Water"));
    }

    void recentChannels()
    {
        // Twenty recents, three of a source that is gone; one id also in the second source.
        QList<Channel> first, second;
        QStringList recents;
        for (int i = 1; i <= 20; ++i) {
            const QString id = QStringLiteral("x:") + QString::number(i);
            recents << (i % 7 == 0 ? QStringLiteral("gone:") + QString::number(i) : id);
            if (i % 7 != 0)
                first << channel(id, QStringLiteral("First ") + QString::number(i));
        }
        second << channel(QStringLiteral("x:1"), QStringLiteral("Second 1")) << channel(QStringLiteral("m:1"), "M");
        recents.prepend(QStringLiteral("m:1"));
        const LineupIndex a = indexLineup(first);
        const LineupIndex b = indexLineup(second);
        const QList<Channel> kept = velmora::recentChannels(recents, {&a, &b});
        QCOMPARE(kept.size(), 16);
        QCOMPARE(kept[0].name, QStringLiteral("M"));
        QCOMPARE(kept[1].name, QStringLiteral("First 1"));  // the first source's channel wins
        QCOMPARE(kept[7].name, QStringLiteral("First 8"));  // 7 is of the removed source
        QCOMPARE(kept.last().name, QStringLiteral("First 17"));
        QVERIFY(velmora::recentChannels(recents, {}).isEmpty());
    }

    void onePerSeries()
    {
        const ContinueItems items{watchingEpisode("Dark Water", "Two", 2), watchingFilm("Dark Water"),
                                  watchingEpisode("Dark Water", "One", 1)};
        const ContinueItems kept = velmora::onePerSeries(items);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].title, QStringLiteral("Two"));
        QCOMPARE(kept[1].kind, ContinueKind::movie);
        // Without series data the title decides.
        ContinueItem loose = watchingEpisode("X", "Same", 1);
        loose.series.reset();
        QCOMPARE(velmora::onePerSeries({loose, loose}).size(), 1);
    }

    void picksOnlyForChildren_data()
    {
        QTest::addColumn<std::optional<QString>>("cap");
        QTest::addColumn<bool>("shown");
        QTest::addRow("tv-y7 in lower case") << std::optional<QString>("tv-y7") << true;
        QTest::addRow("G") << std::optional<QString>("G") << true;
        QTest::addRow("PG-13") << std::optional<QString>("PG-13") << false;
        QTest::addRow("no maximum") << std::optional<QString>() << false;
    }
    void picksOnlyForChildren()
    {
        QFETCH(std::optional<QString>, cap);
        QFETCH(bool, shown);
        QCOMPARE(!pickedForYou(films(3), shows(3), RatingCap(cap), QDate(2026, 12, 16)).isEmpty(), shown);
    }

    void picksAreTheSameAllDay()
    {
        MovieEntries library = films(20);
        library << film("Grown-up", QStringLiteral("R"));
        const RatingCap cap(QStringLiteral("PG"));
        const auto titles = [&](QDate day) {
            QStringList out;
            for (const ForYouPick &pick : pickedForYou(library, shows(5), cap, day))
                out << (pick.film ? pick.film->title : pick.series->title);
            return out;
        };
        const QStringList morning = titles(QDate(2026, 12, 16));
        QCOMPARE(morning.size(), 12);
        QCOMPARE(titles(QDate(2026, 12, 16)), morning);
        QVERIFY(!morning.contains(QStringLiteral("Grown-up")));
        QVERIFY(titles(QDate(2026, 12, 17)) != morning);
        QCOMPARE(daySeed(QDate(2026, 12, 16)), 20261216u);
        // The shuffle is ours, so an order is fixed for a seed on every standard library.
        QList<int> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        shuffleWithSeed(digits, 20261216u);
        QList<int> again{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        shuffleWithSeed(again, 20261216u);
        QCOMPARE(digits, again);
        QVERIFY(digits != (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }

    void genreCounts()
    {
        const MovieEntries library{film("A", std::nullopt, {"Drama", " Crime ", "Comedy"}),
                                   film("B", std::nullopt, {"drama", "Crime"}), film("C", std::nullopt, {"Crime", ""})};
        const auto counts = velmora::genreCounts(library, {show("S", std::nullopt, {"Drama"})});
        // The third genre of A is not counted; "Drama" and "drama" count apart.
        QCOMPARE(counts, (QList<std::pair<QString, int>>{{"Crime", 3}, {"Drama", 2}, {"drama", 1}}));
        const QList<GenreRailItems> rails = genreRails(library, {show("S", std::nullopt, {"Drama"})}, RatingCap());
        QCOMPARE(rails.size(), 3);
        // Either spelling's rail lists the titles of both.
        QCOMPARE(rails[1].films.size(), 2);
        QCOMPARE(rails[1].series.size(), 1);
        QCOMPARE(rails[2].films.size(), 2);
    }

    void aGenreOfCappedTitlesMakesNoRail()
    {
        const MovieEntries library{film("A", "R", {"Horror"}), film("B", "R", {"Horror"}), film("C", "G", {"Family"}),
                                   film("D", "G", {"Animation"})};
        const QList<GenreRailItems> rails = genreRails(library, {}, RatingCap(QStringLiteral("PG")));
        QCOMPARE(rails.size(), 2);
        QCOMPARE(rails[0].genre, QStringLiteral("Family"));
        QCOMPARE(rails[1].genre, QStringLiteral("Animation"));
    }

    void collagePostersAndAiInputsKeepTheCap()
    {
        const MovieEntries library{film("Adult", "R"), film("Kids", "G"), film("Unrated")};
        const RatingCap cap(QStringLiteral("PG"));
        QCOMPARE(posterUrls(library, cap).size(), 2);
        const auto tonight = tonightInputs({watchingFilm("Adult", "R"), watchingEpisode("Dark Water", "One", 1)},
                                           library, {show("Show")}, cap);
        QVERIFY(tonight);
        QCOMPARE(tonight->continueTitles, QStringList{"Dark Water"});
        QCOMPARE(tonight->libraryTitles, (QStringList{"Kids", "Unrated", "Show"}));
        QVERIFY(!tonightInputs({watchingFilm("Adult", "R")}, {film("Adult", "R")}, {}, cap));
        const auto blurb = latestMoviesBlurb({watchingFilm("Adult", "R"), watchingFilm("Kids", "G")}, library, cap);
        QCOMPARE(blurb, (std::optional<BlurbInputs>(BlurbInputs{"you watched Kids", "Kids"})));
        // An empty continue list gives no blurb.
        QVERIFY(!latestMoviesBlurb({}, library, RatingCap()));
    }
};

}  // namespace hub_derivations_test

VELMORA_TEST_GUILESS_MAIN(hub_derivations_test::TestHubDerivations)
#include "tst_hub_derivations.moc"
