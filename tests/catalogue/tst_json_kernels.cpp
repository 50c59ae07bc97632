/*
 * Checks that each processor-specific copy of the JSON kernel this machine supports gives the same
 * result as the portable copy. Two generators build long film lists, and short hand-written bodies
 * add failures and odd shapes. For each body the test forces one kernel, reads the body into a
 * single text of records or of the failure, and compares that text with the portable one. The
 * forced kernel is state shared by the whole process, so it is reset when each row ends.
 */
#include "test_main.h"
#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue.h"
#include "platform/errors.h"
#include "platform/json_kernel.h"
#include "platform/parallel_runs.h"

#include <QScopeGuard>
#include <QTest>

using namespace velmora;
using json_kernel::Kernel;

namespace {

const server_records::EmbyListContext kEmbyContext{QStringLiteral("p"), {QStringLiteral("http://h/Items/"), {}}};

// Entries that use what the kernels read differently: escapes, long texts, numbers of each form, ids as text.
QByteArray xtreamFilms(int films)
{
    QByteArray json = "[";
    // The choices by 2, 3, 4, 5 and 6 repeat after 60 films, so 200 films hold each combination.
    // Film 0 has a plain name, its id as text, an empty icon, rating -1e3 and a null year; film 1
    // has the escaped name, a bare number as id, an icon, rating 6.40 and year "2021".
    for (int i = 0; i < films; ++i) {
        const QByteArray n = QByteArray::number(i);
        json += (i ? "," : "") + QByteArray("{\"name\":\"Film ") + n
            + (i % 3 ? " \\u00e9t\\u00e9 \\\"quoted\\\" \\/ and a title long enough to cross a vector's width\"" : "\"")
            + ",\"stream_id\":" + (i % 2 ? n : "\"" + n + "\"") + ",\"stream_icon\":" + (i % 5 ? "\"http:\\/\\/x\\/" + n + "\"" : "\"\"")
            + ",\"rating\":" + (i % 4 ? "6.40" : "-1e3") + ",\"year\":" + (i % 6 ? "\"2021\"" : "null")
            + ",\"container_extension\":\"mkv\",\"category_ids\":[1,2,{\"a\":[true,false,null]}]}";
    }
    return json + "]";
}

QByteArray embyFilms(int films)
{
    QByteArray json = "{\"Items\":[";
    for (int i = 0; i < films; ++i) {
        const QByteArray n = QByteArray::number(i);
        json += (i ? "," : "") + QByteArray("{\"Name\":\"Film ") + n + " \\\"\\u00e8\\\"\",\"Id\":\"i" + n
            + "\",\"DateCreated\":\"2024-03-01T10:00:00.0000000Z\",\"CommunityRating\":7.25,\"ProductionYear\":2021,"
            + "\"RunTimeTicks\":65400000000,\"Genres\":[\"Drama\",\"Myst\\u00e8re\"],\"Studios\":[{\"Name\":\"V\"}],"
            + "\"People\":[{\"Name\":\"A\",\"Id\":\"a" + n + "\",\"Role\":\"Lead\",\"Type\":\"Actor\",\"PrimaryImageTag\":\"t\"}],"
            + "\"MediaSources\":[{\"Container\":\"mp4\"}],\"UserData\":{\"PlaybackPositionTicks\":10000,\"IsFavorite\":true}}";
    }
    return json + "]}";
}

}  // namespace

class TestJsonKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCopyReadsAsThePortableOne_data();
    void everyCopyReadsAsThePortableOne();
};

void TestJsonKernels::everyCopyReadsAsThePortableOne_data()
{
    QTest::addColumn<QByteArray>("body");
    // Selects the branch in the test's read lambda: 0 for Xtream films, 1 for an Xtream series
    // detail, 2 for Emby films.
    QTest::addColumn<int>("reader");
    QTest::addRow("xtream films") << xtreamFilms(200) << 0;
    QTest::addRow("xtream films in runs") << xtreamFilms(12000) << 0;
    QTest::addRow("xtream film with a broken escape") << QByteArray("[{\"stream_id\":1,\"name\":\"a\\q\"}]") << 0;
    QTest::addRow("xtream film without an id") << QByteArray("[{\"name\":\"a\"}]") << 0;
    QTest::addRow("xtream list that is no list") << QByteArray("{\"a\":1}") << 0;
    QTest::addRow("xtream series detail")
        << QByteArray("{\"episodes\":{\"1\":[{\"id\":\"7\",\"episode_num\":2,\"title\":\"\\u00e9\",\"info\":{\"plot\":\"p\"}}]}}") << 1;
    QTest::addRow("emby films") << embyFilms(100) << 2;
    QTest::addRow("emby films in runs") << embyFilms(3000) << 2;
    // The list ends in "true}}]}", so dropping five bytes leaves "tru" as the last text, and the
    // damage sits in the very last film.
    QTest::addRow("emby films cut short") << embyFilms(3000).chopped(5) << 2;
}

// The copies for newer processors must give the portable copy's records and failures, not only be faster.
void TestJsonKernels::everyCopyReadsAsThePortableOne()
{
    QFETCH(QByteArray, body);
    QFETCH(int, reader);
    // Set before any kernel is forced, so the override is also lifted when a failed check returns
    // early.
    const auto restore = qScopeGuard([] { json_kernel::setKernelForTests(std::nullopt); });
    // The records themselves, so that a difference shows in the comparison.
    const auto read = [&]() -> QString {
        // A failure becomes text like the records do, so a kernel that fails with another message,
        // or reads what the portable copy refuses, shows up as a difference.
        try {
            QString made;
            if (reader == 0) {
                for (const VodItem &film : xtream::vodItemsFromReply(body, QStringLiteral("p")))
                    made += film.id + film.title + film.poster.value_or(QStringLiteral("-")) + film.rating.value_or(QStringLiteral("-"))
                        + film.year.value_or(QStringLiteral("-")) + film.ext + u'\n';
            } else if (reader == 1) {
                const SeriesDetail detail = xtream::seriesDetailFromReply(body);
                for (const auto &[season, episodes] : detail.seasons())
                    for (const Episode &episode : episodes)
                        made += QString::number(season) + episode.nativeId + episode.title + episode.plot.value_or(QStringLiteral("-"));
            } else {
                // Poster, rating, date and offset are dereferenced and the first cast member is
                // taken without a check, so a body that reads successfully here must fill them in
                // each film, as embyFilms() above is built to do.
                for (const VodItem &film : server_records::embyFilms(body, kEmbyContext))
                    made += film.id + film.title + *film.poster + *film.rating + film.ext + film.genres.join(u',')
                        + film.cast.first().thumb.value_or(QStringLiteral("-")) + QString::number(*film.addedAtMs)
                        + QString::number(*film.viewOffsetMs) + u'\n';
            }
            return made;
        } catch (const std::exception &error) {
            return QStringLiteral("failed: ") + QString::fromUtf8(error.what());
        }
    };
    json_kernel::setKernelForTests(Kernel::portable);
    const QString portable = read();
    // Two empty texts would compare equal and prove nothing, so each body must yield records or a
    // failure.
    QVERIFY(!portable.isEmpty());
    int compared = 0;
    for (const Kernel kernel : {Kernel::haswell, Kernel::icelake}) {
        if (!json_kernel::supported(kernel))
            continue;
        json_kernel::setKernelForTests(kernel);
        // Confirms that the forced kernel is the one in use; otherwise the next line could compare
        // the portable copy with itself.
        QCOMPARE(json_kernel::current(), kernel);
        QCOMPARE(read(), portable);
        ++compared;
    }
    // With neither newer kernel supported nothing was compared, and the row is reported as skipped
    // instead of passed.
    if (compared == 0)
        QSKIP("This processor runs only the portable copy");
}

VELMORA_TEST_GUILESS_MAIN(TestJsonKernels)
#include "tst_json_kernels.moc"
