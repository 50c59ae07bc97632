#include "test_main.h"
#include "data/guide/xmltv_background.h"
#include "data/guide/xmltv_parser.h"

#include "guide_test_support.h"
#include "task_wait.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace velmora;
using velmora::test::runTask;
using velmora::test::feed;
using velmora::test::programme;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

const QDateTime kEpoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

QByteArray readFixture(const QString &name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/real/xmltv/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

EpgProgramme only(const EpgIndex &index)
{
    if (index.byChannel().size() != 1 || index.byChannel().valueAt(0).size() != 1)
        qFatal("expected exactly one programme");
    return index.byChannel().valueAt(0).at(0);
}

EpgProgramme parseOne(const QByteArray &children)
{
    return only(parseXmltv(feed(programme("c", "20250305080000 +0000", "20250305090000 +0000", children))));
}

// Per channel, in first-appearance order, the number of programmes that have channel, start and stop:
// counted by Qt's own reader, as a check on the parse of real feeds.
QList<QPair<QString, int>> keptProgrammesPerChannel(const QByteArray &bytes)
{
    QList<QPair<QString, int>> counts;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.qualifiedName() != u"programme")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (!a.hasAttribute(QStringLiteral("channel")) || !a.hasAttribute(QStringLiteral("start"))
            || !a.hasAttribute(QStringLiteral("stop")))
            continue;
        const QString channel = a.value(QStringLiteral("channel")).toString();
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto &c) { return c.first == channel; });
        if (it == counts.end())
            counts.append({channel, 1});
        else
            ++it->second;
    }
    if (xml.hasError())
        qFatal("fixture is not well-formed: %s", qPrintable(xml.errorString()));
    return counts;
}

}  // namespace

class TestXmltvParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { velmora::test::pinTimeZone(); }

    void times_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QDateTime>("expected");
        QTest::addRow("blank and offset") << QByteArray("20250305080000 +0100") << utc(2025, 3, 5, 7, 0);
        QTest::addRow("offset with no blank") << QByteArray("20250305080000+0100") << utc(2025, 3, 5, 7, 0);
        QTest::addRow("no offset is UTC") << QByteArray("20250305080000") << utc(2025, 3, 5, 8, 0);
        QTest::addRow("negative offset") << QByteArray("20250305080000 -0530") << utc(2025, 3, 5, 13, 30);
        QTest::addRow("white space around") << QByteArray("  20250305080000   +0100 ") << utc(2025, 3, 5, 7, 0);
        QTest::addRow("leap day") << QByteArray("20240229235959 +0000") << utc(2024, 2, 29, 23, 59, 59);
        QTest::addRow("twelve digits") << QByteArray("202503050800 +0100") << kEpoch;
        QTest::addRow("zone name") << QByteArray("20250305080000 BST") << kEpoch;
        QTest::addRow("offset with colon") << QByteArray("20250305080000 +01:00") << kEpoch;
        QTest::addRow("offset of three digits") << QByteArray("20250305080000 +010") << kEpoch;
        QTest::addRow("fifteen digits") << QByteArray("202503050800001") << kEpoch;
        QTest::addRow("month 13") << QByteArray("20251305080000 +0000") << kEpoch;
        QTest::addRow("30 February") << QByteArray("20250230080000 +0000") << kEpoch;
        QTest::addRow("hour 24") << QByteArray("20250305240000 +0000") << kEpoch;
        QTest::addRow("letters") << QByteArray("2025O305080000 +0000") << kEpoch;
        QTest::addRow("empty") << QByteArray("") << kEpoch;
        QTest::addRow("non-ASCII digits") << QByteArray("２０２５0305080000") << kEpoch;
    }
    void times()
    {
        QFETCH(QByteArray, start);
        QFETCH(QDateTime, expected);
        const EpgProgramme p = only(parseXmltv(feed(programme("c", start, "20250305090000 +0000"))));
        QCOMPARE(p.start.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        // Read times are held in local time, the unreadable one as the epoch in UTC.
        QCOMPARE(p.start.timeSpec(), expected == kEpoch ? Qt::UTC : Qt::LocalTime);
        QCOMPARE(p.stop, utc(2025, 3, 5, 9, 0));
    }

    void localTimeIsTheZones()
    {
        const EpgProgramme p = parseOne("<title>x</title>");
        QCOMPARE(p.start.time(), QTime(9, 0));  // 08:00 UTC in Berlin in March
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("children");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("desc");
        QTest::addColumn<std::optional<QString>>("rating");
        const std::optional<QString> none;
        QTest::addRow("plain") << QByteArray("<title>News</title><desc>Daily.</desc>") << "News"
                               << std::optional<QString>("Daily.") << none;
        QTest::addRow("nested markup and CDATA")
            << QByteArray("<title>\n  Late <b>night <i>live</i></b> <![CDATA[<show>]]> \n</title>")
            << "Late night live <show>" << none << none;
        QTest::addRow("two titles take the first")
            << QByteArray("<title lang=\"de\">Nachrichten</title><title lang=\"en\">News</title>") << "Nachrichten"
            << none << none;
        QTest::addRow("white-space description") << QByteArray("<title>a</title><desc> \n\t </desc>") << "a"
                                                  << none << none;
        QTest::addRow("empty first description hides the second")
            << QByteArray("<desc></desc><desc>second</desc>") << "" << none << none;
        QTest::addRow("desc before title") << QByteArray("<desc>d</desc><title>t</title>") << "t"
                                           << std::optional<QString>("d") << none;
        QTest::addRow("no title") << QByteArray("<desc>d</desc>") << "" << std::optional<QString>("d") << none;
        QTest::addRow("title not a direct child") << QByteArray("<sub><title>deep</title></sub>") << "" << none
                                                  << none;
        QTest::addRow("prefixed name is another element") << QByteArray("<x:title xmlns:x=\"u\">p</x:title>")
                                                           << "" << none << none;
        QTest::addRow("name case counts") << QByteArray("<Title>T</Title>") << "" << none << none;
        QTest::addRow("entities and non-ASCII")
            << QByteArray("<title>Tom &amp; Jerry &#x2013; Größe</title>") << "Tom & Jerry – Größe" << none << none;
        QTest::addRow("non-breaking spaces trimmed") << QByteArray("<title>\xc2\xa0" "Kino\xc2\xa0</title>")
                                                     << "Kino" << none << none;
        QTest::addRow("rating") << QByteArray("<rating system=\"MPAA\"><value> PG-13 </value></rating>") << ""
                                << none << std::optional<QString>("PG-13");
        QTest::addRow("rating without value") << QByteArray("<rating system=\"MPAA\"><icon src=\"x\"/></rating>")
                                              << "" << none << none;
        QTest::addRow("only the first rating counts")
            << QByteArray("<rating/><rating><value>18</value></rating>") << "" << none << none;
        QTest::addRow("first value of the rating")
            << QByteArray("<rating><value>12</value><value>16</value></rating>") << "" << none
            << std::optional<QString>("12");
        QTest::addRow("value not under rating") << QByteArray("<value>7</value>") << "" << none << none;
        QTest::addRow("empty rating value") << QByteArray("<rating><value>  </value></rating>") << "" << none
                                            << none;
    }
    void texts()
    {
        QFETCH(QByteArray, children);
        const EpgProgramme p = parseOne(children);
        QTEST(p.title, "title");
        QTEST(p.desc, "desc");
        QTEST(p.rating, "rating");
    }

    void programmesMissingAttributesAreSkipped()
    {
        const EpgIndex index = parseXmltv(feed(
            "<programme start=\"20250305080000\" stop=\"20250305090000\"><title>no channel</title></programme>"
            "<programme channel=\"a\" stop=\"20250305090000\"><title>no start</title></programme>"
            "<programme channel=\"a\" start=\"20250305080000\"><title>no stop</title></programme>"
            "<programme channel=\"\" start=\"\" stop=\"\"><title>empty values count</title></programme>"));
        QCOMPARE(index.byChannel().keys(), QStringList{QString()});
        const EpgProgramme p = index.byChannel().value(QString()).at(0);
        QCOMPARE(p.title, u"empty values count");
        QCOMPARE(p.start, kEpoch);
    }

    void channelsKeepFeedOrderAndExactIds()
    {
        const EpgIndex index = parseXmltv(feed(
            "<channel id=\"ignored\"><display-name>x</display-name></channel>"
            + programme("zeta", "20250305100000", "20250305110000", "<title>z2</title>")
            + programme(" alpha", "20250305080000", "20250305090000")
            + programme("zeta", "20250305080000", "20250305090000", "<title>z1</title>")
            + programme("Zeta", "20250305080000", "20250305090000")
            + "<group>" + programme("nested", "20250305080000", "20250305090000") + "</group>"));
        QCOMPARE(index.byChannel().keys(), (QStringList{"zeta", " alpha", "Zeta", "nested"}));
        const EpgIndex::Programmes zeta = index.byChannel().value("zeta");
        QCOMPARE(zeta.size(), 2);
        QCOMPARE(zeta.at(0).title, u"z1");  // sorted by start
        QCOMPARE(zeta.at(1).title, u"z2");
        QVERIFY(!index.byChannel().contains("alpha"));
    }

    void unreadableStartSortsFirst()
    {
        const EpgIndex index = parseXmltv(feed(programme("c", "20250305080000", "20250305090000", "<title>b</title>")
                                               + programme("c", "garbage", "20250305090000", "<title>a</title>")));
        const EpgIndex::Programmes list = index.byChannel().value("c");
        QCOMPARE(list.at(0).title, u"a");
        QCOMPARE(list.at(0).start, kEpoch);
    }

    void badInputGivesTheEmptyIndex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = feed(programme("c", "20250305080000", "20250305090000"));
        QTest::addRow("empty body") << QByteArray();
        QTest::addRow("white space only") << QByteArray(" \n ");
        QTest::addRow("not XML") << QByteArray("<html><body>404 Not Found");
        QTest::addRow("mismatched tags") << QByteArray("<tv><programme></tv></programme>");
        QTest::addRow("truncated") << good.left(good.size() - 8);
        QTest::addRow("second root") << good + "<tv/>";
        QTest::addRow("a stray character and mismatched tags")
            << feed(programme("c", "20250305080000", "20250305090000", "<title>Tom & Jerry</title>") + "</channel>");
        QTest::addRow("a stray character after a truncation") << good.left(good.size() - 8) + "\x1b";
        QTest::addRow("gzip bytes") << readFixture("iptvx-one-content.xml.gz");
        QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY l0 \"lol\">";
        for (int i = 1; i < 10; ++i)
            bomb += "<!ENTITY l" + QByteArray::number(i) + " \"" + QByteArray("&l").append(QByteArray::number(i - 1))
                        .append(';').repeated(10) + "\">";
        bomb += "]><tv><programme channel=\"c\" start=\"1\" stop=\"1\"><title>&l9;</title></programme></tv>";
        QTest::addRow("billion laughs") << bomb;
        QTest::addRow("truncated real feed") << readFixture("iptvx-one-content.xml").left(100'000);
    }
    void badInputGivesTheEmptyIndex()
    {
        QFETCH(QByteArray, bytes);
        const EpgIndex index = parseXmltv(bytes);
        QVERIFY(index.isEmpty());
        QVERIFY(index.sharesStorageWith(EpgIndex::empty()));
        // readXmltv says why instead, once and for all: the same feed would fail the same way.
        try {
            (void)readXmltv(bytes);
            QFAIL("bad input was read");
        } catch (const Exception &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("The guide")), qPrintable(e.message()));
            QVERIFY(!e.isTransient());
        }
    }

    // One stray character costs the guide that character, never its programmes.
    void strayCharactersAreMended_data()
    {
        QTest::addColumn<QByteArray>("children");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("desc");
        const std::optional<QString> none;
        QTest::addRow("ESC in a description") << QByteArray("<title>News</title><desc>Live\x1b from Rome</desc>")
                                              << "News" << std::optional<QString>("Live from Rome");
        QTest::addRow("invalid char value 26") << QByteArray("<title>Film\x1a</title>") << "Film" << none;
        QTest::addRow("NUL byte") << QByteArray("<title>a\0b</title>", 18) << "ab" << none;
        QTest::addRow("U+FFFF") << QByteArray("<title>a\xEF\xBF\xBF" "b</title>") << "ab" << none;
        QTest::addRow("a reference to ESC") << QByteArray("<title>a&#27;b&#x1B;c</title>") << "abc" << none;
        QTest::addRow("Tom & Jerry") << QByteArray("<title>Tom & Jerry</title>") << "Tom & Jerry" << none;
        QTest::addRow("& ending a text") << QByteArray("<title>Rock &</title><desc>&&</desc>") << "Rock &"
                                         << std::optional<QString>("&&");
        QTest::addRow("& before a word") << QByteArray("<title>R&B night</title>") << "R&B night" << none;
        QTest::addRow("entities beside a stray &")
            << QByteArray("<title>Tom & Jerry &amp; &#38; &#x26; &lt;3</title>") << "Tom & Jerry & & & <3" << none;
        QTest::addRow("HTML character names") << QByteArray("<title>Caf&eacute;&nbsp;&amp; Bar&hellip;</title>")
                                              << QString::fromUtf8("Café\u00a0& Bar…") << none;
        QTest::addRow("a name nobody defines") << QByteArray("<title>&foo; bar</title>") << "&foo; bar" << none;
        QTest::addRow("a reference cut short") << QByteArray("<title>&#12a; &#; &amp</title>") << "&#12a; &#; &amp"
                                               << none;
        QTest::addRow("CDATA keeps its text") << QByteArray("<title><![CDATA[Tom &amp; Jerry\x1b]]> & co</title>")
                                              << "Tom &amp; Jerry & co" << none;
        QTest::addRow("in an attribute") << QByteArray("<title lang=\"en&fr\x1b\">Both</title>") << "Both" << none;
    }
    void strayCharactersAreMended()
    {
        QFETCH(QByteArray, children);
        const EpgIndex index = readXmltv(feed(programme("c", "20250305080000", "20250305090000", "<title>before</title>")
                                              + "<!-- a & b -->\n"
                                              + programme("c", "20250305090000", "20250305100000", children)
                                              + programme("c", "20250305100000", "20250305110000", "<title>after</title>")));
        const EpgIndex::Programmes list = index.byChannel().value("c");
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).title, u"before");
        QTEST(list.at(1).title, "title");
        QTEST(list.at(1).desc, "desc");
        QCOMPARE(list.at(1).start, utc(2025, 3, 5, 9, 0));
        QCOMPARE(list.at(2).title, u"after");
    }

    void strayCharactersInAttributes()
    {
        const EpgIndex index = readXmltv(feed(programme("news&sport", "20250305080000\x1b", "20250305090000")
                                              + programme("news&amp;sport", "20250305090000", "20250305100000")));
        const EpgIndex::Programmes list = index.byChannel().value("news&sport");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).start, utc(2025, 3, 5, 8, 0));
    }

    void mendsFollowTheDocumentType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        const QByteArray show = programme("c", "1", "1", "<title>a&k;b &nbsp;c&x;d & e</title>");
        // Entities of its own read as declared.
        QTest::addRow("internal subset") << "<?xml version=\"1.0\"?><!DOCTYPE tv [<!-- ] & --><!ENTITY k \"Kay\">]>"
                                            "<tv>" + show + "</tv>"
                                         << QString::fromUtf8("aKayb \u00a0c&x;d & e");
        // An external subset could declare any name: XML skips what it cannot know, as it does in a feed
        // without a stray character.
        QTest::addRow("external subset") << "<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"xmltv.dtd\"><tv>" + show
                                                + "</tv>"
                                         << QString::fromUtf8("ab \u00a0cd & e");
        QTest::addRow("standalone with an external subset")
            << "<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE tv SYSTEM \"xmltv.dtd\"><tv>" + show + "</tv>"
            << QString::fromUtf8("a&k;b \u00a0c&x;d & e");
        QTest::addRow("ISO-8859-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv>"
                                           + programme("c", "1", "1", "<title>caf\xe9 &eacute;\x1b & co</title>") + "</tv>"
                                    << QString::fromUtf8("café é & co");
    }
    void mendsFollowTheDocumentType()
    {
        QFETCH(QByteArray, bytes);
        QTEST(only(readXmltv(bytes)).title, "title");
    }

    void htmlNamesWhereXmlSkipsThem()
    {
        // Well-formed with an external subset: XML skips the reference, the guide reads the HTML character.
        const EpgIndex index = readXmltv("<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"xmltv.dtd\"><tv>"
                                         + programme("c", "1", "1", "<title>Caf&eacute;&nbsp;Rom&x;a</title>") + "</tv>");
        QCOMPARE(only(index).title, QString::fromUtf8("Café\u00a0Roma"));
    }

    void mendsAcrossTheReadersSlices()
    {
        // The reader hands expat 64 KiB at a time: the boundary falls at every place of a text of entities
        // and stray characters in turn.
        constexpr qsizetype kSlice = 65536;
        const QByteArray title = "x&amp;&#x26;&eacute;& \x1b!";
        for (qsizetype back = 0; back <= title.size(); ++back) {
            const QByteArray head = "<tv>\n<programme channel=\"c\" start=\"1\" stop=\"1\"><title>pad</title><desc>";
            const QByteArray tail = "</desc></programme>\n<programme channel=\"c\" start=\"2\" stop=\"2\"><title>";
            const QByteArray filler(kSlice - back - head.size() - tail.size(), 'x');
            const QByteArray bytes = head + filler + tail + title + "</title></programme>\n</tv>";
            QCOMPARE(bytes.indexOf(title), kSlice - back);
            const EpgIndex::Programmes list = readXmltv(bytes).byChannel().value("c");
            QCOMPARE(list.size(), 2);
            QCOMPARE(list.at(1).title, QString::fromUtf8("x&&é& !"));
        }
    }

    void externalEntityIsNeverRead()
    {
        // With no external subset read, the reference is skipped, and nothing outside the feed is opened.
        const EpgIndex index = parseXmltv(
            "<?xml version=\"1.0\"?><!DOCTYPE tv SYSTEM \"http://127.0.0.1:9/xmltv.dtd\">"
            "<tv><programme channel=\"c\" start=\"1\" stop=\"1\"><title>a&x;b</title></programme></tv>");
        QCOMPARE(only(index).title, u"ab");
        const EpgIndex declared = parseXmltv(
            "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
            "<tv><programme channel=\"c\" start=\"1\" stop=\"1\"><title>a&x;b</title></programme></tv>");
        QCOMPARE(only(declared).title, u"ab");
    }

    void entityTextLongerThanTheFeed()
    {
        // The text outgrows the room reserved for it from the feed's size.
        const QByteArray bytes = "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY k \"" + QByteArray(1000, 'k')
            + "\">]><tv><programme channel=\"c\" start=\"1\" stop=\"1\"><title>"
            + QByteArray("&k;").repeated(20) + "</title><desc>&k;</desc></programme></tv>";
        const EpgProgramme p = only(parseXmltv(bytes));
        QCOMPARE(p.title, QString(20'000, u'k'));
        QCOMPARE(p.desc, std::optional<QString>(QString(1000, u'k')));
    }

    void deepShapesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        const QByteArray open = "<programme channel=\"c\" start=\"20250305080000\" stop=\"20250305090000\">";
        const auto nestedIn = [](int levels, const QByteArray &inner) {
            return "<tv>" + QByteArray("<a>").repeated(levels - 1) + inner + QByteArray("</a>").repeated(levels - 1)
                + "</tv>";
        };
        QTest::addRow("programme inside programme")
            << feed(open + "<title>outer " + open + "<title>inner</title></programme></title></programme>")
            << "programme inside another programme";
        QTest::addRow("unclosed programmes") << "<tv>" + open.repeated(100'000) << "programme inside another programme";
        QTest::addRow("200,000 levels") << nestedIn(200'000, programme("c", "20250305080000", "20250305090000"))
                                        << "more than 1024 deep";
        QTest::addRow("1,025 levels") << nestedIn(1025, "<b/>") << "more than 1024 deep";
        QTest::addRow("unclosed, 200,000 levels") << "<tv>" + QByteArray("<a>").repeated(200'000)
                                                  << "more than 1024 deep";
    }
    void deepShapesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        try {
            (void)readXmltv(bytes);
            QFAIL("the feed was read");
        } catch (const Exception &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("The guide")) && e.message().contains(words),
                     qPrintable(e.message()));
        }
    }

    void deepButBoundedNesting()
    {
        // The root and a programme's title count: 1,024 levels in all.
        const int wrappers = 1024 - 3;
        const QByteArray deep = "<tv>" + QByteArray("<a>").repeated(wrappers)
            + programme("c", "20250305080000", "20250305090000") + QByteArray("</a>").repeated(wrappers) + "</tv>";
        QCOMPARE(only(readXmltv(deep)).title, u"x");
    }

    void invalidUtf8IsReplaced()
    {
        const EpgIndex index = readXmltv(feed(programme("c", "20250305080000", "20250305090000",
                                                        "<title>caf\xe9</title><desc>\xF0\x9F\xff ok</desc>")
                                              + programme("c", "20250305090000", "20250305100000")));
        const EpgIndex::Programmes list = index.byChannel().value("c");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).title, QString::fromUtf8("caf\uFFFD"));
        QCOMPARE(list.at(0).desc, std::optional<QString>(QString::fromUtf8("\uFFFD\uFFFD ok")));
        // A feed that declares another encoding is decoded as it says.
        const EpgIndex latin = readXmltv("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv>"
                                         + programme("c", "20250305080000", "20250305090000", "<title>caf\xe9</title>")
                                         + "</tv>");
        QCOMPARE(only(latin).title, QString::fromUtf8("caf\u00e9"));
    }

    void realFeeds_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = QDir(QStringLiteral(VELMORA_FIXTURES_DIR "/real/xmltv"))
                                      .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 10);
        for (const QString &name : names)
            QTest::addRow("%s", qPrintable(name)) << name;
    }
    void realFeeds()
    {
        QFETCH(QString, name);
        const QByteArray bytes = readFixture(name);
        const EpgIndex index = parseXmltv(bytes);
        const auto expected = keptProgrammesPerChannel(bytes);
        QCOMPARE(index.byChannel().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(index.byChannel().keyAt(i), expected[i].first);
            const EpgIndex::Programmes list = index.byChannel().valueAt(i);
            QCOMPARE(list.size(), expected[i].second);
            for (qsizetype p = 1; p < list.size(); ++p)
                QVERIFY(list.startMs(p - 1) <= list.startMs(p));
        }
    }

    void parsesOnWorkers()
    {
        const QByteArray bytes = readFixture("epgshare01-content.xml");
        const EpgIndex here = parseXmltv(bytes);
        // Both run at once on their workers.
        QCoro::Task<EpgIndex> first = readXmltvInBackground(bytes);
        QCoro::Task<EpgIndex> second = readXmltvInBackground(readFixture("iptvx-one-content.xml"));
        const EpgIndex there = runTask(std::move(first)).value();
        QCOMPARE(there.byChannel().keys(), here.byChannel().keys());
        QCOMPARE(there.programmeCount(), here.programmeCount());
        const QString id = here.byChannel().keyAt(0);
        QCOMPARE(there.byChannel().value(id).at(0), here.byChannel().value(id).at(0));
        QVERIFY(!runTask(std::move(second)).value().isEmpty());
    }

    void realProviderFeed()
    {
        // A remote DTD in the DOCTYPE, Cyrillic text and desc before title.
        const EpgIndex index = parseXmltv(readFixture("iptvx-one-content.xml"));
        const EpgIndex::Programmes omsk = index.byChannel().value("12-omsk");
        QVERIFY(omsk.size() > 1);
        const EpgProgramme first = omsk.at(0);
        QCOMPARE(first.title, u"д/с Необыкновенные люди");
        QVERIFY(first.desc && first.desc->startsWith(u"В этом документальном цикле"));
        QVERIFY(first.desc->endsWith(u"Россия"));
        QCOMPARE(first.start, utc(2025, 9, 21, 22, 45));
        QCOMPARE(first.stop, utc(2025, 9, 22, 0, 0));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestXmltvParser)
#include "tst_xmltv_parser.moc"
