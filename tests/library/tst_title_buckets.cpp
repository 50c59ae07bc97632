// Which titles a bucket or a person page lists, and in which order.

#include "test_main.h"
#include "data/library/title_buckets.h"

#include <QTest>

using namespace velmora;

namespace {

// Leaves genres, studios and cast empty; a test adds what its bucket needs. The year is text, as a
// range such as "1995-2001" must fit in it.
VodItem bucketFilm(const QString &title, std::optional<QString> year = std::nullopt)
{
    VodItem item;
    item.id = QStringLiteral("emby:vod:") + title;
    item.title = title;
    item.year = std::move(year);
    return item;
}

SeriesItem bucketShow(const QString &title, std::optional<QString> year = std::nullopt)
{
    SeriesItem item;
    item.id = QStringLiteral("emby:series:") + title;
    item.title = title;
    item.year = std::move(year);
    return item;
}

// One template serves films and series, as both entry types are LibraryEntry with a different
// item. It keeps the order of the list, which the sorting test relies on.
template <typename Item>
QStringList bucketTitleList(const QList<LibraryEntry<Item>> &entries)
{
    QStringList out;
    for (const LibraryEntry<Item> &entry : entries)
        out << entry.item.title;
    return out;
}

}  // namespace

class TestTitleBuckets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one year text to a film and to a series, and the two expected results may
    // differ.
    void decades_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("film");
        QTest::addColumn<bool>("series");
        QTest::addRow("last year of the decade") << "1990s" << "1999" << true << true;
        QTest::addRow("first year of the next") << "1990s" << "2000" << false << false;
        // A series is placed by the first four digits, here 1995, while a film with the same text
        // belongs to no decade.
        QTest::addRow("a range") << "1990s" << "1995-2001" << false << true;
        // The label must carry the full year: "90s" does not stand for "1990s".
        QTest::addRow("a short label") << "90s" << "1995" << false << false;
        // The year reaches the item as an empty text, not as std::nullopt, and must match no
        // decade either.
        QTest::addRow("no year") << "1990s" << "" << false << false;
    }
    void decades()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, year);
        QFETCH(bool, film);
        QFETCH(bool, series);
        const BucketKey key{BucketKind::decade, bucket};
        QCOMPARE(matchMovie(bucketFilm(QStringLiteral("F"), year), key), film);
        QCOMPARE(matchSeries(bucketShow(QStringLiteral("S"), year), key), series);
    }

    void genresAndStudiosMatchExactly()
    {
        VodItem item = bucketFilm(QStringLiteral("F"));
        item.genres = {QStringLiteral("Sci-Fi")};
        item.studios = {QStringLiteral("Blue Kite")};
        QVERIFY(matchMovie(item, BucketKey{BucketKind::genre, QStringLiteral("Sci-Fi")}));
        QVERIFY(!matchMovie(item, BucketKey{BucketKind::genre, QStringLiteral("sci-fi")}));
        QVERIFY(matchMovie(item, BucketKey{BucketKind::studio, QStringLiteral("Blue Kite")}));
        // The name exists on the film, but as a studio. The kind of the key decides which list is
        // searched.
        QVERIFY(!matchMovie(item, BucketKey{BucketKind::genre, QStringLiteral("Blue Kite")}));
    }

    // Capital letters come before small ones in a case-sensitive comparison, so "Zorro" precedes
    // "alpha". The shelf starts in another order, so the result cannot be mere insertion order.
    void aBucketSortsByCaseSensitiveTitle()
    {
        QList<MovieEntry> shelf;
        for (const char *title : {"alpha", "Zorro", "Beta"}) {
            VodItem item = bucketFilm(QLatin1String(title));
            item.genres = {QStringLiteral("Drama")};
            shelf.append(MovieEntry{item, {}});
        }
        QCOMPARE(bucketTitleList(bucketTitles(shelf, BucketKey{BucketKind::genre, QStringLiteral("Drama")})),
                 (QStringList{"Beta", "Zorro", "alpha"}));
    }

    // Only the identical name counts: another letter case or a trailing space makes a different
    // person. Each title contains the cast name, so the result shows which spelling was found.
    void aPersonIsFoundByTheExactName()
    {
        QList<SeriesEntry> shelf;
        for (const char *name : {"Ada Lane", "ada lane", "", "Ada Lane "}) {
            SeriesItem item = bucketShow(QStringLiteral("With ") + QLatin1String(name));
            item.cast = {CastMember{QLatin1String(name), {}, {}}};
            shelf.append(SeriesEntry{item, {}});
        }
        QCOMPARE(bucketTitleList(personTitles(shelf, QStringLiteral("Ada Lane"))), QStringList{"With Ada Lane"});
        // The shelf does hold a cast member with an empty name, yet asking for an empty name lists
        // nothing.
        QVERIFY(personTitles(shelf, QString()).isEmpty());
    }
};

VELMORA_TEST_MAIN(TestTitleBuckets)
#include "tst_title_buckets.moc"
