// The multi-view's channel pickers: the slot rules, the language and group drop-downs, the search, the
// footer, and the sheets' results.

#include "test_main.h"
#include "container_builder.h"
#include "data/favorites/favorites_notifier.h"
#include "platform/store/memory_pref_store.h"
#include "task_wait.h"
#include "ui/models/channel_list_model.h"
#include "ui/models/channel_row_delegate.h"
#include "ui/screens/player/quad/channel_picker_sheet.h"
#include "ui/screens/player/quad/quad_channel_picker.h"
#include "ui/screens/player/quad/quad_picks.h"
#include "ui/screens/player/quad/quad_slot_selector.h"
#include "ui/widgets/bottom_sheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Without a third argument the channel gets no group at all, which is how lineUp() makes its
// group-less entry. The ids are written out by the callers and not built from providerId, so the
// two have to be kept in step by hand.
Channel channel(const QString &id, const QString &name, const std::optional<QString> &group = std::nullopt)
{
    Channel c;
    c.id = id;
    c.providerId = QStringLiteral("a");
    c.name = name;
    c.url = QStringLiteral("http://127.0.0.1:9/") + id + QStringLiteral(".ts");
    c.group = group;
    return c;
}

// Groups in English, French and none, one of them with blanks around its name.
QList<Channel> lineUp()
{
    // The order and the counts are part of the tests: clickRow() addresses a:1 as row 0 and a:3 as
    // row 2, English is expected three times, and four different group names are expected. A new
    // entry belongs at the end, and the expected counts change with it.
    return {channel("a:1", "BBC One", QStringLiteral("UK | News")),
            channel("a:2", "Sky Sports", QStringLiteral(" UK | Sports ")),
            channel("a:3", "TF1", QStringLiteral("FR | Général")),
            channel("a:4", "France 24", QStringLiteral("FR | News")),
            channel("a:5", "Nameless"),
            channel("a:6", "ITV", QStringLiteral("UK | News"))};
}

// A sheet's task started and left running; done() once the sheet ended.
template<typename T>
struct Started
{
    // The outer optional only says whether the task ended. T is often an optional itself, whose
    // empty state means the sheet closed without a choice, so the two levels must not be merged.
    // value() may be called only once done() is true.
    std::shared_ptr<std::optional<T>> result = std::make_shared<std::optional<T>>();
    [[nodiscard]] bool done() const { return result->has_value(); }
    [[nodiscard]] const T &value() const { return **result; }
};

// Lets a test go on clicking while the sheet's coroutine waits for its answer. The task is moved
// into a small detached coroutine that stores its result when it ends.
template<typename T>
Started<T> startTask(QCoro::Task<T> task)
{
    Started<T> started;
    // The lambda captures nothing on purpose: its closure object is gone after this statement,
    // while the coroutine lives on. The task and the result pointer are parameters, so they are
    // kept in the coroutine's own frame, and the shared pointer keeps the result valid for
    // whichever side lasts longer.
    [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        *out = co_await std::move(running);
    }(std::move(task), started.result);
    return started;
}

// The sheet still open over window (a finished one waits for its deferred delete).
BottomSheet *openSheet(const QWidget &window)
{
    // A test that opens several sheets over one window needs this instead of findChild(), which
    // could return the finished one. The result is null when nothing is open, and the callers use
    // it unchecked.
    for (BottomSheet *sheet : window.findChildren<BottomSheet *>())
        if (!sheet->isFinished())
            return sheet;
    return nullptr;
}

// Looks at the data stored with each item, not at its text, and gives -1 for a missing entry. The
// tests use that -1 to show that a language is not offered.
int comboIndex(const QComboBox *box, const QString &data)
{
    return box->findData(data);
}

void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
    // helper sends it by hand to stand in for the user.
    Q_EMIT box->activated(index);
}

void clickRow(QListView *list, int row)
{
    // row counts the rows now shown, after any filter. The rectangle is in viewport coordinates,
    // so the click goes to the viewport and not to the list itself.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center(), 1000);
}

}  // namespace

// Goes from the bare slot rules in QuadPicks, through the language and group functions, to sheets
// that are built directly and at last to sheets opened as tasks. Tests on a bare sheet read its
// state, while the task tests also check what the caller gets back.
class TestQuadPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A current of -1 leaves the slot that the constructor chose, so that row also covers the
    // opening choice. Slots count from 0 here but from 1 in the row names.
    void picks_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("nextCurrent");
        const QStringList full{"1", "2", "3", "4"};
        QTest::addRow("nothing given: slot 1 fills, slot 2 next") << QStringList{} << -1 << "9" << QStringList{"9", "", "", ""} << 1;
        // With no empty slot left, the next one is simply the following slot and wraps round: 3
        // goes to 0, and in the row below 0 goes to 1.
        QTest::addRow("all four, slot 4 current: slot 1 next") << full << 3 << "9" << QStringList{"1", "2", "3", "9"} << 0;
        QTest::addRow("all four, slot 1 current: slot 2 next") << full << 0 << "9" << QStringList{"9", "2", "3", "4"} << 1;
        // The pick replaces slot 0 although slot 1 is empty, because the current slot wins. Only
        // afterwards does the choice move on to the first empty slot, 1.
        QTest::addRow("slots 1 and 3: the first empty slot next") << QStringList{"1", "", "3"} << 0 << "9" << QStringList{"9", "", "3", ""} << 1;
        // The picked id already sits at index 1, so it is neither moved nor entered twice, and
        // only current changes.
        QTest::addRow("already in slot 2: only made current") << full << 0 << "2" << full << 1;
        // The fifth id is dropped on construction, so picking "5" is no duplicate: it replaces
        // index 3, and current wraps to 0.
        QTest::addRow("more than four given: the first four") << QStringList{"1", "2", "3", "4", "5"} << 3 << "5" << QStringList{"1", "2", "3", "5"} << 0;
    }
    void picks()
    {
        QFETCH(QStringList, given);
        QFETCH(int, current);
        QFETCH(QString, picked);
        QuadPicks picks(given);
        if (current >= 0)
            picks.setCurrent(current);
        picks.pick(picked);
        QTEST(picks.ids(), "ids");
        QTEST(picks.current(), "nextCurrent");
    }

    void openingRemoveAndClear()
    {
        // ids() has four entries even when nothing was given, so an index is always a slot number.
        QuadPicks empty;
        QCOMPARE(empty.ids(), QStringList({"", "", "", ""}));
        QCOMPARE(empty.current(), 0);
        // The picks open on the first empty slot, here index 1, and on slot 0 when all four are
        // taken.
        QCOMPARE(QuadPicks({"1", "", "3"}).current(), 1);
        QCOMPARE(QuadPicks({"1", "2", "3", "4"}).current(), 0);

        QuadPicks picks({"1", "2", "3", "4"});
        // Removing makes the freed slot current, though it was 0 before, so the following pick
        // lands in the gap and the other slots keep their places.
        picks.removeAt(2);
        QCOMPARE(picks.current(), 2);
        picks.pick("9");
        QCOMPARE(picks.ids(), QStringList({"1", "2", "9", "4"}));
        picks.clear();
        QCOMPARE(picks.chosenCount(), 0);
        QCOMPARE(picks.current(), 0);
    }

    void languagesAndGroups()
    {
        const QList<LanguageCount> counts = quadLanguageCounts(lineUp());
        QStringList codes;
        for (const LanguageCount &entry : counts)
            codes << entry.lang.code;
        QVERIFY(!codes.contains(QStringLiteral("other")));  // the group-less channel's language is never offered
        QCOMPARE(codes.value(0), QStringLiteral("en"));
        // BBC One, Sky Sports and ITV make the three. The blanks before " UK | Sports " must not
        // cost that channel its language.
        QCOMPARE(counts.value(0).count, 3);
        // An empty language means no language filter. "UK | News" belongs to two channels but is
        // listed once, and the group-less channel adds no entry.
        QCOMPARE(quadGroups(lineUp(), {}),
                 QStringList({"FR | Général", "FR | News", "UK | News", "UK | Sports"}));
        QCOMPARE(quadGroups(lineUp(), QStringLiteral("fr")), QStringList({"FR | Général", "FR | News"}));
        // The group with blanks is listed trimmed and keeps its channel.
        const LineUp sports = quadLanguageAndGroup(lineUp(), {}, QStringLiteral("UK | Sports"));
        QCOMPARE(sports.size(), 1);
        QCOMPARE(sports.first().id, QStringLiteral("a:2"));
    }

    void fourChannelSheet()
    {
        QWidget window;
        window.resize(1280, 800);
        // The sheet is placed straight into a window, without a BottomSheet or a waiting task, so
        // only its own state is checked here.
        QuadChannelPickerSheet sheet(lineUp(), {}, nullptr, &window);
        sheet.resize(720, 720);
        window.show();
        QCOMPARE(sheet.footerText(), QStringLiteral("0 of 4 selected"));
        QVERIFY(!sheet.startButton()->isEnabled());
        QCOMPARE(sheet.slots()->nameText(0), QStringLiteral("Pick channel"));
        QVERIFY(sheet.slots()->removeButton(0)->isHidden());
        QCOMPARE(sheet.shownIds().size(), 6);

        // The first click fills slot 0 and moves on to slot 1, which the second click then fills
        // with a:3. Two channels are enough to enable the start button.
        clickRow(sheet.list(), 0);
        clickRow(sheet.list(), 2);
        QCOMPARE(sheet.ids(), QStringList({"a:1", "a:3", "", ""}));
        QCOMPARE(sheet.footerText(), QStringLiteral("2 of 4 selected"));
        QVERIFY(sheet.startButton()->isEnabled());
        QCOMPARE(sheet.slots()->nameText(1), QStringLiteral("TF1"));
        // isVisibleTo() asks whether the button would show if the sheet did, so the check doesn't
        // depend on the window being on screen.
        QVERIFY(sheet.slots()->removeButton(1)->isVisibleTo(&sheet));

        // The other channel stays in slot 1 instead of sliding down, and the freed slot 0 becomes
        // current again.
        sheet.slots()->removeButton(0)->click();
        QCOMPARE(sheet.ids(), QStringList({"", "a:3", "", ""}));
        QCOMPARE(sheet.currentSlot(), 0);
        QTest::mouseClick(sheet.slots()->card(3), Qt::LeftButton);
        QCOMPARE(sheet.currentSlot(), 3);
        sheet.clearButton()->click();
        QCOMPARE(sheet.footerText(), QStringLiteral("0 of 4 selected"));
        QVERIFY(!sheet.startButton()->isEnabled());
        QCOMPARE(sheet.currentSlot(), 0);
    }

    void filtersOfTheFourChannelSheet()
    {
        // This sheet is never shown. shownIds() and the boxes can be read without a layout, so no
        // row has to be clicked.
        QuadChannelPickerSheet sheet(lineUp(), {}, nullptr);
        QComboBox *languages = sheet.languageBox();
        QComboBox *groups = sheet.groupBox();
        QCOMPARE(languages->itemText(0), QStringLiteral("All languages"));
        QCOMPARE(comboIndex(languages, QStringLiteral("other")), -1);
        QCOMPARE(groups->itemText(0), QStringLiteral("All groups"));
        // Four different groups and the "All groups" entry make five. With French chosen below,
        // two groups and that entry make three.
        QCOMPARE(groups->count(), 5);

        choose(groups, comboIndex(groups, QStringLiteral("UK | Sports")));
        QCOMPARE(sheet.shownIds(), QStringList({"a:2"}));
        // French has no "UK | Sports": the group goes back to all groups.
        choose(languages, comboIndex(languages, QStringLiteral("fr")));
        QCOMPARE(groups->currentIndex(), 0);
        QCOMPARE(groups->count(), 3);
        QCOMPARE(sheet.shownIds(), QStringList({"a:3", "a:4"}));

        // A search of blanks only counts as no search, so the French rows stay as they were.
        sheet.searchField()->setText(QStringLiteral("   "));
        QCOMPARE(sheet.shownIds(), QStringList({"a:3", "a:4"}));
        // The search is trimmed and ignores case. It also looks at the group: France 24 has "News"
        // only there. The two UK news channels stay out because French is still chosen.
        sheet.searchField()->setText(QStringLiteral(" NEWS "));
        QCOMPARE(sheet.shownIds(), QStringList({"a:4"}));
        sheet.searchField()->setText(QStringLiteral("zzz"));
        QCOMPARE(sheet.emptyText(), QStringLiteral("No channels match."));
        choose(languages, 0);
        sheet.searchField()->setText(QStringLiteral("one"));
        QCOMPARE(sheet.shownIds(), QStringList({"a:1"}));
        QCOMPARE(sheet.emptyText(), QString());
    }

    void startReturnsTheSlotsAndAnythingElseReturnsNone()
    {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        // An id the list lacks still counts, but shows as "Pick channel" without a remove button.
        auto started = startTask(showQuadChannelPicker(&window, lineUp(), {"a:1", "gone"}));
        // The sheet exists as soon as startTask() returns, since the coroutine runs on until it
        // first has to wait.
        auto *sheet = window.findChild<QuadChannelPickerSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->slots()->nameText(1), QStringLiteral("Pick channel"));
        QVERIFY(sheet->slots()->removeButton(1)->isHidden());
        QCOMPARE(sheet->footerText(), QStringLiteral("2 of 4 selected"));
        // The unknown id occupies slot 1 like any other, so the first empty slot is 2. It is also
        // handed back unchanged in the result below.
        QCOMPARE(sheet->currentSlot(), 2);
        QCOMPARE(BottomSheet::of(sheet)->panelHeight(), 720);
        // focusWidget() gives the child that would have the focus, even when the window isn't the
        // active one, so the check doesn't hang on the window system.
        QCOMPARE(window.focusWidget(), sheet->searchField());
        sheet->startButton()->click();
        QVERIFY(waitUntil([&] { return started.done(); }));
        QCOMPARE(started.value(), std::optional<QStringList>(QStringList({"a:1", "gone", "", ""})));

        auto closed = startTask(showQuadChannelPicker(&window, lineUp(), {"a:1"}));
        openSheet(window)->findChild<QToolButton *>(QStringLiteral("quadPickerClose"))->click();
        QVERIFY(waitUntil([&] { return closed.done(); }));
        // No value is different from a list of four blank slots: a caller can tell closing the
        // sheet from an answer.
        QVERIFY(!closed.value().has_value());

        auto escaped = startTask(showQuadChannelPicker(&window, lineUp(), {}));
        QTest::keyClick(openSheet(window), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return escaped.done(); }));
        QVERIFY(!escaped.value().has_value());
    }

    void theFourSlotsFitTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("the minimum") << 960;
    }
    void theFourSlotsFitTheWindow()
    {
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto started = startTask(showQuadChannelPicker(&window, lineUp(), {}));
        auto *sheet = window.findChild<QuadChannelPickerSheet *>();
        QVERIFY(sheet);
        QuadSlotSelector *strip = sheet->slots();
        // The sizes are only final once the layout has run, hence the polling. Without it the next
        // check could pass on a width of 0.
        QTRY_VERIFY(strip->card(3)->width() > 0 && strip->viewport()->width() > 0);
        // Maps the fourth card's right edge into the viewport, so all four cards must fit without
        // scrolling.
        QTRY_VERIFY2(strip->card(3)->mapTo(strip->viewport(), QPoint(strip->card(3)->width(), 0)).x()
                         <= strip->viewport()->width(),
                     qPrintable(QStringLiteral("viewport %1").arg(strip->viewport()->width())));
        QVERIFY(sheet->startButton()->mapTo(&window, QPoint(sheet->startButton()->width(), 0)).x() <= width);
        // Ends the sheet's task while the window still exists, so no coroutine is left waiting
        // after the test.
        BottomSheet::of(sheet)->dismiss();
        QVERIFY(waitUntil([&] { return started.done(); }));
    }

    void oneChannelSheet()
    {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        auto picked = startTask(showChannelPicker(&window, lineUp()));
        auto *sheet = window.findChild<ChannelPickerSheet *>();
        QVERIFY(sheet);
        QCOMPARE(BottomSheet::of(sheet)->panelHeight(), 624);
        QCOMPARE(sheet->shownIds().size(), 6);
        sheet->searchField()->setText(QStringLiteral("  "));
        QCOMPARE(sheet->shownIds().size(), 6);
        sheet->searchField()->setText(QStringLiteral("nothing"));
        QCOMPARE(sheet->emptyText(), QStringLiteral("No channels match."));
        sheet->searchField()->setText(QStringLiteral("sports"));
        QCOMPARE(sheet->shownIds(), QStringList({"a:2"}));
        // Row 0 of the filtered list is a:2, not the line-up's first channel. One click ends this
        // sheet, without a start button.
        clickRow(sheet->list(), 0);
        QVERIFY(waitUntil([&] { return picked.done(); }));
        QCOMPARE(picked.value()->id, QStringLiteral("a:2"));

        auto dismissed = startTask(showChannelPicker(&window, lineUp()));
        openSheet(window)->dismiss();
        QVERIFY(waitUntil([&] { return dismissed.done(); }));
        QVERIFY(!dismissed.value().has_value());
    }

    void theOneChannelSheetsStarsAreTheFavourites()
    {
        auto container = ContainerBuilder().withPrefs(std::make_shared<MemoryPrefStore>()).build();
        // The favourite is set before the sheet opens, so the sheet has to take it up as an
        // existing one and not as a change.
        QVERIFY(runTask(container->notifier(favoritesProvider)->toggle("a:2")).ok());
        QWidget window;
        window.resize(1280, 800);
        window.show();
        auto picked = startTask(showChannelPicker(&window, lineUp(), {}, container.get()));
        auto *sheet = window.findChild<ChannelPickerSheet *>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto starred = [&](int row) {
            return sheet->list()->model()->index(row, 0).data(ChannelListModel::FavouriteRole).toBool();
        };
        // Row 1 is a:2. The star is polled for because it may arrive after the rows do.
        QTRY_VERIFY(starred(1));
        QVERIFY(!starred(0));

        // The star toggles the favourite and picks nothing.
        auto *delegate = static_cast<ChannelRowDelegate *>(sheet->list()->itemDelegate());
        // The delegate works out the star's place from the row's rectangle, so the click follows
        // the layout instead of a fixed position.
        const QPoint star = delegate->starRect(sheet->list()->visualRect(sheet->list()->model()->index(0, 0))).center();
        QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, star);
        QTRY_VERIFY(starred(0));
        // A new favourite goes to the end of the list, after a:2, and not into the line-up's
        // order.
        QCOMPARE(container->read(favoritesProvider).valueOr({}), QStringList({"a:2", "a:1"}));
        QVERIFY(!picked.done());

        // The same row clicked at its centre does pick, so only the star's area is kept apart.
        clickRow(sheet->list(), 0);
        QVERIFY(waitUntil([&] { return picked.done(); }));
        QCOMPARE(picked.value()->id, QStringLiteral("a:1"));
    }
};

// The .moc include has to stay in this file, since a class with Q_OBJECT in a .cpp gets its
// generated code that way.
VELMORA_TEST_MAIN(TestQuadPicker)
#include "tst_quad_picker.moc"
