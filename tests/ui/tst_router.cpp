#include "test_main.h"
#include "ui/router/router.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;

namespace {

QWidget *labelled(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("page"));
    return label;
}

std::vector<Route> table()
{
    return {
        {QStringLiteral("/"), [](const std::any &) { return labelled(QStringLiteral("root")); }, {}},
        {QStringLiteral("/person"),
         [](const std::any &a) {
             const QString *name = routeArgument<QString>(a);
             return labelled(QStringLiteral("person:") + (name ? *name : QString()));
         },
         {}},
        {QStringLiteral("/play"),
         [](const std::any &a) -> QWidget * {
             const int *id = routeArgument<int>(a);
             return id ? labelled(QStringLiteral("play:%1").arg(*id)) : nullptr;
         },
         {}},
        {QStringLiteral("/pair"), {}, QStringLiteral("/")},
    };
}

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
        router.go(QStringLiteral("/"));
        QPointer<QWidget> root = router.currentPage();
        router.push(QStringLiteral("/play"), 3);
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
        router.go(QStringLiteral("/"));
        router.push(QStringLiteral("/play"), 1);
        router.replace(QStringLiteral("/play"), 2);
        QCOMPARE(router.paths(), (QStringList{"/", "/play"}));
        QCOMPARE(shown(stack), QStringLiteral("play:2"));
        router.go(QStringLiteral("/person"), QStringLiteral("Bo"));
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
        router.go(QStringLiteral("/"));
        router.push(QStringLiteral("/nowhere"));
        QCOMPARE(wrapped, 2);
    }
};

VELMORA_TEST_MAIN(TestRouter)
#include "tst_router.moc"
