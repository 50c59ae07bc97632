#include "test_main.h"
#include "data/live/json_list_batches.h"
#include "data/live/xtream_live_lists.h"
#include "platform/errors.h"

#include <QTest>

using namespace velmora;
using namespace velmora::xtream;

class TestXtreamLiveLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryNames();
    void streamMapping();
    void emptyIdOnlyWhenMapped();
    void tvArchive_data();
    void tvArchive();
    void archiveDaysTruncated();
    void textForms();
    void emptyList();
    void wrongShapeFails_data();
    void wrongShapeFails();
    void malformedFails_data();
    void malformedFails();
    void categoriesFailLikeStreams();
    void sharedBodyIsLeftAlone();
    void bigListReadInRuns();
    void listSplitting_data();
    void listSplitting();
};

namespace {

const XtreamCredentials kCredentials("http://h:8080/", "u", "p");

QList<Channel> channels(const QByteArray &streams, const CategoryNames &names = {})
{
    return liveChannelsFromReply(streams, names, QStringLiteral("src"), kCredentials).toList();
}

Channel oneChannel(const QByteArray &entry, const CategoryNames &names = {})
{
    const QList<Channel> list = channels("[" + entry + "]", names);
    if (list.size() != 1)
        qFatal("expected one channel");
    return list.first();
}

}  // namespace

void TestXtreamLiveLists::categoryNames()
{
    const CategoryNames names = categoryNamesFromReply(R"([
        {"category_id":"1","category_name":"UK | News","parent_id":0},
        {"category_id":2,"category_name":"Sports"},
        {"category_name":"No id"},
        {"category_id":"3"},
        {"category_id":"1","category_name":"UK | News again"},
        {"category_id":4.5,"category_name":7.25}
    ])");
    QCOMPARE(names.size(), 5);
    QCOMPARE(names.value("1"), QString("UK | News again"));
    QCOMPARE(names.value("2"), QString("Sports"));
    QCOMPARE(names.value(""), QString("No id"));
    QCOMPARE(names.value("3"), QString(""));
    QVERIFY(names.contains("3"));
    QCOMPARE(names.value("4.5"), QString("7.25"));
}

void TestXtreamLiveLists::streamMapping()
{
    const CategoryNames names{{"5", "UK | News"}, {"", "Uncategorised"}};
    const QList<Channel> list = channels(R"([
        {"num":1,"name":"BBC One","stream_type":"live","stream_id":101,
         "stream_icon":"http:\/\/logo\/bbc.png","epg_channel_id":"bbc1.uk","added":"1609459200",
         "category_id":"5","category_ids":[5],"tv_archive":1,"tv_archive_duration":7},
        {"stream_id":102.9,"category_id":5,"stream_icon":"","epg_channel_id":""},
        {"name":"No category","stream_id":103},
        {"name":"Unknown category","stream_id":104,"category_id":"99","stream_icon":null,"epg_channel_id":null}
    ])",
                                         names);
    QCOMPARE(list.size(), 4);
    const Channel &bbc = list[0];
    QCOMPARE(bbc.id, QString("src:101"));
    QCOMPARE(bbc.providerId, QString("src"));
    QCOMPARE(bbc.name, QString("BBC One"));
    QCOMPARE(bbc.url, QString("http://h:8080/live/u/p/101.ts"));
    QCOMPARE(bbc.logo, std::optional<QString>("http://logo/bbc.png"));
    QCOMPARE(bbc.group, std::optional<QString>("UK | News"));
    QCOMPARE(bbc.streamId, std::optional<qint64>(101));
    QCOMPARE(bbc.epgChannelId, std::optional<QString>("bbc1.uk"));
    QCOMPARE(bbc.catchup, true);
    QCOMPARE(bbc.archiveDays, 7);
    QCOMPARE(bbc.seriesKey, std::optional<QString>());
    QVERIFY(!bbc.isFilmOrEpisode());

    QCOMPARE(list[1].id, QString("src:102"));
    QCOMPARE(list[1].url, QString("http://h:8080/live/u/p/102.ts"));
    QCOMPARE(list[1].name, QString("Unknown"));
    QCOMPARE(list[1].group, std::optional<QString>("UK | News"));
    QCOMPARE(list[1].logo, std::optional<QString>());
    QCOMPARE(list[1].epgChannelId, std::optional<QString>());
    QCOMPARE(list[1].catchup, false);
    QCOMPARE(list[1].archiveDays, 0);

    // No "category_id" looks up the empty id.
    QCOMPARE(list[2].group, std::optional<QString>("Uncategorised"));
    QCOMPARE(list[3].group, std::optional<QString>());
    QCOMPARE(list[3].logo, std::optional<QString>());
}

void TestXtreamLiveLists::emptyIdOnlyWhenMapped()
{
    const Channel channel = oneChannel(R"({"stream_id":1})");
    QCOMPARE(channel.group, std::optional<QString>());
}

void TestXtreamLiveLists::tvArchive_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("catchup");
    QTest::addRow("1") << QByteArray("1") << true;
    QTest::addRow("1.5") << QByteArray("1.5") << true;
    QTest::addRow("1.0") << QByteArray("1.0") << true;
    QTest::addRow("2") << QByteArray("2") << false;
    QTest::addRow("0") << QByteArray("0") << false;
    QTest::addRow("0.9") << QByteArray("0.9") << false;
    QTest::addRow("null") << QByteArray("null") << false;
}
void TestXtreamLiveLists::tvArchive()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, catchup);
    const QByteArray entry = R"({"stream_id":1,"tv_archive":)" + archive + "}";
    QCOMPARE(oneChannel(entry).catchup, catchup);
}

void TestXtreamLiveLists::archiveDaysTruncated()
{
    const int days = oneChannel(R"({"stream_id":1,"tv_archive_duration":3.8})").archiveDays;
    QCOMPARE(days, 3);
    const int hugeDays = oneChannel(R"({"stream_id":1,"tv_archive_duration":1e30})").archiveDays;
    QCOMPARE(hugeDays, std::numeric_limits<int>::max());
}

void TestXtreamLiveLists::textForms()
{
    const Channel channel = oneChannel(R"({"stream_id":1,"name":7.3,"epg_channel_id":12,"stream_icon":true})");
    QCOMPARE(channel.name, QString("7.3"));
    QCOMPARE(channel.epgChannelId, std::optional<QString>("12"));
    QCOMPARE(channel.logo, std::optional<QString>("true"));
    const QString escaped = oneChannel(R"({"stream_id":1,"name":"Caf\u00e9 \"TV\" \ud83d\udcfa"})").name;
    QCOMPARE(escaped, QString::fromUtf8("Café \"TV\" 📺"));
    const QString utf8 = oneChannel(R"({"stream_id":1,"name":"Télé ישראל"})").name;
    QCOMPARE(utf8, QString::fromUtf8("Télé ישראל"));
    // Escaped keys are still the keys they spell; a repeated key keeps its last value.
    const Channel escapedKey = oneChannel(R"({"stream_id":1,"n\u0061me":"Escaped","stream_id":2})");
    QCOMPARE(escapedKey.name, QString("Escaped"));
    QCOMPARE(escapedKey.id, QString("src:2"));
    // A bad byte costs its own character, not the list; it may even stand next to an escaped quote.
    const QList<Channel> repaired = channels("[{\"stream_id\":1,\"name\":\"Caf\xC3(\\\"\xF0\x9F\"},"
                                             "{\"stream_id\":2,\"name\":\"\xED\xA0\x80 \xFF\"}]");
    QCOMPARE(repaired.size(), 2);
    QCOMPARE(repaired[0].name, QString::fromUtf8("Caf\uFFFD(\"\uFFFD"));
    QCOMPARE(repaired[1].name, QString::fromUtf8("\uFFFD\uFFFD\uFFFD \uFFFD"));
}

void TestXtreamLiveLists::emptyList()
{
    QVERIFY(channels("[]").isEmpty());
    QVERIFY(channels(" \n[ ]\n").isEmpty());
}

// A well-formed reply of the wrong shape: not retried.
void TestXtreamLiveLists::wrongShapeFails_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("words");
    QTest::addRow("object") << QByteArray(R"({"user_info":{"auth":0}})") << "not a JSON list";
    QTest::addRow("scalar") << QByteArray("5") << "not a JSON list";
    QTest::addRow("entry not an object") << QByteArray(R"([{"stream_id":1},"x"])") << "Entry 1";
    QTest::addRow("stream_id text") << QByteArray(R"([{"stream_id":"12a"}])") << "\"stream_id\" is not a number";
    QTest::addRow("stream_id missing") << QByteArray(R"([{"name":"x"}])") << "\"stream_id\" is not a number";
    QTest::addRow("stream_id null") << QByteArray(R"([{"stream_id":null}])") << "\"stream_id\"";
    QTest::addRow("tv_archive text") << QByteArray(R"([{"stream_id":1,"tv_archive":"on"}])") << "\"tv_archive\"";
    QTest::addRow("tv_archive boolean") << QByteArray(R"([{"stream_id":1,"tv_archive":true}])") << "\"tv_archive\"";
    QTest::addRow("duration text") << QByteArray(R"([{"stream_id":1,"tv_archive_duration":"7 days"}])")
                                   << "\"tv_archive_duration\"";
}
void TestXtreamLiveLists::wrongShapeFails()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, words);
    try {
        (void)channels(reply);
        QFAIL("the reply was accepted");
    } catch (const ProgrammingError &error) {
        QVERIFY2(error.message().contains(words), qPrintable(error.message()));
        QVERIFY(error.message().contains("get_live_streams"));
    }
}

// Malformed text, whatever its shape: retried as a failure from outside.
void TestXtreamLiveLists::malformedFails_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("html") << QByteArray("<html><body>502 Bad Gateway</body></html>");
    QTest::addRow("truncated") << QByteArray(R"([{"stream_id":1,"name":"A"},{"stream_id":2,"na)");
    QTest::addRow("missing bracket") << QByteArray(R"([{"stream_id":1})");
    QTest::addRow("trailing comma") << QByteArray(R"([{"stream_id":1},])");
    QTest::addRow("trailing content") << QByteArray(R"([{"stream_id":1}] x)");
    QTest::addRow("two documents") << QByteArray(R"([] [])");
    QTest::addRow("bad escape in a skipped field") << QByteArray(R"([{"stream_id":1,"added":"\q"}])");
    QTest::addRow("bad atom in a skipped field") << QByteArray(R"([{"stream_id":1,"is_adult":nul}])");
    QTest::addRow("bad number in a skipped field") << QByteArray(R"([{"stream_id":1,"num":01}])");
    QTest::addRow("wrong shape and malformed") << QByteArray(R"([{"stream_id":"x"},{"a":tru}])");
    QTest::addRow("object and malformed") << QByteArray(R"({"a":[1,}})");
}
void TestXtreamLiveLists::malformedFails()
{
    QFETCH(QByteArray, reply);
    try {
        (void)channels(reply);
        QFAIL("the reply was accepted");
    } catch (const Exception &error) {
        QVERIFY2(error.message().startsWith("Malformed JSON in the reply to get_live_streams"),
                 qPrintable(error.message()));
    }
}

void TestXtreamLiveLists::categoriesFailLikeStreams()
{
    const QByteArray object = R"({"1":"News"})";
    const QByteArray listOfLists = R"([["1","News"]])";
    const QByteArray truncated = R"([{"category_id":"1",)";
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)categoryNamesFromReply(object));
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)categoryNamesFromReply(listOfLists));
    QVERIFY_THROWS_EXCEPTION(Exception, (void)categoryNamesFromReply(truncated));
}

void TestXtreamLiveLists::sharedBodyIsLeftAlone()
{
    const QByteArray body = R"([{"stream_id":1,"name":"A"}])";
    const QByteArray before = body;
    QCOMPARE(channels(body).size(), 1);
    QCOMPARE(body, before);
}

namespace {

QByteArray bigList(int entries, const QByteArray &entryAt7000 = {})
{
    QByteArray json = "[\n";
    for (int i = 0; i < entries; ++i) {
        if (i > 0)
            json += ",\n  ";
        if (i == 7000 && !entryAt7000.isEmpty()) {
            json += entryAt7000;
            continue;
        }
        json += R"({"num":)" + QByteArray::number(i) + R"(,"name":"Channel \u00e9 )" + QByteArray::number(i)
            + R"(","stream_id":)" + QByteArray::number(i + 1)
            + R"(,"stream_icon":"http:\/\/logo\/a.png","tags":["a,b]","}{"],"category_id":"1"})";
    }
    return json + "\n]\n";
}

}  // namespace

void TestXtreamLiveLists::bigListReadInRuns()
{
    // Several runs of entries: the same channels, in order, numbered across the runs.
    const QByteArray json = bigList(30000);
    QVERIFY(json.size() > 3 * (1 << 20));
    const QList<Channel> list = channels(json, {{"1", "News"}});
    QCOMPARE(list.size(), 30000);
    for (int i : {0, 1, 4095, 7000, 29999}) {
        QCOMPARE(list[i].id, "src:" + QString::number(i + 1));
        QCOMPARE(list[i].name, QString::fromUtf8("Channel é ") + QString::number(i));
        QCOMPARE(list[i].group, std::optional<QString>("News"));
        QCOMPARE(list[i].logo, std::optional<QString>("http://logo/a.png"));
    }

    try {
        (void)channels(bigList(30000, R"({"stream_id":"70x1"})"));
        QFAIL("a text stream id was accepted");
    } catch (const ProgrammingError &error) {
        QVERIFY2(error.message().contains("Entry 7000 "), qPrintable(error.message()));
    }
    const QByteArray broken = bigList(30000, R"({"stream_id":7001,"name":"x"])");
    try {
        (void)channels(broken);
        QFAIL("malformed text was accepted");
    } catch (const Exception &error) {
        // The place is given in the whole reply, not in the run that was being read.
        const qsizetype at = broken.indexOf(R"("name":"x"])");
        const QString message = error.message();
        const qsizetype near = message.indexOf("near byte ");
        QVERIFY2(near > 0, qPrintable(message));
        const qsizetype reported = message.mid(near + 10).chopped(1).toLongLong();
        QVERIFY2(reported > at - 100 && reported < at + 100, qPrintable(message));
    }
}

void TestXtreamLiveLists::listSplitting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("elements");  // -1: not shaped like a list
    QTest::addRow("empty list") << QByteArray(" [ ] ") << 0;
    QTest::addRow("scalars") << QByteArray(R"([1, "a]", true])") << 3;
    QTest::addRow("nested with brackets in strings") << QByteArray(R"([{"a":"]}\"["},[[]]])") << 2;
    QTest::addRow("trailing comma") << QByteArray("[1,]") << -1;
    QTest::addRow("missing comma") << QByteArray("[1 2]") << -1;
    QTest::addRow("unclosed") << QByteArray(R"([{"a":1})") << -1;
    QTest::addRow("unclosed string") << QByteArray(R"(["abc])") << -1;
    QTest::addRow("trailing content") << QByteArray("[1] 2") << -1;
    QTest::addRow("object") << QByteArray(R"({"a":[1]})") << -1;
    QTest::addRow("nothing") << QByteArray() << -1;
    // Escapes and strings that run across the 64 bytes read at a time: the backslash lands on each side.
    for (int pad = 54; pad <= 60; ++pad) {
        const QByteArray fill(pad, 'x');
        QTest::addRow("escaped quote at %d", pad + 6) << QByteArray(R"([{"k":")" + fill + R"(\"}]\""},1])") << 2;
        QTest::addRow("escaped backslash at %d", pad + 6) << QByteArray(R"([{"k":")" + fill + R"(\\"},"]"])") << 2;
        QTest::addRow("three backslashes at %d", pad + 6) << QByteArray(R"([{"k":")" + fill + R"(\\\"]"},2])") << 2;
        QTest::addRow("bracket in a long string at %d", pad + 6)
            << QByteArray(R"([[")" + fill + fill + R"(]]"],{"a":[1,{"b":"}"}]}])") << 2;
    }
}

void TestXtreamLiveLists::listSplitting()
{
    QFETCH(QByteArray, text);
    QFETCH(int, elements);
    const std::optional<JsonListBatches> batches = splitJsonList(text, 1);
    QCOMPARE(batches.has_value(), elements >= 0);
    if (!batches)
        return;
    QCOMPARE(batches->elements, elements);
    // With runs of one byte, every element is a run of its own.
    QCOMPARE(batches->slices.size(), elements);
}

VELMORA_TEST_GUILESS_MAIN(TestXtreamLiveLists)
#include "tst_xtream_live_lists.moc"
