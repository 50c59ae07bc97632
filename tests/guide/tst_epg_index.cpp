/*
 * Checks the guide index that parseXmltv builds from an XMLTV feed: what is on and what comes next
 * for a channel, which empty indexes share storage, and whether lists taken from an index survive
 * it. The look-up rows share one index, built on first use, and differ only in channel id and
 * time. The remaining tests mostly parse small feeds of their own. Answers are compared by title
 * inside an optional, so "nothing found" stays a result of its own.
 */
#include "test_main.h"
#include "data/guide/xmltv_parser.h"

#include "guide_test_support.h"

#include <QTest>

using namespace velmora;
using velmora::test::feed;
using velmora::test::programme;

namespace {

// Builds the moment in UTC because the stamps in guide() carry no offset and are expected to be
// read as UTC. Read as Berlin time, the 08:00 start would fall at 07:00 UTC and every row would be
// an hour off.
QDateTime at(const char *hhmm)
{
    return QDateTime(QDate(2025, 3, 5), QTime::fromString(QString::fromLatin1(hhmm), u"hh:mm"), Qt::UTC);
}

// Channel "c": 08:00-09:00 A, 09:00-10:00 B, gap, 11:00-12:00 C; "overlap": two programmes on at 08:30.
const EpgIndex &guide()
{
    // C is written before A and B on purpose: the expected answers hold only if look-ups do not
    // depend on the order of the feed.
    static const EpgIndex index = parseXmltv(feed(
        programme("c", "20250305110000", "20250305120000", "<title>C</title>")
        + programme("c", "20250305080000", "20250305090000", "<title>A</title>")
        + programme("c", "20250305090000", "20250305100000", "<title>B</title>")
        + programme("overlap", "20250305080000", "20250305100000", "<title>long</title>")
        + programme("overlap", "20250305083000", "20250305090000", "<title>short</title>")
        + "<tv-placeholder/>"));
    return index;
}

std::optional<QString> titleOf(const std::optional<EpgProgramme> &p)
{
    return p ? std::optional<QString>(p->title) : std::nullopt;
}

}  // namespace

class TestEpgIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { velmora::test::pinTimeZone(); }

    void lookUps_data()
    {
        QTest::addColumn<std::optional<QString>>("channel");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<QString>>("onNow");
        QTest::addColumn<std::optional<QString>>("next");
        const std::optional<QString> none;
        const std::optional<QString> c = QStringLiteral("c");
        QTest::addRow("before the first") << c << at("07:00") << none << std::optional<QString>("A");
        QTest::addRow("exact start is on") << c << at("08:00") << std::optional<QString>("A")
                                           << std::optional<QString>("B");
        // A programme covers its start but not its stop. At 09:00 A has just ended and B has just
        // begun, so B is on and next skips ahead to C at 11:00.
        QTest::addRow("exact stop is over") << c << at("09:00") << std::optional<QString>("B")
                                            << std::optional<QString>("C");
        QTest::addRow("in a gap") << c << at("10:30") << none << std::optional<QString>("C");
        QTest::addRow("on before a gap") << c << at("09:30") << std::optional<QString>("B")
                                         << std::optional<QString>("C");
        QTest::addRow("after the last") << c << at("12:00") << none << none;
        // At 08:45 both programmes are running and the one that started first wins. Nothing is
        // next, since both have already started.
        QTest::addRow("overlap: first in list order") << std::optional<QString>("overlap") << at("08:45")
                                                      << std::optional<QString>("long") << none;
        // Ids are matched by case: the feed only knows "c".
        QTest::addRow("unknown id") << std::optional<QString>("C") << at("08:30") << none << none;
        QTest::addRow("absent id") << none << at("08:30") << none << none;
    }
    void lookUps()
    {
        QFETCH(std::optional<QString>, channel);
        QFETCH(QDateTime, now);
        QTEST(titleOf(guide().nowFor(channel, now)), "onNow");
        QTEST(titleOf(guide().nextFor(channel, now)), "next");
    }

    void lookUpReadsTheClock()
    {
        // Without a time argument the look-ups use the system clock. The current programme began a
        // minute ago and runs for an hour more, so a slow run cannot slip past either edge.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray start = now.addSecs(-60).toString(u"yyyyMMddhhmmss").toLatin1();
        const QByteArray stop = now.addSecs(3600).toString(u"yyyyMMddhhmmss").toLatin1();
        const QByteArray later = now.addSecs(7200).toString(u"yyyyMMddhhmmss").toLatin1();
        const EpgIndex index = parseXmltv(feed(programme("c", start, stop, "<title>now</title>")
                                               + programme("c", stop, later, "<title>next</title>")));
        QCOMPARE(titleOf(index.nowFor(QStringLiteral("c"))), std::optional<QString>("now"));
        QCOMPARE(titleOf(index.nextFor(QStringLiteral("c"))), std::optional<QString>("next"));
    }

    void emptyIndexIsShared()
    {
        QVERIFY(EpgIndex().sharesStorageWith(EpgIndex::empty()));
        // A channel without programmes adds nothing, so the parser's result must be the shared
        // empty index too.
        const EpgIndex noChannels = parseXmltv("<tv><channel id=\"a\"/></tv>");
        QVERIFY(noChannels.isEmpty());
        QVERIFY(noChannels.sharesStorageWith(EpgIndex::empty()));
        QVERIFY(!guide().isEmpty());
        QCOMPARE(EpgIndex::empty().byChannel().value("c").size(), 0);
        QVERIFY(!EpgIndex::empty().nowFor(QStringLiteral("c"), at("08:00")));
    }

    void viewsOutliveTheIndex()
    {
        // Both are declared outside the block so that they are read after the index is destroyed.
        // They must keep the text alive themselves, or the titles below would dangle.
        EpgIndex::Programmes list;
        EpgIndex::ChannelMap map = EpgIndex::empty().byChannel();
        {
            const EpgIndex index = parseXmltv(feed(programme("c", "20250305080000", "20250305090000",
                                                             "<title>kept</title><desc>text</desc>")));
            list = index.byChannel().value("c");
            map = index.byChannel();
        }
        QCOMPARE(list.at(0).title, u"kept");
        QCOMPARE(map.keys(), QStringList{"c"});
        QStringList titles;
        for (const auto &[id, programmes] : map) {
            for (const EpgProgramme &p : programmes)
                titles.append(id + ":" + p.title + ":" + p.desc.value_or(QString()));
        }
        QCOMPARE(titles, QStringList{"c:kept:text"});
    }

    void memoryEstimateCoversTheText()
    {
        const QByteArray desc(5000, 'd');
        const EpgIndex index = parseXmltv(
            feed(programme("c", "20250305080000", "20250305090000", "<title>t</title><desc>" + desc + "</desc>")));
        QVERIFY(index.memoryBytes() >= 5000);
        QVERIFY(index.memoryBytes() < 5000 + 16384);  // text is held in whole pages
        QCOMPARE(index.programmeCount(), 1);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestEpgIndex)
#include "tst_epg_index.moc"
