// The library pages' frame views: the source selector, the filter bar, rail headers, the continue rail.

#include "test_main.h"
#include "confirm_answer.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/poster_lists.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QTest>

using namespace velmora;

namespace {

// With this one source the selectors hold two entries, the one for all sources at index 0 and
// "Living room" at index 1, which is why the tests reach for those indexes.
QList<IptvProviderPtr> oneSource()
{
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("emby-1");
    source->name = QStringLiteral("Living room");
    source->kind = ProviderKind::emby;
    return {source};
}

}  // namespace

// Each slot builds one view by itself, without a page or a provider container, and hands it
// lambdas that note every call in a local list or counter. Those locals are declared before the
// view, because the lambdas hold them by reference and the view must not outlive them.
class TestLibraryLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limit itself counts as wide: 900 passes and 899 does not.
    void theWideRule()
    {
        QVERIFY(isWideLibraryWindow(900));
        QVERIFY(!isWideLibraryWindow(899));
    }

    void oneSourceSelectors()
    {
        QList<std::optional<QString>> picked;
        ProviderSidebar sidebar([&](const std::optional<QString> &id) { picked.append(id); });
        // An empty optional as the selection means all sources, so entry 0 comes up checked.
        sidebar.setSources(oneSource(), std::nullopt);
        QCOMPARE(sidebar.entries().size(), 2);
        QCOMPARE(sidebar.entries()[0]->text(), QStringLiteral("All sources"));
        QVERIFY(sidebar.entries()[0]->isChecked());
        QVERIFY(!sidebar.entries()[1]->isChecked());
        sidebar.entries()[1]->click();
        // Exactly one report is expected, so setting the sources must not call back; only the
        // click does.
        QCOMPARE(picked, (QList<std::optional<QString>>{QStringLiteral("emby-1")}));

        picked.clear();
        ProviderChips chips([&](const std::optional<QString> &id) { picked.append(id); });
        chips.setSources(oneSource(), QStringLiteral("emby-1"));
        QCOMPARE(chips.chips()[0]->text(), QStringLiteral("All"));
        QPushButton *source = chips.chips()[1];
        QVERIFY(source->isChecked());
        // Choosing the selected chip again keeps it and still tells the page.
        source->click();
        QVERIFY(source->isChecked());
        QCOMPARE(picked, (QList<std::optional<QString>>{QStringLiteral("emby-1")}));
        chips.chips()[0]->click();
        // "All" is reported as an empty optional, not as an empty string.
        QCOMPARE(picked.last(), std::nullopt);
    }

    void filterBarShowsOnlyWhatWasAskedFor()
    {
        int shuffles = 0;
        QList<std::optional<QString>> genres;
        FilterBar withShuffle({.onGenre = [&](const auto &genre) { genres.append(genre); },
                               .onUnwatched = [](bool) {},
                               .onShuffle = [&] { ++shuffles; }});
        // Fields left out keep their defaults. With no genres given, the dropdown holds only its
        // "All genres" row, hence the count of 1.
        withShuffle.setValues({.showShuffle = true});
        QCOMPARE(withShuffle.genreDropdown()->box()->count(), 1);
        QCOMPARE(withShuffle.genreDropdown()->box()->itemText(0), QStringLiteral("All genres"));
        QCOMPARE(withShuffle.yearDropdown()->box()->itemText(0), QStringLiteral("All years"));
        // An unwatched callback alone does not show the chip.
        QVERIFY(withShuffle.unwatchedChip()->isHidden());
        // The bar is never shown, so isVisible() would be false for every child. isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(!withShuffle.shuffleButton()->isHidden());
        withShuffle.shuffleButton()->click();
        QCOMPARE(shuffles, 1);

        // The values replace the earlier ones whole: showShuffle is not repeated, so the shuffle
        // button goes away again.
        withShuffle.setValues({.genres = {"Drama", "War"}, .genre = "Unknown", .showUnwatched = true});
        QCOMPARE(withShuffle.genreDropdown()->box()->currentIndex(), -1);  // in force, shown as none
        QVERIFY(!withShuffle.unwatchedChip()->isHidden());
        QVERIFY(withShuffle.shuffleButton()->isHidden());
        QComboBox *box = withShuffle.genreDropdown()->box();
        // activated is what QComboBox emits for a user's choice, so it is sent by hand. Row 0 is
        // "All genres" and reports an empty optional; "Drama" is row 1 and "War" row 2.
        Q_EMIT box->activated(0);
        Q_EMIT box->activated(2);
        QCOMPARE(genres, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("War")}));

        // The flag alone is not enough either: without an onShuffle callback the button stays
        // hidden.
        FilterBar plain({});
        plain.setValues({.showShuffle = true});
        QVERIFY(plain.shuffleButton()->isHidden());
    }

    void railHeaders()
    {
        RailHeader quiet(QStringLiteral("Continue watching"));
        QVERIFY(!quiet.isTappable());
        QVERIFY(!quiet.findChild<QLabel *>(QStringLiteral("railHeaderChevron")));
        QTest::mouseClick(&quiet, Qt::LeftButton);  // nothing to call

        int taps = 0;
        RailHeader tappable(QStringLiteral("Drama"), [&] { ++taps; });
        // An unshown header has no layout to size it, and mouseClick without a position aims at
        // the widget's centre.
        tappable.resize(300, 30);
        QVERIFY(tappable.findChild<QLabel *>(QStringLiteral("railHeaderChevron")));
        QTest::mouseClick(&tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // A hold asks "Remove from Continue Watching?" first, as the hub does; only a yes removes.
    void holdingAContinueTileAsksThenRemovesIt()
    {
        QList<QString> removed;
        QList<QString> opened;
        ContinueRail rail(nullptr, [&](const ContinueItem &item) { opened.append(item.title); },
                          [&](const ContinueItem &item) { removed.append(item.title); });
        ContinueItem item;
        item.title = QStringLiteral("No picture");
        item.progress = 0.4;
        rail.setEntries({item});
        rail.resize(600, 300);
        rail.show();
        // The view has to be on screen and laid out before visualRect can give a tile's place to
        // press.
        QVERIFY(QTest::qWaitForWindowExposed(&rail));
        QCOMPARE(rail.model()->rowCount(), 1);
        const QRect tile = rail.view()->visualRect(rail.model()->index(0, 0));
        QVERIFY(tile.isValid());
        // The button stays down until the question has been answered, so this is a hold and not a
        // click.
        QTest::mousePress(rail.view()->viewport(), Qt::LeftButton, {}, tile.center());
        QVERIFY(answerConfirm(true));
        QTRY_COMPARE(removed, QList<QString>{QStringLiteral("No picture")});
        QTest::mouseRelease(rail.view()->viewport(), Qt::LeftButton, {}, tile.center());
        QVERIFY(opened.isEmpty());  // the hold was not also a click
        QTest::mouseClick(rail.view()->viewport(), Qt::LeftButton, {}, tile.center());
        QCOMPARE(opened.size(), 1);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, tile.center(), rail.view()->viewport()->mapToGlobal(tile.center()));
        QCoreApplication::sendEvent(rail.view()->viewport(), &menu);
        QVERIFY(answerConfirm(false));  // "Cancel" keeps it
        // A removal may arrive a little after the answer, so a wrong one gets time to show before
        // the count is checked.
        QTest::qWait(50);
        QCOMPARE(removed.size(), 1);
        QCoreApplication::sendEvent(rail.view()->viewport(), &menu);
        QVERIFY(answerConfirm(true));
        // The rail only reports the removal and keeps its entry, so the same tile can be removed a
        // second time here.
        QTRY_COMPARE(removed.size(), 2);
        QVERIFY(rail.takesFocusFirst());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT members to be defined.
VELMORA_TEST_MAIN(TestLibraryLayout)
#include "tst_library_layout.moc"
