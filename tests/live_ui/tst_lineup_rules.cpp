/*
 * Checks the rules that decide which channels a line-up keeps: spotting cruft names, reading the
 * quality from a name, turning the wizard's choices into saved preferences and a preview count,
 * and limiting candidates and scored picks. The functions are called directly on small hand-made
 * channels, with no window and no waiting. The first two rules run from tables, where a slot
 * ending in _data supplies the rows for the slot of the same name without it.
 */
#include "test_main.h"
#include "data/live/channel_taxonomy.h"
#include "ui/screens/live/lineup_wizard/lineup_rules.h"

#include <QTest>

using namespace velmora;

namespace {

// Without an id the name is used as one, so expected sets of hidden channels can be written by
// name. Names must then differ within a test. An empty group leaves the field at its default.
Channel named(const QString &name, const QString &group = {}, const QString &id = {})
{
    Channel c;
    c.id = id.isEmpty() ? name : id;
    c.providerId = QStringLiteral("p");
    c.name = name;
    if (!group.isEmpty())
        c.group = group;
    return c;
}

}  // namespace

// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH use to carry it
// through the quality table. It has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(velmora::ChannelQuality)

class TestLineupRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cruft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cruft");
        for (const char *name : {"----", "==== SPORTS ====", "## UK NEWS ##", "USA: TEST 1", "Movies 24/7", "NO EPG Channel",
                                 "EVENT 1", "Event-3", "VIP Kids", "ab", " x ", "Sports 24x7", "news backup"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        // Near misses of the names above: "EVENT 1" is cruft but "EVENT 12" is not, and "VIP" and
        // "TEST" count only as whole words, not inside "VIP2" or "Testimony".
        for (const char *name : {"EVENT 12", "Testimony TV", "VIP2 Kids", "Premiere", "# 1 #", "Sports One"})
            QTest::newRow(name) << QString::fromUtf8(name) << false;
        // ASCII word semantics: a letter outside A to Z is no word character, and does not fold into one.
        QTest::newRow("accent before TEST") << QString::fromUtf8("éTEST channel") << true;
        QTest::newRow("long s is not S") << QString::fromUtf8("== ſPORTS ==") << false;
        QTest::newRow("Kelvin sign is not K") << QString::fromUtf8("Channel 4\u212A") << false;
        // In common regular expression engines a plain $ also matches before a final newline. The
        // banner has to reach the very last character, so this name is kept.
        QTest::newRow("banner ends the name") << QStringLiteral("## NEWS ##\n") << false;
    }
    void cruft()
    {
        QFETCH(QString, name);
        QFETCH(bool, cruft);
        QCOMPARE(isCruftChannel(named(name)), cruft);
    }

    void quality_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ChannelQuality>("quality");
        QTest::newRow("4K") << "Channel 4K" << ChannelQuality::uhd;
        QTest::newRow("2160p") << "Film 2160p" << ChannelQuality::uhd;
        QTest::newRow("FHD") << "Channel One FHD" << ChannelQuality::fhd;
        QTest::newRow("1080") << "News 1080" << ChannelQuality::fhd;
        QTest::newRow("FHD before 1080") << "FHD 1080" << ChannelQuality::fhd;
        // The plus sign is no word character, so HD still stands alone as a word. In "HDTV" below,
        // the T joins it and no quality is found.
        QTest::newRow("HD+") << "HD+" << ChannelQuality::hd;
        QTest::newRow("UK: News HD") << "UK: News HD" << ChannelQuality::hd;
        QTest::newRow("Low Budget") << "Low Budget" << ChannelQuality::sd;
        QTest::newRow("SD") << "SD" << ChannelQuality::sd;
        // No label gives unknown, not sd. The quality choices further down treat the two
        // differently.
        QTest::newRow("no label") << "Sports 1" << ChannelQuality::unknown;
        QTest::newRow("HDTV is no word HD") << "HDTV" << ChannelQuality::unknown;
    }
    void quality()
    {
        QFETCH(QString, name);
        QFETCH(ChannelQuality, quality);
        QCOMPARE(detectQuality(named(name)), quality);
    }

    void savedAdultCategoryIsDropped()
    {
        // Makes sure the group really maps to the adult category. Otherwise the channel could be
        // hidden below for another reason.
        QVERIFY(detectCategoryForGroup(QStringLiteral("Adult")) == QLatin1String("adult"));
        const QList<Channel> channels{named(QStringLiteral("Hot One"), QStringLiteral("Adult"), QStringLiteral("a1")),
                                      named(QStringLiteral("News One"), QStringLiteral("UK | News"), QStringLiteral("n1")),
                                      named(QStringLiteral("----"), QStringLiteral("UK | News"), QStringLiteral("sep"))};
        LineupChoices choices;
        choices.categories = {QStringLiteral("adult"), QStringLiteral("news")};
        const ChannelPrefs prefs = lineupPrefs(LineupTraits(channels), choices);
        QCOMPARE(prefs.categories, QSet<QString>{QStringLiteral("news")});
        // "a1" goes because its category was dropped, "sep" because its name is cruft even though
        // its group is wanted. One of three remains, which is the preview count below.
        QCOMPARE(prefs.hiddenChannels, (QSet<QString>{QStringLiteral("a1"), QStringLiteral("sep")}));
        QVERIFY(prefs.hiddenGroups.isEmpty());
        QVERIFY(prefs.setupCompleted);
        QCOMPARE(previewCount(LineupTraits(channels), choices), 1);
    }

    void qualityFloors()
    {
        const QList<Channel> channels{named(QStringLiteral("One 4K")), named(QStringLiteral("Two HD")),
                                      named(QStringLiteral("Three SD")), named(QStringLiteral("Four"))};
        LineupChoices sdOnly;
        // The set is an exact list, not a minimum: choosing only sd hides the better channels too,
        // and "Four" with them because its quality is unknown.
        sdOnly.qualities = {ChannelQuality::sd};
        QCOMPARE(lineupPrefs(LineupTraits(channels), sdOnly).hiddenChannels,
                 (QSet<QString>{QStringLiteral("One 4K"), QStringLiteral("Two HD"), QStringLiteral("Four")}));
        QCOMPARE(previewCount(LineupTraits(channels), sdOnly), 1);
        LineupChoices hdUp;
        // Here unknown is in the set, so "Four" stays and only the SD channel goes: 4 - 1 = 3.
        hdUp.qualities = {ChannelQuality::uhd, ChannelQuality::fhd, ChannelQuality::hd, ChannelQuality::unknown};
        QCOMPARE(lineupPrefs(LineupTraits(channels), hdUp).hiddenChannels, QSet<QString>{QStringLiteral("Three SD")});
        QCOMPARE(previewCount(LineupTraits(channels), hdUp), 3);
    }

    void countHasNoLanguageShortcut()
    {
        const Channel french = named(QStringLiteral("Sport Plus"), QStringLiteral("FR | Sports"));
        LineupChoices choices;
        choices.languages = {QStringLiteral("fr")};
        choices.categories = {QStringLiteral("news")};
        // The language fits but the category is sports, not news, so the count is 0.
        // channelMatches below accepts the same channel on its language alone, so the two must not
        // be swapped for each other.
        QCOMPARE(previewCount(LineupTraits({french}), choices), 0);
        QVERIFY(channelMatches(french, choices.categories, {}, {}, choices.languages));
    }

    void refineCandidatesAndPicks()
    {
        QList<Channel> channels;
        // Every twentieth name is cruft: 50 of 1000, which leaves 950.
        for (int i = 0; i < 1000; ++i)
            channels << named(i % 20 == 0 ? QStringLiteral("TEST %1").arg(i) : QStringLiteral("Ch%1").arg(i));
        const QList<Channel> candidates = refineCandidates(LineupTraits(channels));
        QCOMPARE(candidates.size(), 800);
        // Indexes 0 to 842 are 843 channels, 43 of them cruft (0, 20, up to 840), so Ch842 is the
        // 800th kept and the order is unchanged.
        QCOMPARE(candidates.last().name, QStringLiteral("Ch842"));  // 800 of the 950 that are not cruft

        // One score just under the limit of 0.3 and one exactly on it, which still counts.
        QList<Pick> scored{{QStringLiteral("low"), 0.299}, {QStringLiteral("edge"), 0.3}};
        for (int i = 0; i < 45; ++i)
            scored.append({QStringLiteral("c%1").arg(i), 0.4 + i / 100.0});
        const QList<Pick> picks = bestPicks(scored);
        // The scores run from 0.40 for c0 to 0.84 for c44. The best 30 come first to last as c44
        // down to c15, so "edge" passes the limit here but is cut by the cap.
        QCOMPARE(picks.size(), 30);
        QCOMPARE(picks.first().first, QStringLiteral("c44"));
        QCOMPARE(picks.last().first, QStringLiteral("c15"));
        QCOMPARE(bestPicks({{QStringLiteral("low"), 0.299}, {QStringLiteral("edge"), 0.3}}),
                 (QList<Pick>{{QStringLiteral("edge"), 0.3}}));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLineupRules)
#include "tst_lineup_rules.moc"
