#include "test_main.h"
#include "ui/widgets/spatial_focus.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velmora;

namespace {

// A remote-driven bar in two rows, a button off the grid and a text field under it all:
//   A  B  C
//   D  E  F      H (far right, lower)
//      G
//   [ field   ]
struct Page
{
    QWidget window;
    QWidget *scope = new QWidget(&window);
    QPushButton *outside = new QPushButton(QStringLiteral("outside"), &window);
    QLineEdit *field = new QLineEdit(scope);

    Page()
    {
        window.resize(700, 500);
        scope->setGeometry(0, 0, 600, 420);
        outside->setGeometry(620, 0, 60, 40);
        const struct { const char *name; int x, y; } buttons[] = {
            {"A", 0, 0}, {"B", 100, 0}, {"C", 200, 0}, {"D", 0, 100}, {"E", 100, 100},
            {"F", 200, 100}, {"G", 100, 200}, {"H", 500, 160},
        };
        for (const auto &b : buttons) {
            auto *button = new QPushButton(QString::fromLatin1(b.name), scope);
            button->setObjectName(QString::fromLatin1(b.name));
            button->setGeometry(b.x, b.y, 80, 40);
        }
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(0, 300, 300, 40);
        field->setText(QStringLiteral("news"));
        new SpatialFocus(scope);
        window.show();
    }
    QWidget *named(const QString &name) const { return window.findChild<QWidget *>(name); }
};

}  // namespace

class TestSpatialFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowsPickTheNearestNeighbour_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");  // the same as from: nothing that way
        QTest::addRow("left in a row") << "E" << int(Qt::Key_Left) << "D";
        QTest::addRow("right in a row") << "E" << int(Qt::Key_Right) << "F";
        QTest::addRow("up in a column") << "E" << int(Qt::Key_Up) << "B";
        QTest::addRow("down in a column") << "E" << int(Qt::Key_Down) << "G";
        QTest::addRow("nothing further left") << "A" << int(Qt::Key_Left) << "A";
        QTest::addRow("nothing above") << "B" << int(Qt::Key_Up) << "B";
        QTest::addRow("far but alone that way") << "F" << int(Qt::Key_Right) << "H";
        QTest::addRow("the row beats a closer diagonal") << "D" << int(Qt::Key_Right) << "E";
        QTest::addRow("down to the field") << "G" << int(Qt::Key_Down) << "field";
        QTest::addRow("the field keeps left for its caret") << "field" << int(Qt::Key_Left) << "field";
        QTest::addRow("the field lets up go") << "field" << int(Qt::Key_Up) << "G";
    }

    void arrowsPickTheNearestNeighbour()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, expected);
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        QWidget *start = page.named(from);
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget()->objectName(), expected);
        QVERIFY(QApplication::focusWidget() != page.outside);  // never leaves its scope
    }

    void edgeKeysReachThePageWhenAllowed()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        auto *focus = page.scope->findChild<SpatialFocus *>();
        focus->setStopsAtEdges(false);
        page.named("A")->setFocus();
        QTest::keyClick(page.named("A"), Qt::Key_Up);  // nothing above: the button's own handling runs
        QVERIFY(QApplication::focusWidget() != page.named("A"));
    }

    void hiddenAndDisabledWidgetsAreSkipped()
    {
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        page.named("D")->hide();
        page.named("G")->setEnabled(false);
        // With the row empty, the nearest one that way wins.
        QCOMPARE(spatialNeighbour(page.scope, page.named("E"), Qt::Key_Left)->objectName(), QStringLiteral("A"));
        QCOMPARE(spatialNeighbour(page.scope, page.named("E"), Qt::Key_Down)->objectName(), QStringLiteral("field"));
        QCOMPARE(spatialNeighbour(page.scope, page.named("E"), Qt::Key_Escape), nullptr);
    }
};

VELMORA_TEST_MAIN(TestSpatialFocus)
#include "tst_spatial_focus.moc"
