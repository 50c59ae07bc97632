#include "test_main.h"
#include "platform/errors.h"
#include "ui/router/route_page.h"
#include "ui/router/route_registry.h"
#include "ui/router/router.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace velmora;

namespace {

QWidget *labelled(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("page"));
    return label;
}

constexpr PlainRoute root{"/"};
constexpr OptionalRoute<QString> person{"/person"};
constexpr RequiredRoute<int> play{"/play"};
constexpr PlainRoute pair{"/pair"};

std::vector<Route> table()
{
    RouteRegistry registry({root.path, person.path, play.path, pair.path});
    registry.add(root, [] { return labelled(QStringLiteral("root")); });
    registry.add(person, [](const QString &name) { return labelled(QStringLiteral("person:") + name); });
    registry.add(play, [](const int &id) { return labelled(QStringLiteral("play:%1").arg(id)); });
    registry.redirect(pair, root);
    return registry.take();
}

// A typed route takes its own argument type and nothing else: the wrong one does not compile.
template<typename R, typename... A>
concept Pushable = requires(Router &router, const R &route, A... argument) { router.push(route, argument...); };
static_assert(Pushable<RequiredRoute<int>, int>);
static_assert(!Pushable<RequiredRoute<int>>);
static_assert(!Pushable<RequiredRoute<int>, QString>);
static_assert(Pushable<OptionalRoute<QString>>);
static_assert(Pushable<OptionalRoute<QString>, QString>);
static_assert(!Pushable<PlainRoute, int>);

// A page that records what the router tells it, in one log shared by the pages of a test.
class ProbePage : public QLineEdit, public RoutePage
{
public:
    ProbePage(QString name, std::shared_ptr<QStringList> log)
        : m_name(std::move(name))
        , m_log(std::move(log))
    {
        setText(m_name);
        m_log->append(QStringLiteral("build ") + m_name);
    }
    bool guard = false;

    bool allowsPop() const override { return !guard; }
    void backRefused() override { m_log->append(QStringLiteral("back ") + m_name); }
    void setCovered(bool covered) override
    {
        m_log->append((covered ? QStringLiteral("covered ") : QStringLiteral("uncovered ")) + m_name);
    }
    void dispose() override { m_log->append(QStringLiteral("dispose ") + m_name); }

private:
    QString m_name;
    std::shared_ptr<QStringList> m_log;
};

constexpr RequiredRoute<QString> probe{"/probe"};

struct ProbeRouter
{
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    QStackedWidget stack;
    std::unique_ptr<Router> router;

    ProbeRouter()
    {
        RouteRegistry registry({probe.path});
        registry.add(probe, [log = log](const QString &name) { return new ProbePage(name, log); });
        router = std::make_unique<Router>(registry.take(), &stack);
        Router::attach(&stack, router.get());
    }
    ProbePage *top() const { return dynamic_cast<ProbePage *>(router->currentPage()); }
    QStringList take() { return std::exchange(*log, {}); }
};

QString shown(QStackedWidget &stack)
{
    auto *label = qobject_cast<QLabel *>(stack.currentWidget());
    if (label)
        return label->text();
    if (stack.currentWidget() && stack.currentWidget()->objectName() == QLatin1String("notFoundPage"))
        return QStringLiteral("Page not found");
    return {};
}

}  // namespace

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::addRow("pair redirects") << "/pair" << QVariant() << "/" << "root";
        QTest::addRow("pair with a query redirects") << "/pair?code=ABCD-1234" << QVariant() << "/" << "root";
        QTest::addRow("optional argument absent") << "/person" << QVariant() << "/person" << "person:";
        QTest::addRow("optional argument given") << "/person" << QVariant(QStringLiteral("Ann")) << "/person"
                                                 << "person:Ann";
        QTest::addRow("required argument given") << "/play" << QVariant(7) << "/play" << "play:7";
        QTest::addRow("required argument missing") << "/play" << QVariant() << "/play" << "Page not found";
        QTest::addRow("required argument of another type") << "/play" << QVariant(QStringLiteral("7")) << "/play"
                                                           << "Page not found";
        QTest::addRow("unknown path") << "/nowhere" << QVariant() << "/nowhere" << "Page not found";
        QTest::addRow("two-segment path is its own") << "/person/x" << QVariant() << "/person/x" << "Page not found";
    }

    void locations()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, argument);
        QFETCH(QString, path);
        QFETCH(QString, page);
        QStackedWidget stack;
        Router router(table(), &stack);
        std::any arg;
        if (argument.typeId() == QMetaType::QString)
            arg = argument.toString();
        else if (argument.typeId() == QMetaType::Int)
            arg = argument.toInt();
        router.push(location, arg);
        QCOMPARE(router.currentPath(), path);
        QCOMPARE(shown(stack), page);
    }

    void pushPopKeepsPagesBelowAlive()
    {
        QStackedWidget stack;
        Router router(table(), &stack);
        router.go(::root);
        QPointer<QWidget> root = router.currentPage();
        router.push(play, 3);
        QVERIFY(router.canPop());
        QVERIFY(root);
        QCOMPARE(router.paths(), (QStringList{"/", "/play"}));
        router.pop();
        QCOMPARE(router.currentPage(), root.data());
        QVERIFY(!router.canPop());
        router.pop();  // the last page stays
        QCOMPARE(router.currentPath(), QStringLiteral("/"));
    }

    void replaceAndGo()
    {
        QStackedWidget stack;
        Router router(table(), &stack);
        router.go(root);
        router.push(play, 1);
        router.replace(play, 2);
        QCOMPARE(router.paths(), (QStringList{"/", "/play"}));
        QCOMPARE(shown(stack), QStringLiteral("play:2"));
        router.go(person, QStringLiteral("Bo"));
        QCOMPARE(router.paths(), QStringList{"/person"});
    }

    void wrapperWrapsEveryPage()
    {
        QStackedWidget stack;
        Router router(table(), &stack);
        int wrapped = 0;
        router.setPageWrapper([&](QWidget *page) {
            ++wrapped;
            return page;
        });
        router.go(root);
        router.push(QStringLiteral("/nowhere"));
        QCOMPARE(wrapped, 2);
    }

    void registryKeepsTheTableOrderAndRefusesMistakes()
    {
        RouteRegistry registry({root.path, person.path, pair.path});
        registry.redirect(pair, root);  // families register in any order
        registry.add(person, [](const QString &) { return labelled({}); });
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, registry.add(play, [](const int &) { return labelled({}); }));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, registry.redirect(pair, root));
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, (void)registry.take());  // "/" has no page yet
        registry.add(root, [] { return labelled({}); });
        QStringList paths;
        for (const Route &route : registry.take())
            paths << route.path;
        QCOMPARE(paths, (QStringList{"/", "/person", "/pair"}));
    }

    void typedOptionalArgumentDefaults()
    {
        QStackedWidget stack;
        Router router(table(), &stack);
        router.push(person);
        QCOMPARE(shown(stack), QStringLiteral("person:"));
        router.push(person, QStringLiteral("Ann"));
        QCOMPARE(shown(stack), QStringLiteral("person:Ann"));
    }

    void backGuardRefusesAndRunsTheBackHandler()
    {
        ProbeRouter r;
        r.router->go(probe, QStringLiteral("list"));
        r.router->push(probe, QStringLiteral("player"));
        r.top()->guard = true;
        r.take();
        QVERIFY(!r.router->maybePop());
        QCOMPARE(r.take(), QStringList{"back player"});
        QCOMPARE(r.router->paths().size(), 2);
        r.top()->guard = false;  // the handler hid the panels: the next Back leaves
        QVERIFY(r.router->maybePop());
        QCOMPARE(r.take(), (QStringList{"dispose player", "uncovered list"}));
        QVERIFY(!r.router->maybePop());  // the root: nothing to pop, no handler either
        QVERIFY(r.take().isEmpty());
    }

    void pageBackArrowPopsPastTheGuard()
    {
        ProbeRouter r;
        r.router->go(probe, QStringLiteral("list"));
        r.router->push(probe, QStringLiteral("player"));
        r.top()->guard = true;
        QVERIFY(r.router->pop());
        QCOMPARE(r.router->paths().size(), 1);
    }

    void pagesBelowAreToldWhenCoveredAndUncovered()
    {
        ProbeRouter r;
        r.router->go(probe, QStringLiteral("a"));
        QPointer<QWidget> a = r.router->currentPage();
        r.router->push(probe, QStringLiteral("b"));
        QCOMPARE(r.take(), (QStringList{"build a", "build b", "covered a"}));
        r.router->replace(probe, QStringLiteral("c"));  // a stays covered: no news for it
        QCOMPARE(r.take(), (QStringList{"dispose b", "build c"}));
        r.router->pop();
        QCOMPARE(r.take(), (QStringList{"dispose c", "uncovered a"}));
        QVERIFY(a);
        QCOMPARE(r.router->currentPage(), a.data());
    }

    void replaceDisposesTheOldPageBeforeBuildingTheNew()
    {
        ProbeRouter r;
        r.router->go(probe, QStringLiteral("one"));
        r.router->replace(probe, QStringLiteral("two"));
        QCOMPARE(r.take(), (QStringList{"build one", "dispose one", "build two"}));
        r.router->push(probe, QStringLiteral("three"));
        r.take();
        r.router->go(probe, QStringLiteral("four"));  // top first
        QCOMPARE(r.take(), (QStringList{"dispose three", "dispose two", "build four"}));
    }

    void coveredPagesNeverTakeFocus()
    {
        ProbeRouter r;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&r.stack);
        r.router->go(probe, QStringLiteral("below"));
        ProbePage *below = r.top();
        r.router->push(probe, QStringLiteral("above"));
        ProbePage *above = r.top();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(focusIfTopRoute(above));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(above));
        QVERIFY(!Router::isTopRoute(below));
        QVERIFY(!focusIfTopRoute(below));  // a page that finished loading under another
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(above));
        QLabel outside;
        QVERIFY(Router::isTopRoute(&outside));  // not in a routed shell at all
        r.router->pop();
        QVERIFY(Router::isTopRoute(below));
        QVERIFY(focusIfTopRoute(below));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(below));
        layout->removeWidget(&r.stack);
        r.stack.setParent(nullptr);
    }
};

VELMORA_TEST_MAIN(TestRouter)
#include "tst_router.moc"
