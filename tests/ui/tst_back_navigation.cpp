/*
 * Drives a real router in a shown window with Escape, Alt+Left and the mouse back button, and
 * checks the list of paths left afterwards. The routed tests build a fresh BackFixture, wait for
 * ready(), push a page and then send the gesture or click its back control. The order matters,
 * because focus needs an active window and a page must lie above the root before there is
 * something to leave. The last test uses no router and checks which keys press a focused button.
 */
#include "test_main.h"
#include "ui/route_table.h"
#include "ui/router/route_page.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"
#include "ui/screens/placeholder_screen.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/button_keys.h"
#include "ui/widgets/page_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;

namespace {

constexpr PlainRoute home{"/"};
constexpr PlainRoute placeholder{"/settings"};
constexpr PlainRoute form{"/add"};
constexpr PlainRoute guarded{"/play"};

// A pushed page of the ordinary kind: a bar with its back control, a button and a text field.
class FormPage : public QWidget
{
public:
    FormPage()
    {
        auto *column = new QVBoxLayout(this);
        bar = new PageBar(QStringLiteral("Add provider"), this);
        button = new QPushButton(QStringLiteral("Save"), this);
        field = new QLineEdit(this);
        column->addWidget(bar);
        column->addWidget(button);
        column->addWidget(field);
    }
    PageBar *bar;
    QPushButton *button;
    QLineEdit *field;
};

// A page whose back guard refuses while it shows a panel, as the player does.
class GuardedPage : public QPushButton, public RoutePage
{
public:
    bool allowsPop() const override { return false; }
    void backRefused() override { ++refused; }
    int refused = 0;
};

struct BackFixture
{
    // Declared before the stack, whose initializer makes it a child of this window and so needs
    // the window already constructed.
    QWidget window;
    QStackedWidget *stack = new QStackedWidget(&window);
    std::unique_ptr<Router> router;

    BackFixture()
    {
        // The constructor gets the same four paths that receive a page builder below, and take()
        // then hands the finished set to the router.
        RouteRegistry registry({home.path, placeholder.path, form.path, guarded.path});
        registry.add(home, [] { return new PlaceholderScreen(QStringLiteral("HubScreen")); });
        registry.add(placeholder, placeholderPage("SettingsScreen"));
        registry.add(form, [] { return new FormPage; });
        registry.add(guarded, [] { return new GuardedPage; });
        router = std::make_unique<Router>(registry.take(), stack);
        Router::attach(stack, router.get());
        (new QVBoxLayout(&window))->addWidget(stack);
        window.resize(800, 600);
        // The root page is opened before the window is shown, so each test starts with the single
        // path "/" and a later push makes two.
        router->go(home);
        window.show();
        window.activateWindow();
    }
    // The router goes first, while the stack and the pages owned by the window still exist.
    ~BackFixture() { router.reset(); }

    // Returns the outcome instead of checking it, because QVERIFY leaves just the function it
    // stands in; the test itself has to stop.
    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&window); }
    template<typename T>
    T *top() const
    {
        // findChild looks at the page's descendants and not at the page itself, and gives null
        // when there is no match. Tests that need the page object cast currentPage() instead.
        return router->currentPage()->findChild<T *>();
    }
    // What the user's gesture reaches: the focused widget, or the page when nothing has the focus.
    QWidget *target() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : router->currentPage();
    }
};

enum class Gesture { escape, altLeft, mouseBack };

// Sends the gesture to the given widget directly. Whether it then reaches the router depends on
// that widget and its ancestors leaving the event alone, which is what the tests examine.
void perform(Gesture gesture, QWidget *target)
{
    switch (gesture) {
    case Gesture::escape: QTest::keyClick(target, Qt::Key_Escape); break;
    case Gesture::altLeft: QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier); break;
    case Gesture::mouseBack: QTest::mouseClick(target, Qt::BackButton); break;
    }
}

}  // namespace

// Lets a Gesture be a column of a test table, where values travel as QVariant. The macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class TestBackNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPushedPageCanBeLeft_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QString>("page");
        // Two pages with three gestures each give six rows. The page is kept as its location
        // string, which push() accepts as well as a route.
        for (const QString &page : {placeholder.location(), form.location()}) {
            QTest::addRow("Escape on %s", qPrintable(page)) << Gesture::escape << page;
            QTest::addRow("Alt+Left on %s", qPrintable(page)) << Gesture::altLeft << page;
            QTest::addRow("mouse back on %s", qPrintable(page)) << Gesture::mouseBack << page;
        }
    }
    void everyPushedPageCanBeLeft()
    {
        QFETCH(Gesture, gesture);
        QFETCH(QString, page);
        BackFixture f;
        QVERIFY(f.ready());
        f.router->push(page);
        // On the form the focus is put on the button, since a focused text field would use up the
        // first Escape for itself. On the placeholder page the cast gives null and the focus stays
        // as it is.
        if (FormPage *formPage = dynamic_cast<FormPage *>(f.router->currentPage()))
            formPage->button->setFocus();
        // target() is asked anew for each gesture, so the second one lands on the root page and
        // not on a widget of the page just left.
        perform(gesture, f.target());
        QCOMPARE(f.router->paths(), QStringList{"/"});
        // At the root there is nowhere to go: the gesture changes nothing.
        perform(gesture, f.target());
        QCOMPARE(f.router->paths(), QStringList{"/"});
    }

    void theBackControlShowsWhereAPageLiesBelow()
    {
        BackFixture f;
        QVERIFY(f.ready());
        auto *rootBar = f.top<PageBar>();
        // isHidden() holds when the button itself was hidden, whereas a false isVisible() could
        // merely mean that an ancestor is not shown.
        QVERIFY(rootBar && rootBar->backButton()->isHidden());
        f.router->push(placeholder);
        auto *bar = f.top<PageBar>();
        // A different bar proves that the lookup now searches the pushed page and not the root.
        QVERIFY(bar && bar != rootBar);
        QVERIFY(bar->backButton()->isVisible());
        QCOMPARE(bar->backButton()->toolTip(), QStringLiteral("Back"));
        bar->backButton()->click();
        QCOMPARE(f.router->paths(), QStringList{"/"});
    }

    void anUnknownPageHasItsBackControl()
    {
        BackFixture f;
        // Set before the push, so the router has a page to show for a path that the registry does
        // not list.
        f.router->setNotFoundPage(&makeNotFoundPage);
        QVERIFY(f.ready());
        f.router->push(QStringLiteral("/no-such-page"));
        auto *bar = f.top<PageBar>();
        QVERIFY(bar && bar->backButton()->isVisible());
        bar->backButton()->click();
        QCOMPARE(f.router->paths(), QStringList{"/"});
    }

    void escapeLeavesATextFieldBeforeThePage()
    {
        BackFixture f;
        QVERIFY(f.ready());
        f.router->push(form);
        auto *page = dynamic_cast<FormPage *>(f.router->currentPage());
        page->field->setFocus();
        QTRY_VERIFY(page->field->hasFocus());
        QTest::keyClick(page->field, Qt::Key_Escape);
        QVERIFY(!page->field->hasFocus());
        // Two paths remain: the first Escape took the focus from the field and left the page in
        // place.
        QCOMPARE(f.router->paths().size(), 2);
        QTest::keyClick(f.target(), Qt::Key_Escape);
        QCOMPARE(f.router->paths(), QStringList{"/"});

        // The mouse means to go back: it leaves the field and the page in one go.
        f.router->push(form);
        // Fetched again, because the earlier pointer belongs to the form that was left.
        page = dynamic_cast<FormPage *>(f.router->currentPage());
        page->field->setFocus();
        QTRY_VERIFY(page->field->hasFocus());
        QTest::mouseClick(page->field, Qt::BackButton);
        QCOMPARE(f.router->paths(), QStringList{"/"});
    }

    void aGuardedPageKeepsItsOwnBackRules()
    {
        BackFixture f;
        QVERIFY(f.ready());
        f.router->push(guarded);
        auto *page = dynamic_cast<GuardedPage *>(f.router->currentPage());
        // The refusals keep the page on the stack, so one pointer serves for the three gestures,
        // each adding one to the count.
        for (const Gesture gesture : {Gesture::escape, Gesture::altLeft, Gesture::mouseBack})
            perform(gesture, page);
        QCOMPARE(page->refused, 3);
        QCOMPARE(f.router->paths().size(), 2);
    }

    void mouseBackClosesAnOpenSheetFirst()
    {
        BackFixture f;
        QVERIFY(f.ready());
        f.router->push(placeholder);
        auto *content = new QPushButton(QStringLiteral("inside"));
        BottomSheet *sheet = BottomSheet::open(f.router->currentPage(), content);
        // The spy has to exist before the click, or an immediate finish would go unrecorded.
        QSignalSpy ended(sheet, &BottomSheet::finished);
        content->setFocus();
        QTest::mouseClick(content, Qt::BackButton);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(f.router->paths().size(), 2);
    }

    void enterPressesTheFocusedButton()
    {
        installButtonKeys();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *push = new QPushButton(QStringLiteral("Save"), &window);
        auto *tool = new QToolButton(&window);
        column->addWidget(push);
        column->addWidget(tool);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pushed(push, &QPushButton::clicked);
        QSignalSpy tooled(tool, &QToolButton::clicked);
        // The element type is spelled out because the two buttons have different pointer types,
        // from which no common list type can be deduced.
        for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{push, tool}) {
            button->setFocus();
            QTRY_VERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(button, Qt::Key_Space);
        }
        // Return, keypad Enter and Space give one click each, so a key handled twice would show up
        // as a count above three.
        QCOMPARE(pushed.size(), 3);
        QCOMPARE(tooled.size(), 3);
        // A button without the focus is not pressed by an Enter meant for another widget.
        tool->setFocus();
        QTRY_VERIFY(tool->hasFocus());
        QTest::keyClick(push, Qt::Key_Return);
        QCOMPARE(pushed.size(), 3);
    }
};

VELMORA_TEST_MAIN(TestBackNavigation)
#include "tst_back_navigation.moc"
