/*
 * Fixes what M3uParser::parse makes of playlist text, from quirks of a single line to whole
 * playlists and megabytes of junk, and how channelsFromPlaylist turns the entries into channels.
 * The main table pairs raw bytes with the expected entries, and its test feeds each row to both
 * the byte and the QString overload. The model behind the rows is a pending #EXTINF line,
 * completed by the next line that is neither blank nor a comment, which supplies the URL. Larger
 * inputs are checked by counts and bounds instead.
 */
#include "test_main.h"
#include "data/live/m3u_channels.h"
#include "data/live/m3u_parser.h"
#include "test_paths.h"

#include <QFile>
#include <QTest>

using namespace velmora;

namespace {

using Text = std::optional<QString>;

// The expected form of one parsed entry. Table rows fill it by position, so the order name, url,
// tvgId, tvgLogo, groupTitle must not change without changing the rows.
struct Expected
{
    QString name;
    QString url;
    // An absent optional means the attribute wasn't read from the line; an empty string means it
    // was there with an empty value.
    Text tvgId;
    Text tvgLogo;
    Text groupTitle;
};

// Stops the run when the file can't be opened. Returning empty bytes would look like a parser that
// found no entries.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/real/m3u/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

}  // namespace

// Lets a QVariant carry the list, as the test table needs. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Expected>)

class TestM3uParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<Expected>>("expected");
        const Text none;

        QTest::addRow("empty text") << QByteArray() << QList<Expected>{};
        QTest::addRow("attributes and name")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-id=\"a.b\" group-title=\"News\",Channel One\nhttp://x/1\n")
            << QList<Expected>{{"Channel One", "http://x/1", "a.b", none, "News"}};
        QTest::addRow("CRLF line ends")
            << QByteArray("#EXTM3U\r\n#EXTINF:-1,One\r\nhttp://x/1\r\n#EXTINF:-1,Two\r\nhttp://x/2\r\n")
            << QList<Expected>{{"One", "http://x/1", none, none, none}, {"Two", "http://x/2", none, none, none}};
        // Lines end at LF only, so this whole text is one line starting with #EXTM3U and nothing
        // in it is seen as an entry.
        QTest::addRow("CR only is one line")
            << QByteArray("#EXTM3U\r#EXTINF:-1,One\rhttp://x/1\r") << QList<Expected>{};
        // Here the single line is an #EXTINF line, but no further line supplies its URL, so it
        // yields nothing.
        QTest::addRow("CR only without header is one entry line")
            << QByteArray("#EXTINF:-1,One\rhttp://x/1\r") << QList<Expected>{};
        QTest::addRow("byte-order mark before header")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,One\nhttp://x/1\n")
            << QList<Expected>{{"One", "http://x/1", none, none, none}};
        QTest::addRow("no header")
            << QByteArray("#EXTINF:-1,One\nhttp://x/1") << QList<Expected>{{"One", "http://x/1", none, none, none}};
        // The name is cut at the last comma and trimmed: "News, Weather" leaves "Weather".
        QTest::addRow("name after the last comma")
            << QByteArray("#EXTINF:-1,News, Weather\nhttp://x/1\n")
            << QList<Expected>{{"Weather", "http://x/1", none, none, none}};
        QTest::addRow("tvg-name when nothing follows the comma")
            << QByteArray("#EXTINF:-1 tvg-name=\"Named\",  \nhttp://x/1\n")
            << QList<Expected>{{"Named", "http://x/1", none, none, none}};
        // The name comes from the text after the comma, then from tvg-name, then from the word
        // Unknown. A tvg-name that is present but empty ends that chain, so the name stays empty.
        QTest::addRow("empty tvg-name gives an empty name")
            << QByteArray("#EXTINF:-1 tvg-name=\"\",\nhttp://x/1\n")
            << QList<Expected>{{"", "http://x/1", none, none, none}};
        // The second entry has no comma at all and is treated like one with nothing after it.
        QTest::addRow("Unknown without tvg-name")
            << QByteArray("#EXTINF:-1 tvg-id=\"a\",\nhttp://x/1\n#EXTINF:-1\nhttp://x/2\n")
            << QList<Expected>{{"Unknown", "http://x/1", "a", none, none}, {"Unknown", "http://x/2", none, none, none}};
        QTest::addRow("attribute names in capitals")
            << QByteArray("#EXTINF:-1 TVG-ID=\"up\" Group-Title=\"G\" TVG-LOGO=\"http://l\",Ch\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", "up", "http://l", "G"}};
        QTest::addRow("single quotes are not read")
            << QByteArray("#EXTINF:-1 tvg-id='a' group-title='News',Ch\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", none, none, none}};
        QTest::addRow("empty attribute is empty text")
            << QByteArray("#EXTINF:-1 tvg-logo=\"\" group-title=\"\",Ch\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", none, "", ""}};
        // The last of two equal attributes wins, and its value keeps its outer spaces, unlike a
        // name. The comma inside the quotes does no harm because the last comma of the line still
        // precedes "Ch".
        QTest::addRow("later attribute replaces earlier, values untouched")
            << QByteArray("#EXTINF:-1 group-title=\"A\" group-title=\" B, C \",Ch\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", none, none, " B, C "}};
        // Attributes are looked for in the whole line, independently of where the name is cut, so
        // this text ends up both in the name and in tvgId.
        QTest::addRow("attribute after the last comma is read")
            << QByteArray("#EXTINF:-1,Ch tvg-id=\"late\"\nhttp://x/1\n")
            << QList<Expected>{{"Ch tvg-id=\"late\"", "http://x/1", "late", none, none}};
        // The full run of name characters before the equals sign has to match. A search for the
        // bare text tvg-id would wrongly take both values here.
        QTest::addRow("name run before the attribute name counts")
            << QByteArray("#EXTINF:-1 xtvg-id=\"no\" a_b-tvg-id=\"no\",Ch\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", none, none, none}};
        QTest::addRow("directive between entry and URL")
            << QByteArray("#EXTINF:-1,Ch\n#EXTVLCOPT:http-user-agent=VLC\n# comment\n\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", none, none, none}};
        // A new entry line replaces the pending one, and "First" is lost.
        QTest::addRow("two entry lines, the second wins")
            << QByteArray("#EXTINF:-1,First\n#EXTINF:-1,Second\nhttp://x/1\n")
            << QList<Expected>{{"Second", "http://x/1", none, none, none}};
        // A URL uses up the pending entry: x/0 comes before any, x/1 takes "Ch", and x/2 finds
        // nothing pending again.
        QTest::addRow("URL without entry line is dropped")
            << QByteArray("http://x/0\n#EXTINF:-1,Ch\nhttp://x/1\nhttp://x/2\n")
            << QList<Expected>{{"Ch", "http://x/1", none, none, none}};
        QTest::addRow("lower-case extinf is a comment")
            << QByteArray("#extinf:-1,Ch\nhttp://x/1\n") << QList<Expected>{};
        QTest::addRow("entry line at the end is dropped")
            << QByteArray("#EXTINF:-1,A\nhttp://x/1\n#EXTINF:-1,B") << QList<Expected>{{"A", "http://x/1", none, none, none}};
        // The literal is split before "Ch" because a hex escape takes as many hex digits as
        // follow, and C would be read as part of \xA0. The bytes around the texts are a no-break
        // space, an ideographic space, a byte-order mark and a hair space.
        QTest::addRow("Unicode white space and BOM trimmed")
            << QByteArray("#EXTINF:-1,\xC2\xA0" "Ch\xE3\x80\x80\n\t\xEF\xBB\xBF" "http://x/1\xE2\x80\x8A \n")
            << QList<Expected>{{"Ch", "http://x/1", none, none, none}};
        QTest::addRow("UTF-8 names intact")
            << QByteArray("#EXTINF:-1 group-title=\"Cinéma\",Télé Ⓨ ישראל\nhttp://x/é\n")
            << QList<Expected>{{QString::fromUtf8("Télé Ⓨ ישראל"), QString::fromUtf8("http://x/é"), none, none,
                                QString::fromUtf8("Cinéma")}};
        // The value of tvg-id runs to the next quote, which is the one that opens group-title's
        // value. That swallows the name group-title, so no group is left to read.
        QTest::addRow("unclosed attribute value")
            << QByteArray("#EXTINF:-1 tvg-id=\"open group-title=\"G\",Ch\nhttp://x/1\n")
            << QList<Expected>{{"Ch", "http://x/1", "open group-title=", none, none}};
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<Expected>, expected);
        // One set of expectations for both overloads, so they can't drift apart.
        for (const QList<M3uChannel> &parsed :
             {M3uParser::parse(QByteArrayView(text)), M3uParser::parse(QString::fromUtf8(text))}) {
            // Compared first, so that expected[i] stays in range in the loop.
            QCOMPARE(parsed.size(), expected.size());
            for (qsizetype i = 0; i < parsed.size(); ++i) {
                QCOMPARE(parsed[i].name, expected[i].name);
                QCOMPARE(parsed[i].url, expected[i].url);
                QCOMPARE(parsed[i].tvgId, expected[i].tvgId);
                QCOMPARE(parsed[i].tvgLogo, expected[i].tvgLogo);
                QCOMPARE(parsed[i].groupTitle, expected[i].groupTitle);
            }
        }
    }

    // For withTvgId, -1 means the count isn't checked for that playlist; 0 would demand that no
    // entry has the attribute.
    void realPlaylists_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("withTvgId");
        QTest::addRow("argentina") << fixture("free-tv-argentina.m3u8") << 26 << -1;
        QTest::addRow("australia") << fixture("free-tv-australia.m3u8") << 20 << -1;
        QTest::addRow("belgium") << fixture("free-tv-belgium.m3u8") << 10 << 7;
    }
    void realPlaylists()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, entries);
        QFETCH(int, withTvgId);
        const QList<M3uChannel> parsed = M3uParser::parse(QByteArrayView(file));
        QCOMPARE(parsed.size(), entries);
        int ids = 0;
        for (const M3uChannel &entry : parsed) {
            QVERIFY(!entry.name.isEmpty());
            // The prefix "http" admits https addresses as well.
            QVERIFY(entry.url.startsWith(QLatin1String("http")));
            QVERIFY(entry.groupTitle.has_value());
            QVERIFY(entry.tvgLogo.has_value());
            // Counts entries where the attribute is present, even if its value is empty.
            ids += entry.tvgId.has_value() ? 1 : 0;
        }
        if (withTvgId >= 0)
            QCOMPARE(ids, withTvgId);
    }

    void realPlaylistEntry()
    {
        // The view points into a temporary that is gone after this statement, while the entries
        // are read below, so they have to own their texts.
        const QList<M3uChannel> parsed = M3uParser::parse(QByteArrayView(fixture("free-tv-argentina.m3u8")));
        QVERIFY(!parsed.isEmpty());
        QCOMPARE(parsed[0].name, QString::fromUtf8("TN Todo Noticias Ⓨ"));
        QCOMPARE(parsed[0].tvgId, Text("TodoNoticias.ar"));
        QCOMPARE(parsed[0].groupTitle, Text("Argentina"));
        QCOMPARE(parsed[0].url, QString("https://www.youtube.com/c/todonoticias/live"));
        // An entry without tvg-id compares unequal to the wanted value, so it needs no check of
        // its own.
        const auto publica = std::find_if(parsed.cbegin(), parsed.cend(), [](const M3uChannel &c) {
            return c.tvgId == Text("TVPublica.ar");
        });
        QVERIFY(publica != parsed.cend());
        QCOMPARE(publica->name, QString::fromUtf8("Televisión Pública Ⓨ"));
    }

    void channelsFromEntries()
    {
        const QList<M3uChannel> parsed = M3uParser::parse(QByteArrayView(
            "#EXTINF:-1 tvg-id=\"e1\" tvg-logo=\"http://l\" group-title=\"G\",One\nhttp://x/1\n"
            "#EXTINF:-1,Two\nhttp://x/2\n"));
        const QList<Channel> channels = channelsFromPlaylist(parsed, "m1");
        QCOMPARE(channels.size(), 2);
        // The id is the source id, a colon and the entry's zero-based position, so it changes when
        // an entry moves within the playlist.
        QCOMPARE(channels[0].id, QString("m1:0"));
        QCOMPARE(channels[1].id, QString("m1:1"));
        QCOMPARE(channels[0].providerId, QString("m1"));
        QCOMPARE(channels[0].name, QString("One"));
        QCOMPARE(channels[0].url, QString("http://x/1"));
        QCOMPARE(channels[0].logo, Text("http://l"));
        QCOMPARE(channels[0].group, Text("G"));
        QCOMPARE(channels[0].epgChannelId, Text("e1"));
        // These entries supply no stream id and no archive, so the fields stay absent, false and
        // zero.
        QCOMPARE(channels[0].streamId, std::optional<qint64>());
        QCOMPARE(channels[0].catchup, false);
        QCOMPARE(channels[0].archiveDays, 0);
        // The second entry has no group-title, and its group must stay absent rather than become
        // an empty text.
        QCOMPARE(channels[1].group, Text());
    }

    // Binary, truncated and enormous inputs: a result and no crash; a scan that is not linear would run into
    // the test's time limit.
    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("text");
        QByteArray binary;
        // 7919 is odd, so each run of 256 steps produces all 256 byte values, NUL, quotes and line
        // feeds among them. The largest product is about 519 million and fits an int.
        for (int i = 0; i < 1 << 16; ++i)
            binary += char((i * 7919) & 0xFF);
        QTest::addRow("binary") << binary;
        // Cut after a fixed number of bytes, with no regard for where a line or an attribute ends.
        QTest::addRow("truncated") << fixture("free-tv-belgium.m3u8").left(3001);
        // The first sequence lacks its second byte and is followed by a line feed, which must
        // still end the line; the last one breaks off at the end of the input.
        QTest::addRow("truncated in a UTF-8 sequence") << QByteArray("#EXTINF:-1,T\xC3\nhttp://x\xE2\x80");
        QTest::addRow("enormous line of unclosed values")
            << "#EXTINF:-1 " + QByteArray("a=\"").repeated(2'000'000) + ",X\nhttp://x\n";
        // Eight million name characters with no equals sign. A scan that starts again at each of
        // them would take time in the square of the length.
        QTest::addRow("enormous name run") << "#EXTINF:-1 " + QByteArray("a").repeated(8'000'000) + "\nhttp://x\n";
        QTest::addRow("many commas") << "#EXTINF:-1" + QByteArray(",").repeated(4'000'000) + "\nhttp://x\n";
    }
    void hostileInput()
    {
        QFETCH(QByteArray, text);
        const QList<M3uChannel> parsed = M3uParser::parse(QByteArrayView(text));
        // Each entry needs a URL line of its own, and n line feeds make at most n + 1 lines.
        QVERIFY(parsed.size() <= text.count('\n') + 1);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestM3uParser)
#include "tst_m3u_parser.moc"
