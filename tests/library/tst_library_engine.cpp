// The library pages' filter and sort engine: which films pass, in which order, and the rails' buckets.

#include "test_main.h"
#include "data/library/library_engine.h"

#include <QTest>

using namespace velmora;

namespace {

struct Film
{
    QString title;
    std::optional<QString> year = {};
    std::optional<QString> rating = {};
    QStringList genres = {};
    QStringList studios = {};
    std::optional<qint64> addedAtMs = {};
    bool favourite = false;
    QString source = QStringLiteral("emby");
};

MovieEntries entriesOf(const QList<Film> &films)
{
    QHash<QString, IptvProviderPtr> sources;
    MovieEntries entries;
    for (const Film &film : films) {
        IptvProviderPtr &source = sources[film.source];
        if (!source) {
            auto made = std::make_shared<IptvProvider>();
            made->id = film.source;
            made->name = film.source;
            made->kind = ProviderKind::emby;
            source = made;
        }
        VodItem item;
        item.id = film.source + QStringLiteral(":vod:") + film.title;
        item.providerId = film.source;
        item.title = film.title;
        item.year = film.year;
        item.rating = film.rating;
        item.genres = film.genres;
        item.studios = film.studios;
        item.addedAtMs = film.addedAtMs;
        item.isFavorite = film.favourite;
        entries.append(MovieEntry{item, source});
    }
    return entries;
}

QStringList titles(const MovieEntries &entries)
{
    QStringList out;
    for (const MovieEntry &entry : entries)
        out << entry.item.title;
    return out;
}

const QList<Film> kShelf{
    {.title = "Cedar", .year = "1999", .rating = "8.1", .genres = {"Drama"}, .addedAtMs = 30},
    {.title = "apple", .year = "2000", .rating = "7.9", .genres = {"Comedy", "Drama"}, .addedAtMs = 10},
    {.title = "Birch", .year = "n/a", .rating = "n/a", .genres = {"Drama"}, .favourite = true},
    {.title = "Dune Sea", .rating = "9", .genres = {"Sci-Fi"}, .addedAtMs = 20},
    {.title = "Elm", .year = "1990", .genres = {"comedy"}, .source = "plex"},
};

}  // namespace

Q_DECLARE_METATYPE(velmora::LibraryFilter)

class TestLibraryEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterAndSort_data()
    {
        QTest::addColumn<LibraryFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("name, case-insensitive") << LibraryFilter{} << QStringList{"apple", "Birch", "Cedar", "Dune Sea", "Elm"};
        QTest::addRow("only spaces filter nothing") << LibraryFilter{.search = "   "}
                                                    << QStringList{"apple", "Birch", "Cedar", "Dune Sea", "Elm"};
        QTest::addRow("upper case finds lower case") << LibraryFilter{.search = " APP "} << QStringList{"apple"};
        QTest::addRow("inner text") << LibraryFilter{.search = "e s"} << QStringList{"Dune Sea"};
        QTest::addRow("year newest, no year last by title")
            << LibraryFilter{.sort = LibrarySort::year} << QStringList{"apple", "Cedar", "Elm", "Birch", "Dune Sea"};
        QTest::addRow("rating highest, n/a as 0")
            << LibraryFilter{.sort = LibrarySort::rating} << QStringList{"Dune Sea", "Cedar", "apple", "Birch", "Elm"};
        QTest::addRow("date added, none last")
            << LibraryFilter{.sort = LibrarySort::dateAdded} << QStringList{"Cedar", "Dune Sea", "apple", "Birch", "Elm"};
        QTest::addRow("genre exactly") << LibraryFilter{.genre = "Comedy"} << QStringList{"apple"};
        QTest::addRow("year exactly") << LibraryFilter{.year = "n/a"} << QStringList{"Birch"};
        QTest::addRow("favourites, the override first")
            << LibraryFilter{.favoritesOnly = true} << QStringList{"Cedar"};
        QTest::addRow("nothing passes") << LibraryFilter{.search = "zzz"} << QStringList{};
    }
    void filterAndSort()
    {
        QFETCH(LibraryFilter, filter);
        QFETCH(QStringList, expected);
        // Birch's own flag is overridden off, Cedar's on.
        const catalogue::FavoriteOverrides overrides{{"emby:vod:Birch", false}, {"emby:vod:Cedar", true}};
        QCOMPARE(titles(velmora::filterAndSort(entriesOf(kShelf), filter, overrides)), expected);
    }

    void optionsAndSources()
    {
        const MovieEntries entries = entriesOf(kShelf);
        QCOMPARE(genreOptions(entries), (QStringList{"Comedy", "Drama", "Sci-Fi", "comedy"}));
        QCOMPARE(yearOptions(entries), (QStringList{"n/a", "2000", "1999", "1990"}));
        const QList<IptvProviderPtr> sources = sourcesOf(entries);
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources[1]->id, QStringLiteral("plex"));
        QCOMPARE(titles(ofSource(entries, QStringLiteral("plex"))), QStringList{"Elm"});
        QCOMPARE(ofSource(entries, std::nullopt).size(), entries.size());
    }

    void decades_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("inside");
        QTest::addRow("1990") << "1990" << "1990s" << true;
        QTest::addRow("1999") << "1999" << "1990s" << true;
        QTest::addRow("2000 is the next") << "2000" << "1990s" << false;
        QTest::addRow("2000") << "2000" << "2000s" << true;
        QTest::addRow("short label") << "1990" << "90s" << false;
        QTest::addRow("not a year") << "n/a" << "1990s" << false;
    }
    void decades()
    {
        QFETCH(QString, year);
        QFETCH(QString, label);
        QFETCH(bool, inside);
        QCOMPARE(yearInDecade(year, label), inside);
        QCOMPARE(decadeLabel(1994), QStringLiteral("1990s"));
    }

    void topBuckets()
    {
        QList<Film> films{
            {.title = "a", .year = "1994", .genres = {"Drama", "Drama"}, .studios = {"North", "South"}},
            {.title = "b", .year = "1999", .genres = {"Drama"}, .studios = {"North", "South"}},
            {.title = "c", .year = "2001", .genres = {"War"}, .studios = {"North", ""}},
            {.title = "d", .year = "n/a", .genres = {"Crime", "Noir", "Heist"}},
        };
        const MovieEntries entries = entriesOf(films);
        const QStringList genres = topGenres(entries);
        QCOMPARE(genres.size(), 4);
        QCOMPARE(genres.first(), QStringLiteral("Drama"));  // repeats within a film count again
        QCOMPARE(topDecades(entries), (QStringList{"1990s", "2000s"}));
        QCOMPARE(topStudios(entries), QStringList{"North"});  // 3 films qualify, 2 do not
        QCOMPARE(titles(inDecade(entries, QStringLiteral("1990s"))), (QStringList{"a", "b"}));
        QCOMPARE(titles(inStudio(entries, QStringLiteral("North"))), (QStringList{"a", "b", "c"}));
        QCOMPARE(titles(inGenre(entries, QStringLiteral("War"))), QStringList{"c"});
    }

    void seriesDecadesReadTheFirstFourCharacters()
    {
        SeriesItem series;
        series.year = QStringLiteral("2019–2021");
        QCOMPARE(LibraryItemTraits<SeriesItem>::decadeYear(series), std::optional<int>(2019));
        VodItem film;
        film.year = QStringLiteral("2019–2021");
        QCOMPARE(LibraryItemTraits<VodItem>::decadeYear(film), std::nullopt);
    }

    void fractionsAndColumns()
    {
        QCOMPARE(frac(std::nullopt, 100), 0.0);
        QCOMPARE(frac(50, 0), 0.0);
        QCOMPARE(frac(50, 100), 0.5);
        QCOMPARE(frac(150, 100), 1.0);
        QCOMPARE(libraryGridColumns(1300), 8);
        QCOMPARE(libraryGridColumns(400), 2);
        QCOMPARE(libraryGridColumns(200), 2);
        QCOMPARE(libraryGridColumns(960), 6);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryEngine)
#include "tst_library_engine.moc"
