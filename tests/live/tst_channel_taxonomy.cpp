#include "test_main.h"
#include "data/live/channel_taxonomy.h"
#include "data/live/taxonomy_tables.h"

#include <QTest>

using namespace velmora;

namespace {

QString flag(const char *countryCode)
{
    QString text;
    for (const char *c = countryCode; *c; ++c) {
        const char32_t indicator = U'\U0001F1E6' + char32_t(*c - 'A');
        text += QString::fromUcs4(&indicator, 1);
    }
    return text;
}

Channel channelIn(const QString &group, const QString &id = QStringLiteral("s:1"))
{
    Channel channel;
    channel.id = id;
    channel.providerId = QStringLiteral("s");
    channel.name = QStringLiteral("Channel");
    channel.url = QStringLiteral("http://x");
    if (!group.isNull())
        channel.group = group;
    return channel;
}

using Set = QSet<QString>;

}  // namespace

Q_DECLARE_METATYPE(AdultContentHints)

class TestChannelTaxonomy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tables()
    {
        QCOMPARE(allCategories().size(), 12);
        QCOMPARE(allCategories().first().id, QString("sports"));
        QCOMPARE(allCategories()[7].label, QString("Documentary"));
        QCOMPARE(allCategories().last().id, QString("other"));
        QCOMPARE(allLanguages().size(), 35);
        QCOMPARE(allLanguages()[33].code, QString("al"));
        QCOMPARE(allLanguages().last().code, QString("other"));
        // A slip while copying the word and flag tables shows up in their totals.
        int flags = 0;
        int words = 0;
        for (const taxonomy::LanguageRow &row : taxonomy::kLanguages) {
            flags += int(QString::fromUtf8(row.flags).split(' ', Qt::SkipEmptyParts).size());
            words += int(QString::fromUtf8(row.words).split(',', Qt::SkipEmptyParts).size());
        }
        QCOMPARE(flags, 83);
        QCOMPARE(words, 136);
    }

    void groups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("languages");
        QTest::addRow("UK | Sports") << "UK | Sports" << "sports" << QStringList{"en"};
        QTest::addRow("FR: Cinema") << "FR: Cinema" << "movies" << QStringList{"fr"};
        QTest::addRow("sports before news") << "Sports News" << "sports" << QStringList{"other"};
        QTest::addRow("BBC Music") << "BBC Music" << "news" << QStringList{"other"};
        QTest::addRow("flag and word of Ukraine") << flag("UA") + " Ukraine" << "entertainment" << QStringList{"uk"};
        QTest::addRow("flags of USA and France") << flag("US") + flag("FR") + " Mix" << "entertainment"
                                                 << QStringList{"en", "fr"};
        QTest::addRow("Latino Deportes HD") << "Latino Deportes HD" << "entertainment" << QStringList{"es"};
        QTest::addRow("Kids") << "Kids" << "kids" << QStringList{"other"};
        QTest::addRow("empty") << "" << "entertainment" << QStringList{"other"};
        QTest::addRow("fifth piece not looked at") << "Movies VIP Premium HD Arabic" << "movies"
                                                   << QStringList{"other"};
        QTest::addRow("fourth piece looked at") << "VIP Premium HD Arabic" << "entertainment"
                                                << QStringList{"ar"};
        QTest::addRow("punctuation splits") << "[DE]•Sport·(AT)" << "sports" << QStringList{"de"};
        QTest::addRow("word uk is English") << "uk/ua" << "entertainment" << QStringList{"en", "uk"};
        QTest::addRow("flags first, in table order") << "FR " + flag("DE") + " " + flag("GB") << "entertainment"
                                                     << QStringList{"en", "de", "fr"};
        // Flags are found as text anywhere, so two neighbours can spell a third (DE GB holds EG).
        QTest::addRow("neighbouring flags") << flag("DE") + flag("GB") << "entertainment"
                                            << QStringList{"en", "ar", "de"};
        QTest::addRow("Unicode lower-casing") << QString::fromUtf8("ESPAÑOL | CINE") << "movies"
                                              << QStringList{"es"};
        QTest::addRow("Hebrew word") << QString::fromUtf8("ישראל HD") << "entertainment" << QStringList{"he"};
        QTest::addRow("case-insensitive rule") << "ESPN 2" << "sports" << QStringList{"other"};
        QTest::addRow("fox sport with any space") << QString::fromUtf8("Fox\u00A0Sport") << "sports"
                                                  << QStringList{"other"};
        QTest::addRow("ASCII word boundary") << QString::fromUtf8("éNews") << "news" << QStringList{"other"};
        QTest::addRow("no boundary inside a word") << "Newsroom" << "entertainment" << QStringList{"other"};
        QTest::addRow("sex is adult") << "Hot sex" << "adult" << QStringList{"other"};
        QTest::addRow("18+ needs a word after") << "18+ Night" << "entertainment" << QStringList{"other"};
        QTest::addRow("local") << "City TV" << "local" << QStringList{"other"};
        QTest::addRow("religious") << "Quran Kareem" << "religious" << QStringList{"other"};
    }
    void groups()
    {
        QFETCH(QString, group);
        QFETCH(QString, category);
        QFETCH(QStringList, languages);
        QCOMPARE(detectCategoryForGroup(group), category);
        QCOMPARE(detectLanguagesForGroup(group), languages);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<Set>("categories");
        QTest::addColumn<Set>("languages");
        QTest::addColumn<bool>("matches");
        QTest::addRow("no filters") << "Anything" << Set{} << Set{} << true;
        QTest::addRow("no group, no filters") << QString() << Set{} << Set{} << true;
        QTest::addRow("French passes without category") << "FR | Cinema" << Set{"sports"} << Set{"fr", "en"} << true;
        QTest::addRow("English must pass the category") << "UK | Cinema" << Set{"sports"} << Set{"fr", "en"}
                                                        << false;
        QTest::addRow("English in the category") << "UK | Sports" << Set{"sports"} << Set{"fr", "en"} << true;
        QTest::addRow("no language detected") << "Sports" << Set{} << Set{"en"} << false;
        QTest::addRow("other chosen, category test applies") << "Sports" << Set{"news"} << Set{"other"} << false;
        QTest::addRow("other chosen and category met") << "Sports" << Set{"sports"} << Set{"other"} << true;
        QTest::addRow("language not chosen") << "DE | Sport" << Set{} << Set{"fr"} << false;
        QTest::addRow("category only") << "Kids" << Set{"kids"} << Set{} << true;
        QTest::addRow("category only, missed") << "Kids" << Set{"news"} << Set{} << false;
        QTest::addRow("missing group is entertainment") << QString() << Set{"entertainment"} << Set{} << true;
        QTest::addRow("two languages, one chosen") << "AR | FR" << Set{"news"} << Set{"fr"} << true;
    }
    void matches()
    {
        QFETCH(QString, group);
        QFETCH(Set, categories);
        QFETCH(Set, languages);
        QFETCH(bool, matches);
        QCOMPARE(channelMatches(channelIn(group), categories, {}, {}, languages), matches);
    }

    void hiddenChannelsAndGroups()
    {
        QVERIFY(!channelMatches(channelIn("FR | News", "s:9"), {}, {"s:9"}, {}, {}));
        QVERIFY(!channelMatches(channelIn("FR | News"), {}, {}, {"FR | News"}, {"fr"}));
        QVERIFY(!channelMatches(channelIn(QString()), {}, {}, {""}, {}));
        QVERIFY(channelMatches(channelIn("FR | News"), {}, {"s:2"}, {"fr | news"}, {}));
    }

    void summarizeCategoriesInFixedOrder()
    {
        QVERIFY(summarizeCategories({}).isEmpty());
        const QList<CategoryCount> summary =
            summarizeCategories({channelIn("World News"), channelIn("Sports 1"), channelIn("UK | Sports")});
        QCOMPARE(summary.size(), 2);
        QCOMPARE(summary[0].category.id, QString("sports"));
        QCOMPARE(summary[0].category.label, QString("Sports"));
        QCOMPARE(summary[0].count, 2);
        QCOMPARE(summary[1].category.id, QString("news"));
        QCOMPARE(summary[1].count, 1);
        const QList<CategoryCount> noGroup = summarizeCategories({channelIn(QString())});
        QCOMPARE(noGroup.size(), 1);
        QCOMPARE(noGroup[0].category.id, QString("entertainment"));
    }

    void summarizeLanguagesByCount()
    {
        QVERIFY(summarizeLanguages({}).isEmpty());
        const QList<LanguageCount> summary = summarizeLanguages(
            {channelIn("DE | News"), channelIn("FR | AR"), channelIn("AR | Sport"), channelIn("FR Kids"),
             channelIn("Sports")});
        QCOMPARE(summary.size(), 4);
        QCOMPARE(summary[0].lang.code, QString("fr"));  // 2, met before ar
        QCOMPARE(summary[0].lang.name, QString("French"));
        QCOMPARE(summary[0].count, 2);
        QCOMPARE(summary[1].lang.code, QString("ar"));
        QCOMPARE(summary[1].count, 2);
        QCOMPARE(summary[2].lang.code, QString("de"));
        QCOMPARE(summary[2].count, 1);
        QCOMPARE(summary[3].lang.code, QString("other"));
        QCOMPARE(summary[3].lang.name, QString("Other"));
    }

    void adult_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<AdultContentHints>("hints");
        QTest::addColumn<bool>("adult");
        QTest::addRow("rating x") << "Film" << AdultContentHints{.rating = "x"} << true;
        QTest::addRow("rating A O") << "Film" << AdultContentHints{.rating = "A O"} << true;
        QTest::addRow("rating Adults Only") << "Film" << AdultContentHints{.rating = "Adults Only"} << true;
        QTest::addRow("rating XXX") << "Film" << AdultContentHints{.rating = "xxx"} << true;
        QTest::addRow("rating R") << "Film" << AdultContentHints{.rating = "R"} << false;
        QTest::addRow("rating NC-17") << "Film" << AdultContentHints{.rating = "NC-17"} << false;
        QTest::addRow("title Playboy TV") << "Playboy TV" << AdultContentHints{} << true;
        QTest::addRow("sex in a group") << "Channel" << AdultContentHints{.group = "Sex Zone"} << true;
        QTest::addRow("sex in a title") << "Sex Education" << AdultContentHints{} << false;
        QTest::addRow("adult pattern in a group") << "Channel" << AdultContentHints{.group = "NSFW"} << true;
        QTest::addRow("empty group ignored") << "Channel" << AdultContentHints{.group = ""} << false;
        QTest::addRow("p0rn") << "P0rn Hub" << AdultContentHints{} << true;
        QTest::addRow("xxxx") << "XXXX Films" << AdultContentHints{} << true;
        QTest::addRow("camgirls") << "Live camgirls" << AdultContentHints{} << true;
        QTest::addRow("camera") << "Camera Club" << AdultContentHints{} << false;
        QTest::addRow("cam girls with a blank") << "Live cam girls" << AdultContentHints{} << true;
        QTest::addRow("genre") << "Film" << AdultContentHints{.genres = QStringList{"Drama", "Erotic"}} << true;
        QTest::addRow("plain film") << "Nude Descending"
                                    << AdultContentHints{.rating = "PG", .group = "Art", .genres = QStringList{"Art"}}
                                    << true;
        QTest::addRow("nothing adult") << "Notebook" << AdultContentHints{.rating = "PG-13", .group = "Movies"}
                                       << false;
    }
    void adult()
    {
        QFETCH(QString, title);
        QFETCH(AdultContentHints, hints);
        QFETCH(bool, adult);
        QCOMPARE(isAdultContent(title, hints), adult);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestChannelTaxonomy)
#include "tst_channel_taxonomy.moc"
