// The library engine over series: the year options and filter by the first four digits, the unwatched
// filter, the decades by the year text's start, and the year order by the whole year text.

#include "test_main.h"
#include "data/library/library_engine.h"

#include <QTest>

using namespace velmora;

namespace {

// Builds an entry with only the fields the engine tests look at. An unplayed count of std::nullopt
// means the server gave no count, which differs from a count of 0.
SeriesEntry engineSeries(const QString &title, std::optional<QString> year, std::optional<qint64> unplayed = std::nullopt)
{
    // The lambda runs once, on the first call, so all entries of this file share one source
    // object.
    static const IptvProviderPtr source = [] {
        auto made = std::make_shared<IptvProvider>();
        made->id = QStringLiteral("jf");
        made->kind = ProviderKind::jellyfin;
        return made;
    }();
    SeriesItem item;
    item.id = QStringLiteral("jf:series:") + title;
    item.providerId = source->id;
    item.title = title;
    item.year = std::move(year);
    item.unplayedCount = unplayed;
    return SeriesEntry{item, source};
}

QStringList seriesTitles(const SeriesEntries &entries)
{
    QStringList out;
    for (const SeriesEntry &entry : entries)
        out << entry.item.title;
    return out;
}

}  // namespace

class TestSeriesEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unwatchedKeepsSeriesWithAnUnplayedEpisode_data()
    {
        QTest::addColumn<std::optional<qint64>>("unplayed");
        QTest::addColumn<bool>("kept");
        QTest::addRow("none unplayed") << std::optional<qint64>(0) << false;
        // A series without a count is left out just like one with 0: the filter needs a known
        // count above zero.
        QTest::addRow("no count") << std::optional<qint64>() << false;
        QTest::addRow("one unplayed") << std::optional<qint64>(1) << true;
    }
    void unwatchedKeepsSeriesWithAnUnplayedEpisode()
    {
        QFETCH(std::optional<qint64>, unplayed);
        QFETCH(bool, kept);
        const SeriesEntries shelf{engineSeries("Show", "2001", unplayed)};
        QCOMPARE(filterAndSort(shelf, LibraryFilter{.unwatchedOnly = true}, {}).size(), kept ? 1 : 0);
        // The same shelf without the filter keeps its entry, so an empty result above comes from
        // unwatchedOnly alone.
        QCOMPARE(filterAndSort(shelf, LibraryFilter{}, {}).size(), 1);
    }

    // Filter and decade read the leading digits, so "2010-2015" counts as 2010. The sort reads the
    // whole text, which is no number here.
    void aRangeCountsByItsFirstYearButSortsAsNone()
    {
        const SeriesEntries shelf{engineSeries("Range", "2010-2015"), engineSeries("Plain", "2012"), engineSeries("Old", "1990"),
                                  engineSeries("Short", "201")};
        // The options run from the newest year down, and "201" is missing because it has only
        // three digits.
        QCOMPARE(yearOptions(shelf), (QStringList{"2012", "2010", "1990"}));
        QCOMPARE(seriesTitles(filterAndSort(shelf, LibraryFilter{.year = QStringLiteral("2010")}, {})), QStringList{"Range"});
        QCOMPARE(seriesTitles(inDecade(shelf, QStringLiteral("2010s"))), (QStringList{"Range", "Plain"}));
        QVERIFY(!topDecades(shelf).contains(QStringLiteral("200s")));
        QCOMPARE(topDecades(shelf).size(), 2);  // 2010s and 1990s; "201" gives none
        // The order is 2012, 1990, 201, and then Range, whose text gives no year and so goes last.
        QCOMPARE(seriesTitles(filterAndSort(shelf, LibraryFilter{.sort = LibrarySort::year}, {})),
                 (QStringList{"Plain", "Old", "Short", "Range"}));  // "201" reads as 201
    }

    void aYearThatDoesNotStartWithFourDigitsIsNoOption()
    {
        // "c. 1999" does hold four digits, but not at its start, so it counts as little as a
        // missing year.
        const SeriesEntries shelf{engineSeries("Letters", "c. 1999"), engineSeries("Blank", std::nullopt)};
        QVERIFY(yearOptions(shelf).isEmpty());
        QVERIFY(topDecades(shelf).isEmpty());
    }

    void theBucketRailsFollowTheFilter()
    {
        SeriesEntries shelf;
        // All three titles share genre, decade and studio, so each rail holds the whole shelf.
        for (const char *title : {"A", "B", "C"}) {
            SeriesEntry entry = engineSeries(QLatin1String(title), "1995");
            entry.item.genres = {QStringLiteral("Drama")};
            entry.item.studios = {QStringLiteral("North")};
            shelf.append(entry);
        }
        QCOMPARE(bucketRails(shelf, LibraryFilter{}).size(), 3);  // Drama, 1990s, North
        // With a genre and a year picked, the genre and decade rails fall away and only the studio
        // rail is left. Its three entries show that the filter itself removed no title.
        const auto picked = bucketRails(shelf, LibraryFilter{.genre = QStringLiteral("Drama"), .year = QStringLiteral("1995")});
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().kind, BucketKind::studio);
        QCOMPARE(picked.first().entries.size(), 3);
    }
};

VELMORA_TEST_MAIN(TestSeriesEngine)
#include "tst_series_engine.moc"
