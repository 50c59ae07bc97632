/*
 * Tests the functions that turn sources, line-ups, filters, favourites, playback positions and
 * guide data into what the live home shows: source options, categories, search results, banners,
 * menus, tooltips and card rows. A line-up is first reduced by the channel filters, and
 * categories, groups and search then work on what is left; a holder object keeps these results
 * until the line-up or the filters change. Small builders make the input records and flatten
 * results to string lists, so that order and content are compared in one step. Nothing here waits
 * for an event loop, as the functions return their results directly.
 */
#include "test_main.h"
#include "data/guide/xmltv_parser.h"
#include "data/live/channel_taxonomy.h"
#include "data/sources/provider_store.h"
#include "ui/screens/live/home_derivations.h"
#include "ui/screens/live/home_menu.h"
#include "ui/screens/live/home_rows.h"

#include <QTest>
#include <QTimeZone>

using namespace velmora;

namespace {

// The name is built from the id so that a label shows where it came from: "Name B" is the source's
// own name, while "Live TV" can only be the label of a pool. Each call makes a new record, even
// for an id used before.
IptvProviderPtr source(const QString &id, ProviderKind kind, bool shared = false, std::optional<QString> server = {})
{
    auto p = std::make_shared<IptvProvider>();
    p->id = id;
    p->name = QStringLiteral("Name ") + id;
    p->kind = kind;
    p->shared = shared;
    p->server = std::move(server);
    return p;
}

// The guide id equals the channel id, which lets a guide feed written with channel ids match in
// the rows test. Leaving out the group is not the same as passing an empty one, and both cases are
// tested below.
Channel channel(const QString &id, const QString &name, std::optional<QString> group = {})
{
    Channel c;
    c.id = id;
    c.name = name;
    c.group = std::move(group);
    c.epgChannelId = id;
    return c;
}

// Takes a LineUp, so a plain list of channels is converted on the way in and both forms can be
// compared through the same helper.
QStringList ids(const LineUp &channels)
{
    QStringList out;
    for (qsizetype i = 0; i < channels.size(); ++i)
        out << channels.id(i);
    return out;
}

// Joins the id of the source standing for an option with the label, as in "A=Live TV", so a
// comparison also shows which member represents a pool.
QStringList labels(const QList<LiveProviderOption> &options)
{
    QStringList out;
    for (const LiveProviderOption &o : options)
        out << o.provider->id + u'=' + o.label;
    return out;
}

// The expected values below are counted from this list: three channels in "news", two in "Sports",
// two in "Movies" and one without a group. The small n of "news" matters for the sorting test, so
// changing a name, group or position here means updating those tests.
QList<Channel> lineUp()
{
    return {channel("s:1", "BBC News", "news"), channel("s:2", "Sky Sports 1", "Sports"),
            channel("s:3", "Film4", "Movies"), channel("s:4", "CNN", "news"), channel("s:5", "Arena", "Sports"),
            channel("s:6", "No group"), channel("s:7", "Cinema", "Movies"), channel("s:8", "Al Jazeera", "news")};
}

// The length is in seconds and may be zero, which the progress checks at the end of the rows test
// rely on.
EpgProgramme programme(const QDateTime &start, qint64 seconds, const QString &title)
{
    return {start, start.addSecs(seconds), title, std::nullopt, std::nullopt};
}

}  // namespace

class TestLiveHomeDerivations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsPoolSharedServers()
    {
        // A and C name the same server but for blanks, capitals and a closing slash, so they form
        // one pool, shown once under A, its first member. The unshared G keeps its own name
        // although it is of the same kind, and J gives no live option at all.
        const QList<IptvProviderPtr> providers{
            source("A", ProviderKind::xtream, true, QStringLiteral(" HTTP://X.TV/ ")),
            source("B", ProviderKind::m3u),
            source("C", ProviderKind::xtream, true, QStringLiteral("http://x.tv")),
            source("E", ProviderKind::xtream, true, QStringLiteral("  ")),  // no server: no option, no number
            source("F", ProviderKind::m3u, true),                           // a shared playlist keeps its name
            source("D", ProviderKind::xtream, true, QStringLiteral("http://other.tv//")),
            source("G", ProviderKind::xtream),
            source("J", ProviderKind::jellyfin),
        };
        // D is numbered 2 because it is the second pool: E has no server and takes no number, and
        // the named sources between them are not counted either.
        QCOMPARE(labels(liveProviderOptions(providers)),
                 QStringList({"A=Live TV", "B=Name B", "F=Name F", "D=Live TV 2", "G=Name G"}));
        // The key is the server text trimmed, lower-cased and without its closing slash.
        QCOMPARE(sharedLivePoolKey(*providers[0]), QStringLiteral("http://x.tv"));
        QVERIFY(hasLibrarySource(providers));
        // A shared xtream source and a playlist together do not count as having a library; the
        // full list above does.
        QVERIFY(!hasLibrarySource({providers[0], providers[1]}));
        QVERIFY(liveProviderOptions({source("E", ProviderKind::emby)}).isEmpty());
    }

    void selectionSurvivesChanges()
    {
        // The results are compared as pointers, so two records with equal content still differ.
        // That is how the test tells the current record of B from the stored one, although both
        // are built with the same values.
        const auto a = source("A", ProviderKind::xtream, true, QStringLiteral("http://x.tv/"));
        const auto b = source("B", ProviderKind::m3u);
        const auto c = source("C", ProviderKind::xtream, true, QStringLiteral("HTTP://X.TV"));
        const auto edited = source("B", ProviderKind::m3u);
        // No selection: the first option.
        QCOMPARE(resolveSelectedProvider(nullptr, liveProviderOptions({b, a})), b);
        // Same id: the current record, not the stored one.
        QCOMPARE(resolveSelectedProvider(b, liveProviderOptions({a, edited})), edited);
        // The pool's first member went: its pool stays selected.
        QCOMPARE(resolveSelectedProvider(a, liveProviderOptions({b, c})), c);
        // A removed unshared source: the first option.
        QCOMPARE(resolveSelectedProvider(b, liveProviderOptions({c, a})), c);
    }

    void groupsSortedByLowerCasedName()
    {
        const QList<GroupSummary> groups = deriveGroups(lineUp());
        // Sorting by the names as written would put "news" last, since capitals sort before small
        // letters. Lower-cased for the comparison, the order is movies, news, sports, while the
        // summaries keep the original spelling.
        QCOMPARE(groups, QList<GroupSummary>({{2, "Movies"}, {3, "news"}, {2, "Sports"}}));
        // The first channel has a group that is set but empty and makes no summary. The second
        // keeps the blanks around its group name, so " news " is a group apart from "news".
        QList<Channel> blanks{channel("x", "x", QString()), channel("y", "y", QStringLiteral(" news "))};
        QCOMPARE(deriveGroups(blanks), QList<GroupSummary>({{1, " news "}}));
    }

    void shownChannels_data()
    {
        // The kind travels as an int and is cast back in the test. A null group string stands for
        // a category without a group name.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("all") << int(CategoryKind::all) << QString() << "" << ids(lineUp());
        QTest::addRow("blanks only count as empty") << int(CategoryKind::all) << QString() << "   " << ids(lineUp());
        // "Arena" is found through its group alone, while "Sky Sports 1" would also match by its
        // name.
        QTest::addRow("port matches the group Sports")
            << int(CategoryKind::all) << QString() << "port" << QStringList({"s:2", "s:5"});
        QTest::addRow("query trimmed and lower-cased")
            << int(CategoryKind::all) << QString() << "  CNN " << QStringList({"s:4"});
        QTest::addRow("favourites in the set's order, other sources dropped")
            << int(CategoryKind::favorites) << QString() << "" << QStringList({"s:7", "s:1"});
        QTest::addRow("recent newest first") << int(CategoryKind::recent) << QString() << "" << QStringList({"s:3", "s:8"});
        QTest::addRow("group exactly") << int(CategoryKind::group) << "news" << "" << QStringList({"s:1", "s:4", "s:8"});
        // Both conditions must hold: of the three channels in "news", "al" is found just in "Al
        // Jazeera".
        QTest::addRow("group and query") << int(CategoryKind::group) << "news" << "al" << QStringList({"s:8"});
        QTest::addRow("group name not trimmed") << int(CategoryKind::group) << "news " << "" << QStringList();
    }
    void shownChannels()
    {
        QFETCH(int, kind);
        QFETCH(QString, group);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // The test is for null, not for empty, so a row passing an empty text would ask for a
        // group with an empty name instead of no group.
        const CategorySelection category{CategoryKind(kind), group.isNull() ? std::nullopt : std::optional(group)};
        // Each list holds one id that the line-up lacks, "other:1" and "gone". The result must
        // skip it and keep the order of the remaining ids.
        const QStringList favourites{"other:1", "s:7", "s:1"};
        const QStringList recents{"s:3", "gone", "s:8"};
        // The namespace is spelled out because this test method has the same name and would
        // otherwise hide the function being tested.
        QCOMPARE(ids(velmora::shownChannels(lineUp(), category, favourites, recents, query)), expected);
    }

    // A line-up that repeats an id (two playlist entries of one stream): the categories and the map by id
    // agree on its first channel, and a repeated favourite is listed once.
    void repeatedIdsPickTheFirstChannel()
    {
        QList<Channel> channels = lineUp();
        channels.append(channel("s:7", "Cinema again", "Movies"));
        // "s:3" now stands at the very front and again in its old place, and "s:7" in its old
        // place and again at the end. This checks that the first one wins whether the repeat was
        // added before or after the original.
        channels.prepend(channel("s:3", "Film4 first", "Movies"));
        const LineUpIds byId(channels);
        QCOMPARE(byId.find("s:3")->name, QStringLiteral("Film4 first"));
        QCOMPARE(byId.find("s:7")->name, QStringLiteral("Cinema"));
        const QStringList favourites{"s:7", "s:3", "s:7"};
        QStringList names;
        for (const Channel &c : categoryChannels(byId, CategorySelection::favorites(), favourites, {}))
            names << c.name;
        QCOMPARE(names, (QStringList{"Cinema", "Film4 first"}));
        // The same rule must hold when the categories are taken from the channels directly,
        // without a map built beforehand.
        QCOMPARE(ids(categoryChannels(channels, CategorySelection::favorites(), favourites, {})),
                 (QStringList{"s:7", "s:3"}));
    }

    // What the home derives from a line-up is kept for that line-up value and its filters (marking the
    // setup done filters nothing), and follows another line-up (even of the same ids) or other filters.
    void derivedLineUpFollowsTheLineUpAndFilters()
    {
        HomeLineUp derived;
        const LineUp first = lineUp();
        const CategorySelection news = CategorySelection::ofGroup(QStringLiteral("news"));
        derived.update(first, {});
        const LineUp picked = derived.channelsOf(news, {}, {});
        QCOMPARE(ids(picked), (QStringList{"s:1", "s:4", "s:8"}));
        QCOMPARE(derived.byId().indexOf("s:1"), 0);

        ChannelPrefs setupDone;
        setupDone.setupCompleted = true;
        // The settings differ from the empty ones in the set-up flag alone, and the line-up is a
        // copy of the same value. The shared data checked next shows that the earlier "news" list
        // was kept and not worked out again.
        derived.update(LineUp(first), setupDone);
        QVERIFY(derived.channelsOf(news, {}, {}).isSharedWith(picked));

        ChannelPrefs hidden;
        hidden.hiddenChannels = {"s:4"};
        derived.update(first, hidden);
        // The full count is taken before filtering and stays at 8, while the hidden count is the
        // difference to what remains, here 1. Dropping "s:4" also takes "news" from three channels
        // to two.
        QCOMPARE(derived.allCount(), first.size());
        QCOMPARE(derived.hiddenCount(), 1);
        QVERIFY(!derived.byId().contains("s:4"));
        QCOMPARE(derived.groups(), QList<GroupSummary>({{2, "Movies"}, {2, "news"}, {2, "Sports"}}));
        QCOMPARE(ids(derived.channelsOf(news, {}, {})), (QStringList{"s:1", "s:8"}));

        // Changing the copy detaches it from the first line-up, so the ids are the same but the
        // value is not. Results held by id alone would still show the old name here.
        QList<Channel> renamed = lineUp();
        renamed[0].name = QStringLiteral("BBC One");
        derived.update(renamed, hidden);
        QCOMPARE(derived.byId().find("s:1")->name, QStringLiteral("BBC One"));
        QCOMPARE(derived.channelsOf(news, {}, {}).first().name, QStringLiteral("BBC One"));
        // A favourite that the filters hide is left out of the category, even though it is still
        // in the favourites passed in.
        QCOMPARE(ids(derived.channelsOf(CategorySelection::favorites(), {"s:8", "s:4"}, {})), QStringList{"s:8"});

        derived.clear();
        QVERIFY(derived.visible().isEmpty() && derived.byId().isEmpty() && derived.groups().isEmpty());
        QCOMPARE(derived.allCount(), 0);
    }

    void hiddenChannelFilter()
    {
        ChannelPrefs prefs;
        // Default settings filter nothing, so all eight channels remain.
        QCOMPARE(visibleLineUp(lineUp(), prefs).size(), lineUp().size());
        prefs.hiddenChannels = {"s:3"};
        const LineUp visible = visibleLineUp(lineUp(), prefs);
        QCOMPARE(lineUp().size() - visible.size(), 1);
        QVERIFY(!ids(visible).contains("s:3"));
    }

    // The visible line-up is rows of the whole one, judged once per group: it must keep exactly the
    // channels a test of each channel keeps, and the categories and search over it must agree with the
    // same rules run on plain channels.
    void visibleRowsMatchEachChannel_data()
    {
        QTest::addColumn<QStringList>("hiddenChannels");
        QTest::addColumn<QStringList>("hiddenGroups");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QStringList>("categories");
        QTest::addRow("no filter") << QStringList() << QStringList() << QStringList() << QStringList();
        // "s:6" is used by two channels below, so hiding it has to remove both. The id with "ü"
        // checks that ids are compared correctly beyond plain ASCII.
        QTest::addRow("hidden channels, one repeated, one not UTF-8 plain")
            << QStringList{"s:2", "ü:9", "s:6"} << QStringList() << QStringList() << QStringList();
        QTest::addRow("hidden group") << QStringList() << QStringList{"FR | Sport"} << QStringList() << QStringList();
        QTest::addRow("hidden empty group takes channels without one")
            << QStringList() << QStringList{""} << QStringList() << QStringList();
        QTest::addRow("language") << QStringList() << QStringList() << QStringList{"fr"} << QStringList();
        QTest::addRow("category and hidden channel")
            << QStringList{"s:4"} << QStringList() << QStringList() << QStringList{"sports"};
        QTest::addRow("language with category")
            << QStringList() << QStringList{"UK | News"} << QStringList{"fr", "en"} << QStringList{"sports", "news"};
    }
    void visibleRowsMatchEachChannel()
    {
        QFETCH(QStringList, hiddenChannels);
        QFETCH(QStringList, hiddenGroups);
        QFETCH(QStringList, languages);
        QFETCH(QStringList, categories);
        // The list mixes the cases that judging by group could get wrong: groups shared by several
        // channels, one channel without a group, two with an empty one, and a repeated id.
        const QList<Channel> all{channel("s:1", "BBC News", "UK | News"),     channel("s:2", "Sky Sports", "UK | Sport"),
                                 channel("s:3", "TF1", "FR | General"),      channel("s:4", "Eurosport FR", "FR | Sport"),
                                 channel("s:5", "No group"),                 channel("s:6", "Empty group", ""),
                                 channel("ü:9", "Ünïcode", "FR | General"),  channel("s:6", "Empty again", ""),
                                 channel("s:7", "Canal Sport", "FR | Sport"), channel("s:8", "CNN", "UK | News")};
        ChannelPrefs prefs;
        prefs.hiddenChannels = QSet<QString>(hiddenChannels.begin(), hiddenChannels.end());
        prefs.hiddenGroups = QSet<QString>(hiddenGroups.begin(), hiddenGroups.end());
        prefs.languages = QSet<QString>(languages.begin(), languages.end());
        prefs.categories = QSet<QString>(categories.begin(), categories.end());

        QList<Channel> expected;
        for (const Channel &c : all) {
            // Without any filter each channel is kept and the matching rule is not consulted. With
            // one, the rule is run on the channels one by one, which gives the reference that the
            // grouped result must equal.
            if (!prefs.hasAnyFilter()
                || channelMatches(c, prefs.categories, prefs.hiddenChannels, prefs.hiddenGroups, prefs.languages))
                expected << c;
        }
        const LineUp visible = visibleLineUp(LineUp(all), prefs);
        QCOMPARE(ids(visible), ids(expected));

        // Favourites in their order, through the first channel of a repeated id; a hidden one is dropped.
        const QStringList favourites{"s:8", "s:6", "s:4", "ü:9", "gone", "s:1"};
        QStringList expectedFavourites;
        for (const QString &id : favourites) {
            // Searching from the front of the filtered list gives the first visible channel of an
            // id, so of the two with "s:6" it is "Empty group" that counts, if it is visible.
            const auto found = std::find_if(expected.cbegin(), expected.cend(), [&](const Channel &c) { return c.id == id; });
            if (found != expected.cend())
                expectedFavourites << found->name;
        }
        QStringList favouriteNames;
        for (const Channel &c : categoryChannels(visible, CategorySelection::favorites(), favourites, {}))
            favouriteNames << c.name;
        QCOMPARE(favouriteNames, expectedFavourites);

        QStringList expectedMatches;
        for (const Channel &c : expected) {
            // A plain version of the search: a channel matches by name or by group, ignoring case,
            // and a missing group counts as empty text. With no filter set this gives "s:2", "s:4"
            // and "s:7".
            if (c.name.toLower().contains(u"sport") || c.group.value_or(QString()).toLower().contains(u"sport"))
                expectedMatches << c.id;
        }
        // The blank and the capitals in the query must make no difference to the result.
        QCOMPARE(ids(velmora::shownChannels(visible, CategorySelection::all(), {}, {}, QStringLiteral(" SPORT"))), expectedMatches);
        // Groups counted over the filtered rows must equal those of a line-up built afresh from
        // the expected channels.
        QCOMPARE(deriveGroups(visible), deriveGroups(LineUp(expected)));
    }

    void texts()
    {
        QCOMPARE(searchHint(CategorySelection::all()), QStringLiteral("Search All channels…"));
        QCOMPARE(searchHint(CategorySelection::favorites()), QStringLiteral("Search Favorites…"));
        QCOMPARE(searchHint(CategorySelection::ofGroup("Kids")), QStringLiteral("Search Kids…"));
        // A group category without a name shows a dash in place of the name.
        QCOMPARE(searchHint({CategoryKind::group, std::nullopt}), QStringLiteral("Search —…"));
        QCOMPARE(emptyListText(CategorySelection::favorites()),
                 QStringLiteral("No favorites yet — tap the star on any channel."));
        QCOMPARE(emptyListText(CategorySelection::recent()), QStringLiteral("No recently played channels."));
        QCOMPARE(emptyListText(CategorySelection::ofGroup("x")), QStringLiteral("No channels match."));
    }

    void layoutAndMenu()
    {
        // The wide layout starts at exactly 900, so both sides of the limit are checked.
        QVERIFY(!isWideLayout(899));
        QVERIFY(isWideLayout(900));
        const auto values = [](const QList<MenuEntry> &entries) {
            QStringList out;
            for (const MenuEntry &e : entries)
                out << e.value;
            return out;
        };
        // The fullest menu is the narrow one with a library and a provider. The wide one leaves
        // out "movies", "series", "epg" and "tidy", and a narrow one with neither library nor
        // provider also loses "continue".
        QCOMPARE(values(moreMenuEntries({.wide = false, .library = true, .hasProvider = true})),
                 QStringList({"movies", "series", "continue", "epg", "tonight", "tidy", "add", "manage", "recordings",
                              "downloads", "settings"}));
        QCOMPARE(values(moreMenuEntries({.wide = true, .library = true, .hasProvider = true})),
                 QStringList({"continue", "tonight", "add", "manage", "recordings", "downloads", "settings"}));
        QCOMPARE(values(moreMenuEntries({.wide = false, .library = false, .hasProvider = false})),
                 QStringList({"tonight", "add", "manage", "recordings", "downloads", "settings"}));
        // The argument adds "movies" and "series" after "live"; the other entries keep their
        // order.
        QCOMPARE(values(bottomNavEntries(false)), QStringList({"live", "search", "more"}));
        QCOMPARE(values(bottomNavEntries(true)), QStringList({"live", "movies", "series", "search", "more"}));
    }

    void banner_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("setupDone");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("expected");
        // The set-up banner needs at least 500 channels, so 499 gives none and 500 is the first
        // count to show it.
        QTest::addRow("499 channels") << 499 << false << false << 0 << int(HomeBanner::none);
        QTest::addRow("500 channels") << 500 << false << false << 0 << int(HomeBanner::setup);
        QTest::addRow("set up, none hidden") << 800 << true << false << 0 << int(HomeBanner::none);
        QTest::addRow("set up with hidden channels") << 800 << true << true << 12 << int(HomeBanner::filters);
        // An active filter wins over the set-up banner, although 800 channels without set-up would
        // otherwise bring that one up.
        QTest::addRow("filter, not set up") << 800 << false << true << 3 << int(HomeBanner::filters);
    }
    void banner()
    {
        QFETCH(int, channels);
        QFETCH(bool, setupDone);
        QFETCH(bool, filtered);
        QFETCH(int, hidden);
        QFETCH(int, expected);
        ChannelPrefs prefs;
        prefs.setupCompleted = setupDone;
        // One hidden group is enough to count as a filter. The number of hidden channels is passed
        // in separately, so the group need not exist in any line-up.
        if (filtered)
            prefs.hiddenGroups = {"x"};
        QCOMPARE(int(chooseBanner(prefs, channels, hidden)), expected);
        // "Clear" resets the record, set-up included: the banner comes back for a long line-up.
        QCOMPARE(chooseBanner(ChannelPrefs{}, 800, 0), HomeBanner::setup);
        QVERIFY(setupBannerText(500).startsWith(QStringLiteral("500 channels — that's a lot.")));
        QCOMPARE(filtersBarText(12), QStringLiteral("Filters active — hiding 12 channels"));
    }

    void tooltip_data()
    {
        QTest::addColumn<bool>("hasNow");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<QString>("expected");
        // The film's times cover both odd points of the 12-hour clock: half past midnight is 12:30
        // AM and noon is 12:00 PM. An empty line parts the two programmes when both are present.
        QTest::addRow("both") << true << true
                              << "NOW · Late News\n10:05 PM – 11:40 PM\n\nNEXT · Film\n12:30 AM – 12:00 PM";
        QTest::addRow("now only") << true << false << "NOW · Late News\n10:05 PM – 11:40 PM";
        QTest::addRow("next only") << false << true << "NEXT · Film\n12:30 AM – 12:00 PM";
        QTest::addRow("neither") << false << false << "No guide data";
    }
    void tooltip()
    {
        QFETCH(bool, hasNow);
        QFETCH(bool, hasNext);
        QFETCH(QString, expected);
        // The times are built as local times, so the expected text does not depend on the time
        // zone of the machine.
        const QDate day(2025, 3, 5);
        const EpgProgramme late{QDateTime(day, QTime(22, 5)), QDateTime(day, QTime(23, 40)), "Late News", {}, {}};
        const EpgProgramme film{QDateTime(day.addDays(1), QTime(0, 30)), QDateTime(day.addDays(1), QTime(12, 0)),
                                "Film", {}, {}};
        QCOMPARE(buildNowNextTip(hasNow ? std::optional(late) : std::nullopt, hasNext ? std::optional(film) : std::nullopt),
                 expected);
    }

    void rows()
    {
        const QDateTime now(QDate(2025, 3, 5), QTime(20, 0));
        QList<Channel> channels;
        // Odd numbers belong to "Sports" and even ones have no group, which decides the subtitles
        // of the recent cards further down.
        for (int i = 0; i < 20; ++i)
            channels << channel(QStringLiteral("s:%1").arg(i), QStringLiteral("Ch %1").arg(i),
                                i % 2 ? std::optional<QString>("Sports") : std::nullopt);
        const LineUpIds byId(channels);
        QStringList favourites;
        // Runs from 19 down to 0, the reverse of the line-up, so a row that followed the line-up's
        // order instead of the favourites' would be noticed.
        for (int i = 19; i >= 0; --i)
            favourites << QStringLiteral("s:%1").arg(i);
        // The first two numbers are the position and the duration in seconds, and the third orders
        // the cards. At 29 seconds a channel is too early to resume and at 31 it is not. "other:1"
        // has a good position but is not in the line-up, so it gets no card.
        PlaybackPositions positions;
        positions["s:1"] = {29, 0, 1, "too early", {}};
        positions["s:2"] = {31, 0, 5, "", {}};           // no duration: resumable, "Resume"
        positions["s:3"] = {540, 600, 9, "near end", {}}; // 60 s from the end: finished
        positions["s:4"] = {100, 600, 7, "Match", {}};
        positions["other:1"] = {100, 600, 8, "not here", {}};
        const HomeRowsData rows = deriveHomeRows(byId, favourites, {"s:5", "gone", "s:6"}, positions, EpgIndex(), now);
        QStringList resume;
        for (const HomeCard &c : rows.resume)
            resume << c.channel.id + u'=' + c.subtitle;
        // The higher third number comes first, so "s:4" with 7 precedes "s:2" with 5. The empty
        // title of "s:2" is replaced by "Resume".
        QCOMPARE(resume, QStringList({"s:4=Match", "s:2=Resume"}));
        QCOMPARE(rows.resume.first().progress.value(), 100.0 / 600.0);
        QVERIFY(rows.onNow.isEmpty());  // an empty guide has nothing on
        // "gone" is not in the line-up and is dropped, leaving "s:5" and "s:6" in the order given.
        QCOMPARE(rows.recent.size(), 2);
        QCOMPARE(rows.recent[0].subtitle, QStringLiteral("Sports"));
        QCOMPARE(rows.recent[1].subtitle, QString());

        // 20 favourites all airing: the first 12 in the set's order.
        QByteArray feed = "<tv>";
        // All programmes run from 19:00 to 21:00 UTC and carry the channel's id, which is also its
        // guide id.
        for (int i = 0; i < 20; ++i)
            feed += "<programme start=\"20250305190000 +0000\" stop=\"20250305210000 +0000\" channel=\"s:"
                + QByteArray::number(i) + "\"><title>Show " + QByteArray::number(i) + "</title></programme>";
        feed += "</tv>";
        // The feed gives its times in UTC, so the moment asked about is in UTC too. With the local
        // time used above, the programmes could be over or not yet begun, depending on the
        // machine's zone.
        const QDateTime utcNow(QDate(2025, 3, 5), QTime(20, 0), Qt::UTC);
        const HomeRowsData airing = deriveHomeRows(byId, favourites, {}, {}, parseXmltv(feed), utcNow);
        QCOMPARE(airing.onNow.size(), kHomeRowLimit);
        QCOMPARE(airing.onNow.first().channel.id, QStringLiteral("s:19"));
        // Twelve cards counted down from "s:19" end at "s:8".
        QCOMPARE(airing.onNow.last().channel.id, QStringLiteral("s:8"));
        QCOMPARE(airing.onNow.first().subtitle, QStringLiteral("Show 19"));
        // At 20:00, one of the two hours has passed.
        QCOMPARE(airing.onNow.first().progress.value(), 0.5);

        // Progress is the elapsed part of the length: 600 of 1200 seconds gives 0.5. A programme
        // without length gives 0 instead of a division by zero, and 3000 of 1200 seconds would be
        // 2.5 but is held at 1.
        QCOMPARE(programmeProgress(programme(now.addSecs(-600), 1200, "x"), now), 0.5);
        QCOMPARE(programmeProgress(programme(now, 0, "x"), now), 0.0);
        QCOMPARE(programmeProgress(programme(now.addSecs(-3000), 1200, "x"), now), 1.0);
    }
};

// No widgets are created in these tests, so they run without a GUI application.
VELMORA_TEST_GUILESS_MAIN(TestLiveHomeDerivations)
#include "tst_home_derivations.moc"
