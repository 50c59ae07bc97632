/*
 * Holds LineUp to a plain QList<Channel> as its reference. The same playlist bytes go once through
 * M3uParser::parse and channelsFromPlaylist and once through M3uParser::lineUp, and compareLineUp
 * then walks both results row by row. Other tests build line-ups from hand-made records, derive
 * subsets and reordered picks from them, and look ids up through LineUpIds. Derived line-ups are
 * compared in the same way with lists built by the same index rule, so a wrong row mapping shows
 * up as a differing field.
 */
#include "test_main.h"
#include "data/line_up.h"
#include "data/line_up_ids.h"
#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

#include <future>

using namespace velmora;

namespace {

// A missing fixture ends the run through qFatal. QVERIFY can't be used here, as it leaves with a
// bare return and this function has to return a value.
QByteArray realPlaylist(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/real/m3u/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Absent and empty optional texts are told apart: an empty value is not a missing one.
void compareOptionalText(const std::optional<QString> &actual, const std::optional<QString> &expected, const char *field,
                 qsizetype row)
{
    // Built as a named variable so that the pointer from constData() stays valid for the checks
    // below.
    const QByteArray where = QByteArray(field) + " of row " + QByteArray::number(row);
    QVERIFY2(actual.has_value() == expected.has_value(), where.constData());
    if (expected)
        QVERIFY2(*actual == *expected, (where + ": " + actual->toUtf8() + " != " + expected->toUtf8()).constData());
}

// Every field of every row, whole and column by column.
void compareLineUp(const LineUp &lineUp, const QList<Channel> &expected)
{
    // A size mismatch returns here, so the loop doesn't ask either side for a row it lacks.
    QCOMPARE(lineUp.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Channel actual = lineUp.at(i);
        const Channel &want = expected.at(i);
        QCOMPARE(actual.id, want.id);
        QCOMPARE(actual.providerId, want.providerId);
        QCOMPARE(actual.name, want.name);
        QCOMPARE(actual.url, want.url);
        compareOptionalText(actual.logo, want.logo, "logo", i);
        compareOptionalText(actual.group, want.group, "group", i);
        compareOptionalText(actual.epgChannelId, want.epgChannelId, "guide id", i);
        compareOptionalText(actual.seriesKey, want.seriesKey, "series key", i);
        QCOMPARE(actual.streamId, want.streamId);
        QCOMPARE(actual.startMs, want.startMs);
        QCOMPARE(actual.catchup, want.catchup);
        QCOMPARE(actual.archiveDays, want.archiveDays);

        // From here on the same row is read through the single-column accessors, which must agree
        // with the channel that at() gave as a whole.
        QCOMPARE(lineUp.id(i), want.id);
        // The temporary from toUtf8() lives until the comparison is done, so the view into it
        // stays valid.
        QCOMPARE(lineUp.idUtf8(i), QByteArrayView(want.id.toUtf8()));
        QCOMPARE(lineUp.name(i), want.name);
        QCOMPARE(lineUp.nameUtf8(i).toString(), want.name);
        // group(i) gives an empty string both for a missing group and for an empty one;
        // hasGroup(i) is what keeps the two apart.
        QCOMPARE(lineUp.hasGroup(i), want.group.has_value());
        QCOMPARE(lineUp.group(i), want.group.value_or(QString()));
        compareOptionalText(lineUp.logo(i), want.logo, "logo column", i);
        compareOptionalText(lineUp.epgChannelId(i), want.epgChannelId, "guide id column", i);
    }
}

}  // namespace

class TestLineUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsChannelList_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addRow("argentina") << realPlaylist("free-tv-argentina.m3u8");
        QTest::addRow("australia") << realPlaylist("free-tv-australia.m3u8");
        QTest::addRow("belgium") << realPlaylist("free-tv-belgium.m3u8");
        // What real playlists hold at their edges: empty and missing attributes, addresses without a '/' or
        // with one in their query, no name at all, non-ASCII texts and bytes that are no UTF-8.
        QTest::addRow("edges") << QByteArray(
            "\xEF\xBB\xBF#EXTM3U\r\n"
            "#EXTINF:-1 tvg-id=\"\" tvg-logo=\"\" group-title=\"\",Empty attributes\r\n"
            "http://a.example/live/1.ts\r\n"
            "#EXTINF:-1,No attributes\n"
            "rtmp-no-slash\n"
            "#EXTINF:-1 tvg-logo=\"logo.png\" group-title=\"News\",Query path\n"
            "http://b.example/play?u=x/y/z&id=3\n"
            "#EXTINF:-1 tvg-name=\"From tvg-name\" group-title=\"News\",\n"
            "http://b.example/\n"
            "#EXTINF:-1 group-title=\"AR | \xD8\xA3\xD8\xAE\xD8\xA8\xD8\xA7\xD8\xB1\",Caf\xC3\xA9 \xE2\x93\x8E\n"
            "http://c.example/\xC3\xA9t\xC3\xA9/2.m3u8\n"
            "#EXTINF:-1 tvg-logo=\"http://l.example/\xFF\xFE/x.png\" group-title=\"Bad \xC3\",Bad \xE2\x82\n"
            "http://c.example/\xE2/3.ts\n"
            "#EXTINF:-1,\n"
            "/\n");
        // No bytes at all: both routes have to give zero rows.
        QTest::addRow("empty") << QByteArray();
    }
    void sameAsChannelList()
    {
        QFETCH(QByteArray, playlist);
        // The reference route: parsed entries turned into channels one by one, with the same
        // source id as the line-up gets below.
        const QList<Channel> expected = channelsFromPlaylist(M3uParser::parse(QByteArrayView(playlist)),
                                                             QStringLiteral("src"));
        const LineUp lineUp = M3uParser::lineUp(QByteArrayView(playlist), QStringLiteral("src"));
        compareLineUp(lineUp, expected);
        // Guards against an empty pass: two empty results would compare equal, so each row but
        // "empty" must yield channels. Comparing with a QByteArray compares the characters of the
        // tag, not pointers.
        if (QTest::currentDataTag() != QByteArray("empty"))
            QVERIFY(!expected.isEmpty());
        // The same from the records, as hand-made lists take it.
        compareLineUp(LineUp(expected), expected);
    }

    // Three records that fill different optional fields: a film with a start position, an episode
    // with a series key, and a live channel with stream id, guide id and catch-up. Side by side,
    // they show whether a value leaks from one row into a neighbour that has none.
    void recordsOfEveryKind()
    {
        Channel film;
        film.id = QStringLiteral("emby1:vod:42");
        film.providerId = QStringLiteral("emby1");
        film.name = QStringLiteral("A film");
        film.url = QStringLiteral("http://emby.example/Videos/42/stream?api_key=k");
        film.logo = QStringLiteral("http://emby.example/Items/42/Images/Primary");
        film.startMs = 61'000;
        // The episode keeps the film's provider, name, address and logo, so two rows hold equal
        // texts under different ids.
        Channel episode = film;
        episode.id = QStringLiteral("emby1:episode:7");
        episode.seriesKey = QStringLiteral("emby1:series:3");
        // Cleared because the copy brought the film's 61000 along; this row has to report no start
        // position.
        episode.startMs.reset();
        Channel live;
        live.id = QStringLiteral("x1:1001");
        live.providerId = QStringLiteral("x1");
        live.name = QString();
        live.url = QStringLiteral("http://panel.example:8080/live/u/p/1001.ts");
        // The group is present but holds a null string. It must come back as present; QString
        // equality treats null and empty alike, so only has_value() can reveal a loss.
        live.group = QString();
        live.streamId = 1001;
        live.epgChannelId = QStringLiteral("one.uk");
        live.catchup = true;
        live.archiveDays = 7;
        const QList<Channel> records{film, episode, live};
        const LineUp lineUp(records);
        compareLineUp(lineUp, records);
        QCOMPARE(lineUp.indexOfId(QStringLiteral("x1:1001")), 2);
        // "x1:100" is the beginning of "x1:1001", so this fails if ids are matched by prefix
        // instead of whole.
        QCOMPARE(lineUp.indexOfId(QStringLiteral("x1:100")), -1);
    }

    void subsetsShareTheTexts()
    {
        const QByteArray playlist = realPlaylist("free-tv-australia.m3u8");
        const QList<Channel> all = channelsFromPlaylist(M3uParser::parse(QByteArrayView(playlist)), QStringLiteral("s"));
        LineUp lineUp = M3uParser::lineUp(QByteArrayView(playlist), QStringLiteral("s"));
        const LineUp odd = lineUp.filtered([](qsizetype i) { return i % 2 == 1; });
        // A subset of a subset: row 0 of tail is row 2 of odd, which is row 5 of the full line-up.
        const LineUp tail = odd.mid(2);
        QList<Channel> expectedOdd;
        for (qsizetype i = 1; i < all.size(); i += 2)
            expectedOdd << all[i];
        compareLineUp(odd, expectedOdd);
        compareLineUp(tail, expectedOdd.mid(2));
        // A filter that keeps each row has to share its data with the source, while one that drops
        // rows must not report itself as shared.
        QVERIFY(lineUp.filtered([](qsizetype) { return true; }).isSharedWith(lineUp));
        QVERIFY(!odd.isSharedWith(lineUp));
        // The subsets keep the texts after the line-up they came from is gone, on any thread.
        lineUp.clear();
        QVERIFY(lineUp.isEmpty());
        // The lambda captures tail by value, so the worker reads through its own copy, and get()
        // waits for it to finish before the result is used.
        const QList<Channel> fromWorker = std::async(std::launch::async, [tail] { return tail.toList(); }).get();
        compareLineUp(tail, fromWorker);
        // The worker's list came from tail itself and would agree with it even if both were wrong,
        // so the list built before the clear is checked too.
        compareLineUp(tail, expectedOdd.mid(2));
    }

    // Rows picked in another order (favourites), then filtered keeping them all, stay in the picked order;
    // the groups a subset reports are its line-up's.
    void pickedRowsKeepTheirOrder()
    {
        const QByteArray playlist = realPlaylist("free-tv-australia.m3u8");
        const QList<Channel> all = channelsFromPlaylist(M3uParser::parse(QByteArrayView(playlist)), QStringLiteral("s"));
        const LineUp lineUp = M3uParser::lineUp(QByteArrayView(playlist), QStringLiteral("s"));
        std::vector<qsizetype> backwards;
        QList<Channel> expected;
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            backwards.push_back(i);
            expected << all[i];
        }
        const LineUp reversed = lineUp.picked(backwards);
        compareLineUp(reversed, expected);
        compareLineUp(reversed.filtered([](qsizetype) { return true; }), expected);
        // A pick may repeat a row and need not be sorted: {2, 0, 2} gives three rows, the first
        // and last of them equal.
        compareLineUp(lineUp.picked({2, 0, 2}), {all[2], all[0], all[2]});
        QVERIFY(lineUp.picked({}).isEmpty());
        for (qsizetype i = 0; i < reversed.size(); ++i) {
            // groupIndex(i) points into the group texts that groupText() reads, and it is
            // non-negative exactly when the row has a group.
            QCOMPARE(reversed.groupText(reversed.groupIndex(i)), reversed.group(i));
            QCOMPARE(reversed.groupIndex(i) >= 0, reversed.hasGroup(i));
        }
        QCOMPARE(reversed.groupCount(), lineUp.groupCount());
    }

    // Ids looked up over the line-up's own texts: a repeated id takes its first or its last row, as asked;
    // an id that is a prefix of another, or absent, is not found.
    void idsFindTheirRow()
    {
        QList<Channel> channels;
        for (int i = 0; i < 5000; ++i) {
            Channel c;
            c.id = QStringLiteral("s:%1").arg(i);
            c.name = QStringLiteral("Channel %1").arg(i);
            channels << c;
        }
        // This replaces "s:10", so that id no longer exists. Its UTF-8 form is longer than its
        // count of characters, which tells bytes and characters apart in the lookup.
        channels[10].id = QStringLiteral("ü:é");
        // Now rows 7 and 4000 both hold "s:7", and "s:4000" is gone.
        channels[4000].id = QStringLiteral("s:7");  // again, later
        const LineUp lineUp(channels);
        const LineUpIds first(lineUp);
        const LineUpIds last(lineUp, LineUpIds::Repeated::last);
        QCOMPARE(first.indexOf(QStringLiteral("s:7")), 7);
        QCOMPARE(last.indexOf(QStringLiteral("s:7")), 4000);
        QCOMPARE(first.indexOf(QStringLiteral("ü:é")), 10);
        QCOMPARE(first.find(QStringLiteral("s:4999"))->name, QStringLiteral("Channel 4999"));
        QCOMPARE(first.indexOf(QStringLiteral("s:")), -1);
        QCOMPARE(first.indexOf(QStringLiteral("s:10")), -1);  // its row holds "ü:é"
        QVERIFY(!first.find(QStringLiteral("gone")));
        // Samples rows 0, 37, 74 and so on up to 4995. Rows 10 and 4000 are excluded because their
        // ids no longer follow from their numbers.
        for (int i = 0; i < 5000; i += 37) {
            if (i != 10 && i != 4000)
                QCOMPARE(first.indexOf(QStringLiteral("s:%1").arg(i)), i);
        }
        const LineUp odd = lineUp.filtered([](qsizetype i) { return i % 2 == 1; });
        // The index counts rows of the subset: "s:9" is row 9 of the full line-up but row (9 - 1)
        // / 2 = 4 among the odd ones.
        QCOMPARE(LineUpIds(odd).indexOf(QStringLiteral("s:9")), 4);
        QCOMPARE(LineUpIds().indexOf(QStringLiteral("s:1")), -1);
        // "s:1" is in this line-up at row 1, yet an unindexed lookup answers -1, just as the
        // default-constructed one does.
        QCOMPARE(LineUpIds::unindexed(lineUp).indexOf(QStringLiteral("s:1")), -1);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLineUp)
#include "tst_line_up.moc"
