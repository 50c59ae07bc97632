// A profile's rating cap over library titles: rated titles above it go, unrated ones stay.

#include "test_main.h"
#include "data/library/rating_cap.h"

#include <QTest>

using namespace velmora;

namespace {

// The id is built from the title, so films with different titles never share an id. Passing
// std::nullopt leaves the film unrated, which is not the same as an empty rating text.
VodItem ratedFilm(const QString &title, std::optional<QString> ageRating)
{
    VodItem item;
    item.id = QStringLiteral("p:vod:") + title;
    item.title = title;
    item.ageRating = std::move(ageRating);
    return item;
}

}  // namespace

class TestRatingCap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs filmsUnderACap once for each row added here. The four films are the same in
    // each row, so only the cap decides what stays.
    void filmsUnderACap_data()
    {
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QStringList>("kept");
        // QString() is null, and the test below turns it into "no cap at all". The two spaces of
        // the next row are not null, so they reach RatingCap as text and must still hold nothing
        // back.
        QTest::newRow("no cap") << QString() << QStringList{"G", "R", "unrated", "TV-MA"};
        QTest::newRow("blank cap") << QStringLiteral("  ") << QStringList{"G", "R", "unrated", "TV-MA"};
        // One scale for both ladders: a film cap holds back series ratings above it, and the other way round.
        QTest::newRow("PG") << QStringLiteral("PG") << QStringList{"G", "unrated"};
        QTest::newRow("TV-PG") << QStringLiteral("TV-PG") << QStringList{"G", "unrated"};
        // TV-MA stays under R, so it ranks no higher than R on the shared scale.
        QTest::newRow("R") << QStringLiteral("R") << QStringList{"G", "R", "unrated", "TV-MA"};
    }
    void filmsUnderACap()
    {
        QFETCH(QString, maximum);
        QFETCH(QStringList, kept);
        const QList<VodItem> films{ratedFilm(QStringLiteral("G"), QStringLiteral("G")),
                                   ratedFilm(QStringLiteral("R"), QStringLiteral("R")),
                                   ratedFilm(QStringLiteral("unrated"), std::nullopt),
                                   ratedFilm(QStringLiteral("TV-MA"), QStringLiteral("TV-MA"))};
        // Tests for null, not for empty, because the blank row has to arrive as a real value.
        const RatingCap cap(maximum.isNull() ? std::nullopt : std::optional<QString>(maximum));
        QStringList titles;
        for (const VodItem &item : cap.keep(films))
            titles << item.title;
        QCOMPARE(titles, kept);
    }

    void continueAndWatchlistEntries()
    {
        const RatingCap cap(QStringLiteral("PG"));
        ContinueItem episode;
        episode.kind = ContinueKind::episode;
        // Only the episode is rated so far, so its R decides against a cap of PG.
        episode.episode.emplace().ageRating = QStringLiteral("R");
        QVERIFY(!cap.allows(episode));
        // The episode keeps its R. The answer turns to allowed only because the series now brings
        // a G.
        episode.series.emplace().ageRating = QStringLiteral("G");
        QVERIFY(cap.allows(episode));  // the series' rating comes first
        QVERIFY(cap.allows(ContinueItem{}));

        WatchlistEntry unmatched;
        unmatched.title = QStringLiteral("Elsewhere");
        QVERIFY(cap.allows(unmatched));
        // The entry has no rating of its own; the cap reads the one of the matched library film,
        // and NC-17 lies above PG.
        unmatched.match = ratedFilm(QStringLiteral("Match"), QStringLiteral("NC-17"));
        QVERIFY(!cap.allows(unmatched));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRatingCap)
#include "tst_rating_cap.moc"
