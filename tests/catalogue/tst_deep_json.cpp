/*
 * Feeds deeply nested JSON to the catalogue readers and checks that nesting beyond 1,024 levels
 * ends in a caught exception, while 1,024 levels are not refused for their depth. The data method
 * builds each reply as bytes and pairs it with an action name and the expected outcome. The test
 * method uses the action twice: to look up the reader to call, and to check that the failure
 * message names that same action. The records are thrown away, since only the failure text is
 * judged.
 */
#include "test_main.h"
#include "data/catalogue/server_records.h"
#include "data/catalogue/xtream_catalogue.h"
#include "data/live/xtream_live_lists.h"
#include "platform/errors.h"

#include <QTest>

#include <functional>

using namespace velmora;

namespace {

QByteArray nested(int levels, const QByteArray &open, const QByteArray &inner, const QByteArray &close)
{
    return open.repeated(levels) + inner + close.repeated(levels);
}

// levels of nesting in all, counting the list and the entry object around `value`.
QByteArray entryWith(const QByteArray &key, int levels, bool objects)
{
    // The list and the entry object use up two levels, so 1,025 levels leave 1,023 for the value
    // and 1,024 leave 1,022. The count holds only for levels of 2 or more.
    const int inner = levels - 2;
    const QByteArray value = objects ? nested(inner, "{\"a\":", "1", "}") : nested(inner, "[", "1", "]");
    // One entry carries id and name fields for several readers, so the same bytes can be given to
    // each list reader.
    return "[{\"stream_id\":1,\"series_id\":1,\"Name\":\"A\",\"Id\":\"i\",\"" + key + "\":" + value + "}]";
}

using Read = std::function<void(const QByteArray &)>;

const server_records::EmbyListContext kEmby{QStringLiteral("p"), {QStringLiteral("http://h/Items/"), {}}};

}  // namespace

class TestDeepJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deepNestingRefused_data();
    void deepNestingRefused();
};

void TestDeepJson::deepNestingRefused_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("refused");

    const QList<std::pair<QByteArray, QString>> readers = {
        {"live", QStringLiteral("get_live_streams")},
        {"categories", QStringLiteral("get_live_categories")},
        {"films", QStringLiteral("get_vod_streams")},
        {"series", QStringLiteral("get_series")},
        {"emby", QStringLiteral("/Items")},
    };
    for (const auto &[reader, action] : readers) {
        const char *name = reader.constData();
        QTest::addRow("%s: 100,000 lists", name) << nested(100000, "[", "", "]") << action << true;
        QTest::addRow("%s: 100,000 objects in a list", name)
            << "[" + nested(100000, "{\"a\":", "1", "}") + "]" << action << true;
        QTest::addRow("%s: deep lists in a skipped field", name) << entryWith("unknown", 5000, false) << action << true;
        QTest::addRow("%s: deep objects in a skipped field", name) << entryWith("unknown", 5000, true) << action << true;
        // Each repeat opens a list and an object, so 50,000 repeats open 100,000 levels on top of
        // the two at the start, and none of them is closed.
        QTest::addRow("%s: mixed, unclosed", name)
            << "[{\"x\":" + QByteArray("[{\"a\":").repeated(50000) << action << true;
        // This row and the next pin the limit from both sides: one level more is refused, the
        // limit itself is not.
        QTest::addRow("%s: 1,025 levels", name) << entryWith("unknown", 1025, false) << action << true;
        QTest::addRow("%s: 1,024 levels", name) << entryWith("unknown", 1024, false) << action << false;
    }
    // A field read for its value, where a container is nonsense but still has a text form.
    QTest::addRow("live: deep lists in a read field") << entryWith("name", 5000, false)
                                                      << QStringLiteral("get_live_streams") << true;
    QTest::addRow("live: 1,024 levels in a read field") << entryWith("name", 1024, false)
                                                        << QStringLiteral("get_live_streams") << false;
    QTest::addRow("series info: deep") << "{\"info\":" + nested(5000, "[", "", "]") + "}"
                                       << QStringLiteral("get_series_info") << true;
}

void TestDeepJson::deepNestingRefused()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, action);
    QFETCH(bool, refused);
    // The keys must match the action texts of the data rows. An action missing here gives an empty
    // function, and calling that throws std::bad_function_call, which neither handler below
    // catches.
    const QHash<QString, Read> readers = {
        {QStringLiteral("get_live_streams"), [](const QByteArray &b) {
             (void)xtream::liveChannelsFromReply(b, {}, QStringLiteral("p"), XtreamCredentials(QStringLiteral("http://h/"), QStringLiteral("u"), QStringLiteral("p")));
         }},
        {QStringLiteral("get_live_categories"), [](const QByteArray &b) { (void)xtream::categoryNamesFromReply(b); }},
        {QStringLiteral("get_vod_streams"), [](const QByteArray &b) { (void)xtream::vodItemsFromReply(b, QStringLiteral("p")); }},
        {QStringLiteral("get_series"), [](const QByteArray &b) { (void)xtream::seriesItemsFromReply(b, QStringLiteral("p")); }},
        {QStringLiteral("get_series_info"), [](const QByteArray &b) { (void)xtream::seriesDetailFromReply(b); }},
        {QStringLiteral("/Items"), [](const QByteArray &b) { (void)server_records::embyFilms(b, kEmby); }},
    };
    QString failure;
    try {
        readers.value(action)(reply);
    } catch (const Exception &error) {
        failure = error.message();
    } catch (const ProgrammingError &error) {
        failure = error.message();
    }
    // At an allowed depth a reader may still fail for some other reason, so only a message about
    // depth counts against it.
    if (!refused) {
        QVERIFY2(!failure.contains(QStringLiteral("too deep")), qPrintable(failure));
        return;
    }
    QVERIFY2(failure.startsWith(QStringLiteral("Malformed JSON in the reply to ") + action), qPrintable(failure));
}

VELMORA_TEST_GUILESS_MAIN(TestDeepJson)
#include "tst_deep_json.moc"
