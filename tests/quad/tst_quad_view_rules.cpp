// The multi-view's rules without a window: the slots at opening, the playing order within the budget,
// the arrow keys, and the stored budget, last layout and presets.

#include "test_main.h"
#include "data/player/quad_view_store.h"
#include "json_key_orders.h"
#include "platform/store/memory_pref_store.h"
#include "ui/screens/player/quad/quad_layout_sheets.h"
#include "ui/screens/player/quad/quad_slots.h"

#include <QTest>

using namespace velmora;

namespace {

// Ids run from c0, so an id's number is the channel's index in the list.
QList<Channel> numbered(int count)
{
    QList<Channel> channels;
    for (int i = 0; i < count; ++i) {
        Channel c;
        c.id = QStringLiteral("c%1").arg(i);
        c.name = QStringLiteral("Channel %1").arg(i);
        channels << c;
    }
    return channels;
}

QStringList idsOf(const QuadSlots &slots)
{
    return quadSlotIds(slots);
}

}  // namespace

class TestQuadViewRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Chosen ids win if at least one of them is known; otherwise the slots are filled from the
    // index onwards. The result has four places, blank where there is nothing to show.
    void initialSlots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("initialIndex");
        QTest::addColumn<std::optional<QStringList>>("initialIds");
        QTest::addColumn<QStringList>("slots");
        QTest::addRow("no argument") << 0 << 0 << std::optional<QStringList>() << QStringList{"", "", "", ""};
        // The unknown "zz" and the blank both keep their places, so c1 stays in the last slot.
        QTest::addRow("chosen ids, one unknown") << 6 << 0 << std::optional<QStringList>({"c3", "zz", "", "c1"})
                                                 << QStringList{"c3", "", "", "c1"};
        QTest::addRow("no chosen id resolves: from the index") << 6 << 2 << std::optional<QStringList>({"zz", "yy"})
                                                               << QStringList{"c2", "c3", "c4", "c5"};
        // The index is held to the last channel, not wrapped: 7 becomes 2, where a remainder would
        // give 1. From c2 the filling wraps round to c0 and c1 and stops there, since a channel
        // isn't shown twice.
        QTest::addRow("three channels, index 7") << 3 << 7 << std::optional<QStringList>() << QStringList{"c2", "c0", "c1", ""};
        // Filling runs past the end of the list and goes on from its start.
        QTest::addRow("six channels, index 5") << 6 << 5 << std::optional<QStringList>() << QStringList{"c5", "c0", "c1", "c2"};
    }
    void initialSlots()
    {
        QFETCH(int, count);
        QFETCH(int, initialIndex);
        QFETCH(std::optional<QStringList>, initialIds);
        const QuadViewArgs args{.channels = numbered(count), .initialIndex = initialIndex, .initialIds = initialIds};
        QTEST(idsOf(quadInitialSlots(args)), "slots");
    }

    // The list is c0, c0 named "Later", c1, c2. Filling from the index skips the repeat, so it
    // neither shows twice nor leaves a hole.
    void aRepeatedIdIsPlacedOnce()
    {
        QList<Channel> channels = numbered(3);
        channels.insert(1, channels.first());
        channels[1].name = QStringLiteral("Later");
        const QuadSlots slots = quadInitialSlots({.channels = channels, .initialIndex = 0, .initialIds = std::nullopt});
        QCOMPARE(idsOf(slots), QStringList({"c0", "c1", "c2", ""}));
        // By id, the later one wins.
        QCOMPARE(quadChannelsFromIds(quadChannelsById(channels), {"c0"})[0]->name, QStringLiteral("Later"));
    }

    // The active slot goes first if it has a channel, then the other filled slots in order, cut to
    // the budget. Callers rely on the order as well as the set.
    void playingOrder()
    {
        const QuadSlots four = quadInitialSlots({.channels = numbered(4), .initialIndex = 0, .initialIds = std::nullopt});
        QCOMPARE(quadLiveSlotIndexes(four, 0, 4), QList<int>({0, 1, 2, 3}));
        QCOMPARE(quadLiveSlotIndexes(four, 0, 2), QList<int>({0, 1}));
        QCOMPARE(quadLiveSlotIndexes(four, 3, 2), QList<int>({3, 0}));  // a tapped queued tile plays at once
        // A budget above the number of slots simply lets them all play.
        QCOMPARE(quadLiveSlotIndexes(four, 2, 9), QList<int>({2, 0, 1, 3}));
        QuadSlots gaps = four;
        gaps[0].reset();
        QCOMPARE(quadLiveSlotIndexes(gaps, 0, 2), QList<int>({1, 2}));  // an empty active slot: filled slots in order
        // The identity joins slot and channel, so the same channel in another slot counts as a
        // different tile, and an empty slot has an identity too.
        QCOMPARE(quadTileIdentity(1, four[1]), QStringLiteral("quad-1-c1"));
        QCOMPARE(quadTileIdentity(0, gaps[0]), QStringLiteral("quad-0-empty"));
        // Budgets are held to 2 to 4, so 1 becomes 2 and 7 becomes 4.
        QCOMPARE(clampConnectionBudget(1), 2);
        QCOMPARE(clampConnectionBudget(7), 4);
    }

    // dx is -1 for left and 1 for right, dy -1 for up and 1 for down. The grid is 0 1 over 2 3; in
    // focus mode the slots follow one another downwards. A move over an edge leaves the active
    // slot where it is, as "grid 1, right" shows.
    void moveActive_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("focusMode");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("result");
        QTest::addRow("grid 1, right") << 1 << false << 1 << 0 << 1;
        QTest::addRow("grid 1, down") << 1 << false << 0 << 1 << 3;
        QTest::addRow("grid 1, left") << 1 << false << -1 << 0 << 0;
        QTest::addRow("grid 2, up") << 2 << false << 0 << -1 << 0;
        QTest::addRow("focus 0, down") << 0 << true << 0 << 1 << 1;
        QTest::addRow("focus 3, right") << 3 << true << 1 << 0 << 3;
        QTest::addRow("focus 0, left") << 0 << true << -1 << 0 << 0;
    }
    void moveActive()
    {
        QFETCH(int, active);
        QFETCH(bool, focusMode);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QTEST(quadMoveActive(active, focusMode, dx, dy), "result");
    }

    // A missing value gives 4. A number out of range is pulled to the nearest bound, so 9 reads as
    // 4 and 1 as 2, while a value that isn't a number counts as missing. Saving afterwards
    // replaces the bad value.
    void budget()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        QuadViewStore store(prefs);
        QCOMPARE(store.connectionBudget(), 4);
        prefs->setInt(kQuadBudgetKey, 9);
        QCOMPARE(store.connectionBudget(), 4);
        prefs->setInt(kQuadBudgetKey, 1);
        QCOMPARE(store.connectionBudget(), 2);
        prefs->setString(kQuadBudgetKey, QStringLiteral("many"));
        QCOMPARE(store.connectionBudget(), 4);
        store.setConnectionBudget(3);
        QCOMPARE(store.connectionBudget(), 3);
    }

    // The list is kept newest first and holds twelve: of thirteen saves, P13 leads and P1 has
    // dropped off.
    void presets()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        QuadViewStore store(prefs);
        for (int i = 1; i <= 13; ++i)
            QVERIFY(store.savePreset(QStringLiteral("P%1").arg(i), {"a", "", "", ""}));
        QList<QuadPreset> saved = store.loadPresets();
        QCOMPARE(saved.size(), 12);
        QCOMPARE(saved.first().name, QStringLiteral("P13"));
        QCOMPARE(saved.last().name, QStringLiteral("P2"));  // the oldest went

        QVERIFY(store.savePreset(QStringLiteral("News"), {"a", "b", "", ""}));
        // The name is trimmed and compared without regard to case, so this replaces "News" instead
        // of standing beside it. The returned value is the name as saved, without the blanks.
        QCOMPARE(store.savePreset(QStringLiteral("  news "), {"c", "", "", ""}), std::optional<QString>(QStringLiteral("news")));
        saved = store.loadPresets();
        QCOMPARE(saved.first(), (QuadPreset{.name = "news", .ids = {"c", "", "", ""}}));
        QCOMPARE(std::count_if(saved.cbegin(), saved.cend(), [](const QuadPreset &p) { return p.name.toLower() == "news"; }), 1);
        // Saving a preset also makes its ids the last layout.
        QCOMPARE(store.lastLayout(), std::optional<QStringList>({"c", "", "", ""}));

        const QString before = *prefs->getString(kQuadPresetsKey);
        // The order of the keys in the stored text is part of the format, so it is read from the
        // raw bytes; a parsed QJsonObject would list them sorted.
        QCOMPARE(jsonKeyOrders(before.toUtf8()).first(), (QStringList{"name", "ids"}));
        // A name of blanks is refused before anything is written, so the stored text stays the
        // same to the byte.
        QVERIFY(!store.savePreset(QStringLiteral("   "), {"x"}));
        QCOMPARE(*prefs->getString(kQuadPresetsKey), before);
        // Month before day, without leading zeros.
        QCOMPARE(defaultQuadPresetName(QDate(2026, 3, 7)), QStringLiteral("Quad 3/7"));
    }

    // One bad entry must not cost the user the rest. The blank name, the bare 7 and the entry
    // without a name are skipped, which leaves two of five.
    void presetsAreReadTolerantly()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        QuadViewStore store(prefs);
        prefs->setString(kQuadPresetsKey,
                         QStringLiteral(R"([{"name":"Three","ids":["a","b","c"]},{"name":" ","ids":["a"]},7,)"
                                        R"({"name":"Six","ids":["1","2","3","4","5","6"]},{"ids":["a"]}])"));
        const QList<QuadPreset> read = store.loadPresets();
        QCOMPARE(read.size(), 2);
        // Ids are handed back as stored, neither filled up nor cut to four; fitting them to the
        // slots is left to whoever loads the preset.
        QCOMPARE(read.at(0).ids.size(), 3);
        QCOMPARE(read.at(1).ids.size(), 6);
        // The blank names are gone at the next save.
        QVERIFY(store.savePreset(QStringLiteral("New"), {"a", "", "", ""}));
        // The two readable entries and the new one: a save writes back what could be read.
        QCOMPARE(store.loadPresets().size(), 3);
        QVERIFY(!prefs->getString(kQuadPresetsKey)->contains(QStringLiteral("\" \"")));

        // Text that isn't JSON reads as no presets and doesn't block the next save, which starts a
        // new list.
        prefs->setString(kQuadPresetsKey, QStringLiteral("{not json"));
        QVERIFY(store.loadPresets().isEmpty());
        QVERIFY(store.savePreset(QStringLiteral("Only"), {"a", "", "", ""}));
        QCOMPARE(store.loadPresets().size(), 1);

        prefs->setString(kQuadLastLayoutKey, QStringLiteral("{\"a\":1}"));
        // hasLastLayout() looks only for a stored value, while lastLayout() also needs it to be a
        // list. Callers must be ready for the first to say yes and the second to give nothing.
        QVERIFY(store.hasLastLayout());
        QVERIFY(!store.lastLayout());
    }
};

// These rules need no widgets, so the tests run without a GUI application.
VELMORA_TEST_GUILESS_MAIN(TestQuadViewRules)
#include "tst_quad_view_rules.moc"
