/*
 * Drives the command palette by keyboard in the fixture's window and reads back its rows, its open
 * state and the router's path. A test presses the shortcut, sets the query through typed(), sends
 * Enter or an arrow key, and then checks where the router stands. Every test builds its own
 * fixture, so nothing carries over between them. The ranking test alone needs no window, as it
 * calls filterActions on a short list of its own.
 */
#include "test_main.h"
#include "search_fixture.h"
#include "task_wait.h"
#include "ui/screens/palette/command_palette.h"
#include "ui/screens/palette/palette_dialog.h"
#include "ui/theme/theme_mode_controller.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

struct PaletteFixture : SearchFixture
{
    CommandPalette *palette = nullptr;

    // The sources have to be in `setup` before build() makes the container from it, and the
    // palette comes last because it takes both the container and the window. The search page is
    // only a label here, as these tests look at the path alone.
    explicit PaletteFixture(std::vector<ProviderOverride> extra = {})
    {
        setup.withSources({*source, *library});
        build(std::move(extra));
        open([](const std::any &) -> QWidget * { return new QLabel(QStringLiteral("search")); });
        palette = new CommandPalette(*container, window.get());
    }
    [[nodiscard]] PaletteDialog *dialog() const { return palette->dialog(); }
    // The key goes to the widget with the focus, as a typed one would, and to the window when
    // nothing has it.
    void press(Qt::KeyboardModifier modifier = Qt::ControlModifier) const
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_K, modifier);
    }
    // Needs an open dialog. The text replaces the whole query and the rows are read without a
    // wait, so filtering has to finish inside setText. Only the "ACTIONS" heading is taken out;
    // "MOVIES" stays in the result as the sign that titles were searched.
    QStringList typed(const QString &text) const
    {
        dialog()->field()->setText(text);
        QStringList rows = dialog()->rowTexts();
        rows.removeAll(QStringLiteral("ACTIONS"));
        return rows;
    }
};

}  // namespace

class TestCommandPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortcutOpensOneDialog()
    {
        PaletteFixture f;
        f.press();
        QVERIFY(f.palette->isOpen());
        PaletteDialog *first = f.dialog();
        // The other modifier, pressed while the dialog is open, has to leave the same dialog in
        // place and not stack a second one.
        f.press(Qt::MetaModifier);
        QCOMPARE(f.dialog(), first);
        QCOMPARE(f.window->findChildren<PaletteDialog *>().size(), 1);
        QTest::keyClick(first->field(), Qt::Key_Escape);
        QVERIFY(!f.palette->isOpen());
        // isOpen() turns false at once, but the dialog object may leave the window only after the
        // event loop has run, hence the retry.
        QTRY_VERIFY(f.window->findChildren<PaletteDialog *>().isEmpty());
        f.press(Qt::MetaModifier);
        QVERIFY(f.palette->isOpen());
        QVERIFY(f.dialog()->field()->text().isEmpty());
    }

    void listsActionsAndTitles()
    {
        PaletteFixture f;
        f.press();
        QStringList all = f.typed(QString());
        // The 2 are the search rows of the fixture's two sources, so adding a source or an action
        // changes this sum.
        QCOMPARE(all.size(), 14 + 2);
        QCOMPARE(all.first(), QStringLiteral("Home"));
        QCOMPARE(all.last(), QStringLiteral("Search Home server"));
        // One letter lists no titles, though "Manhattan" and "Mad Max" would match it; the second
        // letter brings the heading and the films.
        QCOMPARE(f.typed(QStringLiteral("m")).contains(QStringLiteral("MOVIES")), false);
        const QStringList ma = f.typed(QStringLiteral("ma"));
        QVERIFY(ma.contains(QStringLiteral("Manage Providers")));
        QVERIFY(ma.contains(QStringLiteral("MOVIES")));
        QVERIFY(ma.contains(QStringLiteral("Manhattan")));
        // Outer spaces and case do not count, so this query works as "tv".
        QCOMPARE(f.typed(QStringLiteral("  TV ")), (QStringList{"Live TV", "TV Shows"}));
        // Neither label holds "series", so the match comes from the rows' second text, as in the
        // "by the subtitle" case below.
        QCOMPARE(f.typed(QStringLiteral("series")), (QStringList{"Search Panel", "Search Home server"}));
        f.typed(QStringLiteral("zzzz"));
        QVERIFY(f.dialog()->showsNoMatches());
        // With no row to run, Enter leaves the dialog open and the path alone.
        QTest::keyClick(f.dialog()->field(), Qt::Key_Return);
        QVERIFY(f.palette->isOpen());
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));
    }

    void enterRunsTheFirstEntry()
    {
        PaletteFixture f;
        f.press();
        f.typed(QStringLiteral("history"));
        QTest::keyClick(f.dialog()->field(), Qt::Key_Return);
        QVERIFY(!f.palette->isOpen());
        QCOMPARE(f.router->currentPath(), QStringLiteral("/history"));
        f.press();
        // Matches inside "The News Hour", so a title need not begin with the query. With no action
        // matching, the film is the first entry.
        f.typed(QStringLiteral("news h"));
        QTest::keyClick(f.dialog()->field(), Qt::Key_Return);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/movie-detail"));
        f.press();
        f.typed(QStringLiteral("search panel"));
        QTest::keyClick(f.dialog()->field(), Qt::Key_Return);
        QCOMPARE(f.router->currentPath(), QStringLiteral("/search"));
    }

    // The first match is highlighted as soon as it lists, and Enter runs whatever is highlighted.
    void enterRunsTheHighlightedRow()
    {
        PaletteFixture f;
        f.press();
        QCOMPARE(f.typed(QStringLiteral("tv")), (QStringList{"Live TV", "TV Shows"}));
        QListWidget *list = f.dialog()->list();
        // A row's text can hold a second line, so only the part before the line break is compared.
        QCOMPARE(list->currentItem()->text().section('\n', 0, 0), QStringLiteral("Live TV"));
        // The arrow key is sent to the field, not the list: the highlight moves while the user
        // keeps typing. Enter is then sent to the list, which has to run the row as well.
        QTest::keyClick(f.dialog()->field(), Qt::Key_Down);
        QCOMPARE(list->currentItem()->text().section('\n', 0, 0), QStringLiteral("TV Shows"));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!f.palette->isOpen());
        QCOMPARE(f.router->currentPath(), QStringLiteral("/series"));
    }

    void wordStartsRankFirst_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("labels");
        // "ar" starts "Archive" but sits inside "Dark", "Darkroom" and "Search", so those three
        // follow in the order they were given. "Observer" lacks it and drops out.
        QTest::addRow("a start before inside words") << "ar" << QStringList{"Archive", "Theme: Dark", "Darkroom", "Search Panel"};
        // "Dark" is the second word of its label, yet ranks level with "Darkroom", so the given
        // order decides.
        QTest::addRow("a later word starts too") << "dark" << QStringList{"Theme: Dark", "Darkroom"};
        // "series" in the subtitle starts with "ser", which beats the "ser" inside "Observer"
        // although that label comes earlier in the list.
        QTest::addRow("by the subtitle") << "ser" << QStringList{"Search Panel", "Observer"};
    }
    void wordStartsRankFirst()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, labels);
        const QList<PaletteAction> actions{{.label = "Theme: Dark"},
                                           {.label = "Observer"},
                                           {.label = "Archive"},
                                           {.label = "Darkroom"},
                                           {.label = "Search Panel", .subtitle = "Movies, series"}};
        QStringList ranked;
        for (const PaletteAction &action : filterActions(actions, query))
            ranked << action.label;
        QCOMPARE(ranked, labels);
    }

    void themeActionSwitchesWithoutNavigating()
    {
        PaletteFixture f;
        f.press();
        f.typed(QStringLiteral("theme: light"));
        QTest::keyClick(f.dialog()->field(), Qt::Key_Return);
        QVERIFY(!f.palette->isOpen());
        // The new mode may arrive after the dialog has closed, so it is polled; until there is a
        // value the read falls back to System, which cannot pass for Light.
        QTRY_COMPARE(f.container->read(themeModeProvider).valueOr(ThemeMode::System), ThemeMode::Light);
        QCOMPARE(f.router->paths(), QStringList{"/"});
    }

    void titlesPassTheRatingCap()
    {
        // The cap has to go in through the constructor, because the container is built there.
        PaletteFixture f({ratingCapProvider.overrideWithValue(RatingCap(QStringLiteral("PG-13")))});
        f.press();
        const QStringList ma = f.typed(QStringLiteral("ma"));
        QVERIFY(ma.contains(QStringLiteral("Manhattan")));
        QVERIFY(!ma.contains(QStringLiteral("Mad Max")));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
VELMORA_TEST_MAIN(TestCommandPalette)
#include "tst_command_palette.moc"
