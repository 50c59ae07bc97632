/*
 * Checks how Emby list replies become records: dates, fields that are not read, big lists read in
 * runs, and the limit on entries. The helpers build list items as raw JSON and turn a failure into
 * its message or its byte position. Most expectations are not written out but computed a second
 * way, with QDate for the dates and with a differently laid out reply for the lists. The big-list
 * test also sets the number of threads for the whole process, and puts it back when the row ends.
 */
#include "test_main.h"
#include "data/catalogue/catalogue_limits.h"
#include "data/catalogue/server_records.h"
#include "platform/errors.h"
#include "platform/parallel_runs.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace velmora;

namespace {

// What the calendar says, through QDate: the answer the reader must give.
qint64 calendarMs(int year, int month, int day, int hour, int minute, int second, int ms, int offsetMinutes = 0)
{
    const QDateTime utc(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
    // A local time ahead of UTC is an earlier instant, so the offset is subtracted: 12:00 at
    // +05:30 is 330 minutes, or 19,800,000 ms, less, which is 06:30 UTC.
    return utc.toMSecsSinceEpoch() - qint64(offsetMinutes) * 60000;
}

// The "p" returns as the prefix of record ids, as in "p:vod:i4499", and the address comes before
// the item id in image links.
const server_records::EmbyListContext kEmbyContext{QStringLiteral("p"), {QStringLiteral("http://h/Items/"), {}}};

QByteArray embyListItem(int n, const QByteArray &extra = {})
{
    const QByteArray id = QByteArray::number(n);
    QByteArray item = "{\"Name\":\"Film " + id + "\",\"Id\":\"i" + id + "\",";
    item += "\"DateCreated\":\"2024-03-01T10:00:00.0000000Z\",\"CommunityRating\":7.2,\"ProductionYear\":2021,";
    // The extra text lands between fields that are read, so it must be empty or hold whole members
    // ending in a comma.
    item += "\"Overview\":\"A river, a town \\\"and\\\" them.\"," + extra;
    item += "\"Genres\":[\"Drama\",\"Myst\\u00e8re\"],\"Studios\":[{\"Name\":\"Velmora\"}],\"RunTimeTicks\":65400000000,";
    item += "\"People\":[{\"Name\":\"A " + id + "\",\"Id\":\"a" + id + "\",\"Role\":\"Lead\",\"Type\":\"Actor\",";
    item += "\"PrimaryImageTag\":\"t\"},{\"Name\":\"D\",\"Type\":\"Director\"}],";
    item += "\"UserData\":{\"PlaybackPositionTicks\":10000,\"IsFavorite\":true}}";
    return item;
}

// With gapEvery, an entry that is no object follows every gapEvery-th item.
QByteArray embyItemList(int items, int gapEvery = 0)
{
    static const QByteArray kNoObjects[] = {"null", "7", "\"x\"", "[{\"Name\":\"no\"}]"};
    QByteArray list = "[";
    for (int i = 0; i < items; ++i) {
        list += (i ? "," : "") + embyListItem(i);
        // With gapEvery 97 the gaps follow items 0, 97, 194 and so on up to 5917, 62 of them in
        // 6,000 items, and cycle through the four forms. The last form hides an object with a Name
        // inside a list, which must not become a record either.
        if (gapEvery && i % gapEvery == 0)
            list += "," + kNoObjects[(i / gapEvery) % 4];
    }
    return list + "]";
}

QString embyListFailure(const QByteArray &body)
{
    try {
        (void)server_records::embyFilms(body, kEmbyContext);
    } catch (const Exception &error) {
        // An empty result means the reply was read without a failure.
        return error.message();
    }
    return {};
}

qsizetype failureByte(const QString &message)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("near byte (\\d+)")).match(message);
    // Gives -1 when the message names no byte, which fails a comparison with any real position.
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace

class TestServerListReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void datesAsTheCalendarCounts_data();
    void datesAsTheCalendarCounts();
    void unknownFieldsLeaveRecordsAsTheyWere_data();
    void unknownFieldsLeaveRecordsAsTheyWere();
    void bigListsReadInRuns_data();
    void bigListsReadInRuns();
    void theEntryLimitHoldsForListsReadInRuns();
};

// Dates are read by hand from the reply's bytes and from texts; both give what the calendar says.
void TestServerListReading::datesAsTheCalendarCounts_data()
{
    QTest::addColumn<QByteArray>("text");
    // An empty optional means that the text must be refused as a date.
    QTest::addColumn<std::optional<qint64>>("ms");
    const auto row = [](const char *name, const char *text, std::optional<qint64> ms) {
        QTest::addRow("%s", name) << QByteArray(text) << ms;
    };
    row("server form", "2024-03-01T10:00:00.0000000Z", calendarMs(2024, 3, 1, 10, 0, 0, 0));
    row("one fraction digit", "2024-03-01T10:00:00.5Z", calendarMs(2024, 3, 1, 10, 0, 0, 500));
    row("fraction comma, blank for T", "2024-03-01 10:00:00,25", calendarMs(2024, 3, 1, 10, 0, 0, 250));
    row("no seconds", "2024-03-01T10:07", calendarMs(2024, 3, 1, 10, 7, 0, 0));
    row("date alone", "2024-03-01", calendarMs(2024, 3, 1, 0, 0, 0, 0));
    row("offset", "2024-03-01T12:00:00+05:30", calendarMs(2024, 3, 1, 12, 0, 0, 0, 330));
    row("offset hours only", "2024-03-01T12:00:00-03", calendarMs(2024, 3, 1, 12, 0, 0, 0, -180));
    // The widest offset taken is 14 hours, or 840 minutes, on either side; one minute more is
    // refused below.
    row("offset +14:00", "2024-03-01T12:00:00+14:00", calendarMs(2024, 3, 1, 12, 0, 0, 0, 840));
    row("offset -1400", "2024-03-01T12:00:00-1400", calendarMs(2024, 3, 1, 12, 0, 0, 0, -840));
    row("offset +14:01", "2024-03-01T12:00:00+14:01", std::nullopt);
    row("leap day of 2000", "2000-02-29T00:00:00Z", calendarMs(2000, 2, 29, 0, 0, 0, 0));
    row("leap day of 2024", "2024-02-29T23:59:59.999Z", calendarMs(2024, 2, 29, 23, 59, 59, 999));
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is one.
    row("no leap day in 1900", "1900-02-29T00:00:00Z", std::nullopt);
    row("no 31 April", "2024-04-31T00:00:00Z", std::nullopt);
    row("month 13", "2024-13-01T00:00:00Z", std::nullopt);
    row("day 0", "2024-01-00T00:00:00Z", std::nullopt);
    row("first day of year 1", "0001-01-01T00:00:00Z", calendarMs(1, 1, 1, 0, 0, 0, 0));
    row("no year 0", "0000-06-01T00:00:00Z", std::nullopt);
    // Digits beyond the millisecond are cut off, not rounded: .9999999 gives 999 ms and stays
    // within the year 9999.
    row("last day of 9999", "9999-12-31T23:59:59.9999999Z", calendarMs(9999, 12, 31, 23, 59, 59, 999));
    // The expected value is -500, so the fraction must still count forwards when the result is
    // negative.
    row("before 1970", "1969-12-31T23:59:59.5Z", calendarMs(1969, 12, 31, 23, 59, 59, 500));
    // The literal is split because a hex escape takes in all the hex digits after it, and would
    // swallow the 2024.
    row("byte order mark", "\xEF\xBB\xBF" "2024-03-01T10:00:00Z", calendarMs(2024, 3, 1, 10, 0, 0, 0));
    row("minute 60", "2024-03-01T10:60:00Z", std::nullopt);
    row("trailing text", "2024-03-01T10:00:00Zx", std::nullopt);
    row("not a digit", "2024-0a-01", std::nullopt);
    row("accented digit", "2024-03-0\xC3\xA9", std::nullopt);
    row("empty", "", std::nullopt);
}

void TestServerListReading::datesAsTheCalendarCounts()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<qint64>, ms);
    QCOMPARE(server_records::embyDate(std::string_view(text.constData(), std::size_t(text.size()))), ms);
    QCOMPARE(server_records::embyDate(QString::fromUtf8(text)), ms);
    // Through a list, where the date is read in place, or unescaped when it has escapes.
    QByteArray escaped = text;
    // The JSON escape for a hyphen means the same date, but the reader can no longer take the
    // bytes as they stand.
    escaped.replace("-", "\\u002d");
    for (const QByteArray &date : {text, escaped}) {
        const QList<VodItem> films =
            server_records::embyFilms(R"({"Items":[{"Id":"a","DateCreated":")" + date + R"("}]})", kEmbyContext);
        // An entry with a bad date must still give a film, only without the date; otherwise
        // first() would have nothing to return.
        QCOMPARE(films.first().addedAtMs, ms);
    }
}

// Fields nobody reads are stepped over whatever they hold, and are still checked.
void TestServerListReading::unknownFieldsLeaveRecordsAsTheyWere_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("malformed");
    QTest::addRow("nested") << QByteArray(R"("X":{"a":[{"b":[1,2.5e3,-0.0,true,null]},[]],"c":{}},)") << false;
    // The brackets and escaped quotes here lie inside texts, so they must neither change the
    // nesting nor end a text early.
    QTest::addRow("brackets and quotes in texts")
        << QByteArray(R"("X":["] } [ {","\"Name\":\"no\"",{"k\"]":"\\"}],)") << false;
    // The key unescapes to Name, but it belongs to the inner object and must not replace the
    // film's own title.
    QTest::addRow("escaped known key in an unknown object") << QByteArray(R"("X":{"N\u0061me":"no"},)") << false;
    QTest::addRow("long text") << QByteArray(R"("X":")" + QByteArray(5000, 'x') + R"(",)") << false;
    QTest::addRow("bad atom") << QByteArray(R"("X":{"a":[tru]},)") << true;
    QTest::addRow("bad nesting") << QByteArray(R"("X":[1,}],)") << true;
    QTest::addRow("bad escape") << QByteArray(R"("X":"\q",)") << true;
    QTest::addRow("bad number") << QByteArray(R"("X":[1.2.3],)") << true;
}

void TestServerListReading::unknownFieldsLeaveRecordsAsTheyWere()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, malformed);
    const QByteArray plain = R"({"Items":[)" + embyListItem(1) + "]}";
    const QByteArray withExtra = R"({"Items":[)" + embyListItem(1, extra) + "]}";
    if (malformed) {
        QVERIFY2(embyListFailure(withExtra).startsWith(QStringLiteral("Malformed JSON")), qPrintable(embyListFailure(withExtra)));
        return;
    }
    const QList<VodItem> films = server_records::embyFilms(withExtra, kEmbyContext);
    // Equality with the plain reply covers the whole record; the checks after it make sure that
    // both are not wrong in the same way.
    QCOMPARE(films, server_records::embyFilms(plain, kEmbyContext));
    QCOMPARE(films.first().title, QStringLiteral("Film 1"));
    QCOMPARE(films.first().plot, QStringLiteral("A river, a town \"and\" them."));
    QCOMPARE(films.first().genres, (QList<QString>{QStringLiteral("Drama"), QStringLiteral("Myst\u00e8re")}));
    // The item lists two people, but the director does not count as cast.
    QCOMPARE(films.first().cast.size(), 1);
    QCOMPARE(films.first().cast.first().thumb,
             QStringLiteral("http://h/Items/a1/Images/Primary?maxWidth=200&quality=85"));
}

// A big reply that opens with its list is read a run of items at a time, runs on several threads at once;
// the records and the failures are those of reading it whole (as a reply whose list comes second is read).
void TestServerListReading::bigListsReadInRuns_data()
{
    // The rest of the reply after the list, including the brace that closes it.
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("gapEvery");
    QTest::addRow("counts after") << QByteArray(R"(,"TotalRecordCount":6000,"StartIndex":0})") << 4 << 0;
    // The bracket inside the text must not be taken for the end of the list.
    QTest::addRow("a bracket in a text after") << QByteArray(R"(,"Note":"a ] b"})") << 4 << 0;
    // The key Items comes twice here, and both ways of reading must treat the second list alike.
    QTest::addRow("a second list after") << QByteArray(R"(,"Items":[)" + embyListItem(9999) + "]}") << 4 << 0;
    QTest::addRow("one thread") << QByteArray("}") << 1 << 0;
    // Runs then make fewer records than they have entries: the later ones close up.
    QTest::addRow("entries that are no objects") << QByteArray("}") << 4 << 97;
    QTest::addRow("entries that are no objects, one thread") << QByteArray("}") << 1 << 97;
}

void TestServerListReading::bigListsReadInRuns()
{
    QFETCH(QByteArray, after);
    QFETCH(int, threads);
    QFETCH(int, gapEvery);
    setParallelRunThreadsForTests(threads);
    // Zero lifts the override, also when a failed check leaves the test early.
    const auto restore = qScopeGuard([] { setParallelRunThreadsForTests(0); });
    const QByteArray list = embyItemList(6000, gapEvery);
    // Only a big reply is read in runs, so the list must exceed 2,097,152 bytes. Making the items
    // shorter or fewer could leave this test without its subject.
    QVERIFY(list.size() > 2 * (1 << 20));
    const QByteArray inRuns = R"({"Items":)" + list + after;
    // A member ahead of the list is enough to have the same list read whole.
    const QByteArray whole = R"({"Before":1,"Items":)" + list + after;
    QList<VodItem> films = server_records::embyFilms(inRuns, kEmbyContext);
    QCOMPARE(films, server_records::embyFilms(whole, kEmbyContext));
    QCOMPARE(server_records::embySeries(inRuns, kEmbyContext), server_records::embySeries(whole, kEmbyContext));
    // The count is a lower bound because a row may add a second list; the first list's 6,000 films
    // must all be there.
    QVERIFY(films.size() >= 6000);
    // A film's index must equal its number even with gaps: in the rows with gapEvery 97, film 5999
    // is entry 6061 of the list, after 62 entries that give no record.
    for (const int n : {0, 1, 4499, 5999})
        QCOMPARE(films[n].title, QStringLiteral("Film %1").arg(n));

    // Records of one list share buffers for their texts: one kept alone, and changed, stays itself.
    VodItem kept = films[4499];
    films.clear();
    kept.title += u'!';
    QCOMPARE(kept.title, QStringLiteral("Film 4499!"));
    QCOMPARE(kept.id, QStringLiteral("p:vod:i4499"));
    QCOMPARE(kept.cast.first().name, QStringLiteral("A 4499"));

    // Malformed text in a run is named at its place in the whole reply.
    QByteArray broken = inRuns;
    // The search starts halfway through the reply, so the damage falls well inside the list and
    // not near its start.
    const qsizetype at = broken.indexOf(R"("ProductionYear":2021)", broken.size() / 2);
    // Both texts are 21 bytes long, so nothing after the damage moves; "tru " is no valid JSON
    // value.
    broken.replace(at, 21, R"("ProductionYear":tru )");
    const QString inRunsFailure = embyListFailure(broken);
    // Dropping the opening brace and putting this prefix in its place adds the 11 bytes of
    // "Before":1, ahead of the list, hence the 11 in the last comparison.
    const QString wholeFailure = embyListFailure(R"({"Before":1,)" + broken.mid(1));
    QVERIFY2(failureByte(inRunsFailure) >= at, qPrintable(inRunsFailure));
    QCOMPARE(failureByte(wholeFailure), failureByte(inRunsFailure) + 11);
}

// A list read in runs is counted before any run: one entry too many is refused.
void TestServerListReading::theEntryLimitHoldsForListsReadInRuns()
{
    QByteArray body = R"({"Items":[)";
    // The repeats give exactly kMaxCatalogueEntries entries, and the last "{}" without a comma
    // makes one more. Empty objects keep the body small and show that entries count whatever they
    // hold.
    body += QByteArray("{},").repeated(kMaxCatalogueEntries);
    body += "{}]}";
    QVERIFY_THROWS_EXCEPTION(CatalogueTooLarge, (void)server_records::embyFilms(body, kEmbyContext));
    QVERIFY_THROWS_EXCEPTION(CatalogueTooLarge, (void)server_records::embySeries(body, kEmbyContext));
}

VELMORA_TEST_GUILESS_MAIN(TestServerListReading)
#include "tst_server_list_reading.moc"
