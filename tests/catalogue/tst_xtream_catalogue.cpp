#include "test_main.h"
#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue.h"
#include "data/live/json_list_batches.h"
#include "data/live/xtream_live_lists.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/parallel_runs.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

using namespace velmora;

namespace {

const QString kProvider = QStringLiteral("x1");

QByteArray seriesInfo(const QByteArray &episodes)
{
    return QByteArray("{\"info\":{\"name\":\"Show\"},\"episodes\":") + episodes + '}';
}

// Entries of every shape the readers meet: ids as text, escapes, nulls, repeats, fields nobody reads.
QByteArray variedList(const char *idKey, int entries, const QHash<int, QByteArray> &replaced = {})
{
    QByteArray json = "[";
    for (int i = 0; i < entries; ++i) {
        if (i > 0)
            json += i % 7 == 0 ? ",\n " : ",";
        if (replaced.contains(i)) {
            json += replaced.value(i);
            continue;
        }
        const QByteArray n = QByteArray::number(i);
        json += "{\"" + QByteArray(idKey) + "\":" + (i % 3 ? n : "\"" + n + "\"") + ",\"name\":\"T" + n
            + (i % 5 ? "\"" : " \\u00e9\\\"\"") + ",\"stream_icon\":\"http:\\/\\/p\\/" + n
            + ".jpg\",\"cover\":\"\",\"rating\":" + (i % 4 ? "6.0" : "\"7\"") + ",\"year\":"
            + (i % 6 ? "\"2021\"" : "null") + ",\"plot\":\"P" + n + "\",\"container_extension\":"
            + (i % 2 ? "\"mkv\"" : "null") + ",\"x\":[{\"y\":[1,2]}]}";
    }
    return json + "]";
}

// The records or the failure's words of a list read with the given threads, in runs of about runBytes.
template <typename Read>
auto readWith(int threads, qsizetype runBytes, Read &&read)
{
    setParallelRunThreadsForTests(threads);
    setJsonListRunBytesForTests(runBytes);
    return read();
}

template <typename Read>
QString failureOf(Read &&read)
{
    try {
        (void)read();
    } catch (const Exception &e) {
        return QStringLiteral("Exception: ") + e.message();
    } catch (const ProgrammingError &e) {
        return QStringLiteral("ProgrammingError: ") + e.message();
    }
    return QStringLiteral("accepted");
}

}  // namespace

class TestXtreamCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        setParallelRunThreadsForTests(0);
        setJsonListRunBytesForTests(0);
    }

    void films()
    {
        const QList<VodItem> items = xtream::vodItemsFromReply(
            "[{\"stream_id\":42,\"name\":\"Arrival\",\"stream_icon\":\"http://127.0.0.1:1/a.jpg\",\"rating\":7.3,"
            "\"year\":2016,\"container_extension\":\"mkv\",\"category_id\":\"5\"},"
            "{\"stream_id\":\"1234\",\"stream_icon\":\"\",\"rating\":null}]",
            kProvider);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].id, QStringLiteral("x1:vod:42"));
        QCOMPARE(items[0].streamId, 42);
        QCOMPARE(items[0].nativeId, QStringLiteral("42"));
        QCOMPARE(items[0].rating, QStringLiteral("7.3"));
        QCOMPARE(items[0].year, QStringLiteral("2016"));
        QCOMPARE(items[0].ext, QStringLiteral("mkv"));
        QCOMPARE(items[0].poster, QStringLiteral("http://127.0.0.1:1/a.jpg"));
        // Decimal text reads as the number; the rest takes the defaults.
        QCOMPARE(items[1].streamId, 1234);
        QCOMPARE(items[1].title, QStringLiteral("Untitled"));
        QCOMPARE(items[1].ext, QStringLiteral("mp4"));
        QVERIFY(!items[1].poster && !items[1].rating && !items[1].durationMs && items[1].cast.isEmpty());
        QVERIFY(!items[1].isFavorite);
    }

    void series()
    {
        const QList<SeriesItem> items = xtream::seriesItemsFromReply(
            "[{\"series_id\":\"7\",\"name\":\"Dark\",\"cover\":\"http://127.0.0.1:1/d.jpg\",\"plot\":\"Time.\","
            "\"rating\":\"8.7\",\"releaseDate\":\"2017-12-01\",\"backdrop_path\":[\"x\"]}]",
            kProvider);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].id, QStringLiteral("x1:series:7"));
        QCOMPARE(items[0].seriesId, 7);
        QCOMPARE(items[0].plot, QStringLiteral("Time."));
        QCOMPARE(items[0].year, QStringLiteral("2017-12-01"));
        QCOMPARE(items[0].poster, QStringLiteral("http://127.0.0.1:1/d.jpg"));
    }

    // A record's texts share one buffer: each still reads, ends and changes as a text of its own.
    void recordTextsStandAlone()
    {
        QList<SeriesItem> items = xtream::seriesItemsFromReply(
            "[{\"series_id\":-7,\"name\":\"\xEF\xBB\xBF" "Dark \xC3\xA9\",\"cover\":\"http:\\/\\/127.0.0.1:1\\/d.jpg\","
            "\"plot\":12.50}]",
            kProvider);
        QCOMPARE(items.size(), 1);
        SeriesItem item = items.takeFirst();
        QCOMPARE(item.id, QStringLiteral("x1:series:-7"));
        QCOMPARE(item.nativeId, QStringLiteral("-7"));
        // As QString::fromUtf8 reads it, leading byte order mark included.
        QCOMPARE(item.title, QString::fromUtf8("\xEF\xBB\xBF" "Dark \xC3\xA9"));
        QCOMPARE(item.poster, QStringLiteral("http://127.0.0.1:1/d.jpg"));
        QCOMPARE(item.plot, QStringLiteral("12.50"));
        for (const QString *text : {&item.id, &item.nativeId, &item.title, &*item.poster, &*item.plot})
            QVERIFY(text->utf16()[text->size()] == 0);
        item.nativeId.append(u'x');
        item.title[0] = u'T';
        item.id.chop(3);
        QCOMPARE(item.nativeId, QStringLiteral("-7x"));
        QCOMPARE(item.id, QStringLiteral("x1:series"));
        QCOMPARE(item.poster, QStringLiteral("http://127.0.0.1:1/d.jpg"));
        QCOMPARE(item.plot, QStringLiteral("12.50"));
        QVERIFY(item.title.startsWith(u"Tark"));
    }

    void badListsFail_data()
    {
        QTest::addColumn<bool>("films");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("film id not a number") << true << QByteArray("[{\"stream_id\":\"7a\"}]") << false;
        QTest::newRow("film id missing") << true << QByteArray("[{\"name\":\"x\"}]") << false;
        QTest::newRow("film id a decimal fraction text") << true << QByteArray("[{\"stream_id\":\"7.5\"}]") << false;
        QTest::newRow("series id not a number") << false << QByteArray("[{\"series_id\":true}]") << false;
        QTest::newRow("not a list") << true << QByteArray("{\"user_info\":{}}") << false;
        QTest::newRow("entry not an object") << false << QByteArray("[1]") << false;
        QTest::newRow("malformed") << true << QByteArray("[{\"stream_id\":1,}]") << true;
    }
    void badListsFail()
    {
        QFETCH(bool, films);
        QFETCH(QByteArray, body);
        QFETCH(bool, malformed);
        const auto run = [&] {
            if (films)
                (void)xtream::vodItemsFromReply(body, kProvider);
            else
                (void)xtream::seriesItemsFromReply(body, kProvider);
        };
        if (malformed)
            QVERIFY_THROWS_EXCEPTION(Exception, run());
        else
            QVERIFY_THROWS_EXCEPTION(ProgrammingError, run());
    }

    // A big reply gives back the pages it has read while it maps; a failure after that still names the first
    // fault and its place in the whole reply.
    void bigListsFailWhereTheyFail_data()
    {
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QString>("words");
        QTest::newRow("wrong shape") << QByteArray("{\"stream_id\":\"abc\"}") << QString("is not a number");
        QTest::newRow("wrong shape, then malformed") << QByteArray("{\"stream_id\":\"abc\"},{\"stream_id\":1,}")
                                                     << QString("Malformed JSON");
        QTest::newRow("malformed") << QByteArray("{\"stream_id\":1,}") << QString("Malformed JSON");
    }
    void bigListsFailWhereTheyFail()
    {
        QFETCH(QByteArray, last);
        QFETCH(QString, words);
        // About 70 MB of films whose unread field makes them big: few records, many pages.
        const QByteArray entry = "{\"stream_id\":1,\"x\":\"" + QByteArray(2000, 'a') + "\"},";
        QByteArray body = "[";
        body.reserve(70 << 20);
        while (body.size() < (70 << 20))
            body += entry;
        const qsizetype lastAt = body.size();
        body += last + "]";
        try {
            (void)xtream::vodItemsFromReply(std::move(body), kProvider);
            QFAIL("the list was accepted");
        } catch (const Exception &e) {
            QVERIFY2(e.message().contains(words), qPrintable(e.message()));
            const qsizetype near = e.message().indexOf(QLatin1String("near byte "));
            QVERIFY(near > 0);
            QVERIFY2(e.message().mid(near + 10).split(u')').first().toLongLong() >= lastAt, qPrintable(e.message()));
        } catch (const ProgrammingError &e) {
            QVERIFY2(e.message().contains(words), qPrintable(e.message()));
        }
    }

    // Runs read on several threads join into the list one thread reads, in the same order.
    void runsReadInParallelAsInOrder()
    {
        const QByteArray films = variedList("stream_id", 600);
        const QByteArray series = variedList("series_id", 600);
        const auto readFilms = [&] { return xtream::vodItemsFromReply(films, kProvider); };
        const auto readSeries = [&] { return xtream::seriesItemsFromReply(series, kProvider); };
        const QList<VodItem> wholeFilms = readWith(1, 0, readFilms);
        const QList<SeriesItem> wholeSeries = readWith(1, 0, readSeries);
        QCOMPARE(wholeFilms.size(), 600);
        QCOMPARE(wholeFilms[5].title, QString::fromUtf8("T5 \xC3\xA9\""));
        QCOMPARE(wholeFilms[599].id, QStringLiteral("x1:vod:599"));
        for (const qsizetype runBytes : {qsizetype(1), qsizetype(700), qsizetype(5000)}) {
            for (const int threads : {1, 4}) {
                QVERIFY(readWith(threads, runBytes, readFilms) == wholeFilms);
                QVERIFY(readWith(threads, runBytes, readSeries) == wholeSeries);
            }
        }
    }

    // The failure is the one reading the runs in order gives: the first fault, where it is.
    void aFailingRunFailsAsInOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("words");
        const QByteArray badId = "{\"stream_id\":\"abc\"}";
        const QByteArray malformed = "{\"stream_id\":1,}";
        QTest::newRow("a middle entry's id") << variedList("stream_id", 600, {{301, badId}})
                                             << QString("ProgrammingError: Entry 301 of");
        QTest::newRow("two entries' ids") << variedList("stream_id", 600, {{120, badId}, {480, badId}})
                                          << QString("Entry 120 of");
        QTest::newRow("a middle entry malformed") << variedList("stream_id", 600, {{301, malformed}})
                                                  << QString("Exception: Malformed JSON");
        QTest::newRow("a wrong id, then malformed") << variedList("stream_id", 600, {{100, badId}, {500, malformed}})
                                                    << QString("Exception: Malformed JSON");
        QTest::newRow("an entry no object") << variedList("stream_id", 600, {{450, "[1]"}})
                                            << QString("Entry 450 of the reply to get_vod_streams is not an object");
    }
    void aFailingRunFailsAsInOrder()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, words);
        const auto read = [&] { return xtream::vodItemsFromReply(body, kProvider); };
        const QString inOrder = failureOf([&] { return readWith(1, 700, read); });
        QVERIFY2(inOrder.contains(words), qPrintable(inOrder));
        QCOMPARE(failureOf([&] { return readWith(4, 700, read); }), inOrder);
        QCOMPARE(failureOf([&] { return readWith(1, 0, read); }), inOrder);
    }

    // Read from a pool job while every other pool thread is busy: the reading does not wait for helpers
    // that cannot start.
    void runsFinishOnABusyPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore release;
        QSemaphore busy;
        const int others = pool->maxThreadCount() - 1;
        for (int i = 0; i < others; ++i) {
            pool->start([&] {
                busy.release();
                release.acquire();
            });
        }
        QVERIFY(busy.tryAcquire(others, 5000));
        const QByteArray films = variedList("stream_id", 300);
        setParallelRunThreadsForTests(4);
        setJsonListRunBytesForTests(500);
        QSemaphore done;
        qsizetype read = 0;
        pool->start([&] {
            read = xtream::vodItemsFromReply(films, kProvider).size();
            done.release();
        });
        const bool finished = done.tryAcquire(1, 10000);
        release.release(others);
        pool->waitForDone();
        QVERIFY(finished);
        QCOMPARE(read, 300);
    }

    void theEntryLimitHoldsAcrossRuns()
    {
        QByteArray body = "[";
        body += QByteArray("{},").repeated(kMaxCatalogueEntries);
        body += "{}]";
        const QString films = failureOf([&] { return readWith(4, 64, [&] { return xtream::vodItemsFromReply(body, kProvider); }); });
        QCOMPARE(films, QStringLiteral("ProgrammingError: The film list holds more than 2000000 entries"));
        const QString series = failureOf([&] { return readWith(4, 64, [&] { return xtream::seriesItemsFromReply(body, kProvider); }); });
        QCOMPARE(series, QStringLiteral("ProgrammingError: The series list holds more than 2000000 entries"));
    }

    void seriesDetail()
    {
        const SeriesDetail detail = xtream::seriesDetailFromReply(seriesInfo(
            "{\"2\":[{\"id\":\"202\",\"episode_num\":2,\"title\":\"B\",\"container_extension\":\"mkv\"},"
            "{\"id\":201,\"episode_num\":\"1\",\"season\":\"2\",\"info\":{\"plot\":\"First.\"}}],"
            "\"x\":[{\"id\":\"900\",\"episode_num\":\"n/a\"}],"
            "\"10\":[{\"id\":\"1001\",\"season\":10,\"episode_num\":1,\"info\":[]}]}"));
        QCOMPARE(detail.seasonNumbers(), (QList<int>{2, 0, 10}));
        const QList<Episode> second = detail.episodes(2);
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[0].id, 201);
        QCOMPARE(second[0].nativeId, QStringLiteral("201"));
        QCOMPARE(second[0].plot, QStringLiteral("First."));
        QCOMPARE(second[0].title, QString());
        QCOMPARE(second[0].ext, QStringLiteral("mp4"));
        QCOMPARE(second[1].number, 2);
        QCOMPARE(second[1].season, 2);  // no "season": the member's number
        QCOMPARE(second[1].ext, QStringLiteral("mkv"));
        const Episode stray = detail.episodes(0).first();
        QCOMPARE(stray.season, 0);
        QCOMPARE(stray.number, 0);
        QVERIFY(!detail.episodes(10).first().plot);
    }

    void seriesDetailEdges_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<int>>("seasons");
        QTest::newRow("episodes an empty list") << seriesInfo("[]") << QList<int>{};
        QTest::newRow("no episodes") << QByteArray("{\"info\":{}}") << QList<int>{};
        QTest::newRow("a repeated season replaces the first")
            << seriesInfo("{\"1\":[{\"id\":1},{\"id\":2}],\"01\":[{\"id\":3}]}") << QList<int>{1};
    }
    void seriesDetailEdges()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<int>, seasons);
        const SeriesDetail detail = xtream::seriesDetailFromReply(body);
        QCOMPARE(detail.seasonNumbers(), seasons);
        if (!seasons.isEmpty())
            QCOMPARE(detail.episodes(1).size(), 1);
    }

    void badSeriesDetailFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("episode id not an integer") << seriesInfo("{\"1\":[{\"id\":\"e1\"}]}");
        QTest::newRow("episode id missing") << seriesInfo("{\"1\":[{\"title\":\"x\"}]}");
        QTest::newRow("episode id a fraction") << seriesInfo("{\"1\":[{\"id\":1.5}]}");
        QTest::newRow("season not a list") << seriesInfo("{\"1\":{\"id\":1}}");
        QTest::newRow("a season of the list not a list") << seriesInfo("[[{\"id\":1}],{\"id\":2}]");
        QTest::newRow("reply a list") << QByteArray("[]");
    }
    void badSeriesDetailFails()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)xtream::seriesDetailFromReply(body));
    }

    // A number past 64 bits where a reader needs one is a fault of the reply, as malformed JSON is: an
    // Exception a user reads as an unreadable reply, never a mistake of the program's.
    void numbersPastSixtyFourBitsFailTheReply_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("film id") << "films" << QByteArray(R"([{"stream_id":1},{"stream_id":1e20}])");
        QTest::newRow("series id as text") << "series" << QByteArray(R"([{"series_id":"99999999999999999999"}])");
        QTest::newRow("live stream id") << "live" << QByteArray(R"([{"stream_id":-99999999999999999999}])");
        QTest::newRow("episode id") << "series info" << seriesInfo(R"({"1":[{"id":99999999999999999999}]})");
        QTest::newRow("episode id as text, seasons in a list")
            << "series info" << seriesInfo(R"([[{"id":"-99999999999999999999"}]])");
        QTest::newRow("Emby episode number") << "emby episodes"
                                             << QByteArray(R"({"Items":[{"Id":"a","IndexNumber":1e20}]})");
        QTest::newRow("Plex season number")
            << "plex seasons" << QByteArray(R"({"MediaContainer":{"Metadata":[{"ratingKey":"1","index":-1e20}]}})");
    }
    void numbersPastSixtyFourBitsFailTheReply()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, body);
        const XtreamCredentials account(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p"));
        try {
            if (reader == u"films")
                (void)xtream::vodItemsFromReply(body, kProvider);
            else if (reader == u"series")
                (void)xtream::seriesItemsFromReply(body, kProvider);
            else if (reader == u"live")
                (void)xtream::liveChannelsFromReply(body, {}, kProvider, account);
            else if (reader == u"series info")
                (void)xtream::seriesDetailFromReply(body);
            else if (reader == u"emby episodes")
                (void)server_records::embySeriesDetail(body);
            else
                (void)server_records::plexSeasons(body);
            QFAIL("the reply was read");
        } catch (const Exception &e) {
            QVERIFY2(e.message().contains(u"too large"), qPrintable(e.message()));
            QVERIFY(!e.isTransient());
            QCOMPARE(failureWords(std::current_exception()), u"The server sent a reply that could not be read.");
        }
    }

    void liveIdsAndFlagsAsDecimalText()
    {
        const XtreamCredentials account(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p"));
        const QList<Channel> channels = xtream::liveChannelsFromReply(
            "[{\"stream_id\":\"7\",\"name\":\"A\",\"tv_archive\":\"1\",\"tv_archive_duration\":\"3\"}]", {},
            kProvider, account).toList();
        QCOMPARE(channels.size(), 1);
        QCOMPARE(channels[0].streamId, 7);
        QVERIFY(channels[0].catchup);
        QCOMPARE(channels[0].archiveDays, 3);
        QVERIFY_THROWS_EXCEPTION(
            ProgrammingError,
            (void)xtream::liveChannelsFromReply("[{\"stream_id\":1,\"tv_archive\":\"yes\"}]", {}, kProvider, account));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestXtreamCatalogue)
#include "tst_xtream_catalogue.moc"
