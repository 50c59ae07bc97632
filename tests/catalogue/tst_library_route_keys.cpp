/*
 * Checks that four library routes open their page only when pushed with their own key type, and
 * show the not-found page for anything else. Each data row gives a route path and the index of its
 * matching key; the test pushes the right key first, then a bare source, another route's key and
 * no key at all.
 */
#include "test_main.h"
#include "container_fixture.h"
#include "source_builder.h"
#include "ui/route_table.h"
#include "ui/routes.h"

#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

bool notFound(const QStackedWidget &stack)
{
    return stack.currentWidget() && stack.currentWidget()->objectName() == QLatin1String("notFoundPage");
}

}  // namespace

class TestLibraryRouteKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libraryPagesTakeOnlyTheirKey_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("key");
        QTest::newRow("series") << routes::seriesDetail.path << 0;
        QTest::newRow("film") << routes::movieDetail.path << 1;
        QTest::newRow("bucket") << routes::bucket.path << 2;
        QTest::newRow("collection") << routes::collection.path << 3;
    }
    void libraryPagesTakeOnlyTheirKey()
    {
        QFETCH(QString, path);
        QFETCH(int, key);
        const IptvProviderPtr source = sources::xtream("x1", "http://127.0.0.1:1/", "ann").ptr();
        // The order must match the key column of the data rows, since that number indexes this
        // array.
        const std::any keys[] = {SeriesDetailKey{source, SeriesItem{}}, MovieDetailKey{source, VodItem{}},
                                 BucketKey{BucketKind::decade, "1990s"}, CollectionKey{"x1", "c1", "Set"}};
        ContainerFixture f;
        f.restart();
        QStackedWidget stack;
        // Declared after the fixture and the stack, so it is destroyed before both.
        Router router(makeRouteTable(*f.container), &stack);
        router.push(path, keys[key]);
        QVERIFY(!notFound(stack));
        router.push(path, std::any(source));
        QVERIFY(notFound(stack));
        // The remainder wraps the last index round: collection, 3, is given key 0, the series key.
        router.push(path, keys[(key + 1) % 4]);  // another library key
        QVERIFY(notFound(stack));
        router.push(path);
        QVERIFY(notFound(stack));
    }
};

VELMORA_TEST_MAIN(TestLibraryRouteKeys)
#include "tst_library_route_keys.moc"
