// Tonight's page on a container of fixed lists: its rows, where a row leads, the empty and failed lists.

#include "test_main.h"
#include "container_builder.h"
#include "data/guide/tonight_provider.h"
#include "platform/errors.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/library/library_layout.h"
#include "ui/screens/library/tonight_list.h"
#include "ui/screens/library/tonight_screen.h"
#include "ui/widgets/state_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace tonight_page {

// Shows the real TonightScreen with its provider replaced by a fixed list or by a coroutine that
// throws, and follows a row to the channel it plays. Page opens the screen in its constructor, so
// a test starts with it current. The play route stores its argument in played, and a test waits
// for that after a click or Return. The programmes have a fixed date, and the tests expect them
// listed whatever the day of the run.
TonightItem programme(const QString &title, QTime start, const QString &channelId, const QString &channelName)
{
    TonightItem item;
    item.programme.title = title;
    item.programme.start = QDateTime(QDate(2026, 3, 9), start);
    item.programme.stop = item.programme.start.addSecs(3600);
    item.channel.id = channelId;
    item.channel.providerId = QStringLiteral("xt");
    item.channel.name = channelName;
    return item;
}

struct Page
{
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;
    std::optional<Channel> played;

    explicit Page(ProviderOverride list)
    {
        container = setup.build({std::move(list)});
        window = std::make_unique<QStackedWidget>();
        router = std::make_unique<Router>(
            std::vector<Route>{{"/tonight", [this](const std::any &) { return new TonightScreen(*container); }, {}},
                               {"/play", [this](const std::any &argument) {
                                    // The screen must pass the row's Channel itself: any_cast
                                    // throws on another type, such as the whole TonightItem.
                                    played = std::any_cast<Channel>(argument);
                                    return new QLabel(QStringLiteral("player"));
                                }, {}}},
            window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::tonight);
        window->resize(1000, 700);
        window->show();
    }
    ~Page()
    {
        // The screen refers to the container, so the window holding it goes while the container is
        // alive, and the router goes before the window it points to.
        router.reset();
        window.reset();
    }
    [[nodiscard]] TonightScreen *screen() const { return window->findChild<TonightScreen *>(); }
};

class TestTonightPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clocks_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("clock");
        // Hour and minute stand on two lines, each padded to two digits, so 21:05 reads 21 over 05
        // and 9:00 reads 09 over 00.
        QTest::addRow("evening") << QTime(21, 5) << "21\n05";
        QTest::addRow("morning on the hour") << QTime(9, 0) << "09\n00";
        QTest::addRow("midnight") << QTime(0, 30) << "00\n30";
    }
    void clocks()
    {
        QFETCH(QTime, start);
        QFETCH(QString, clock);
        QCOMPARE(tonight_row::clock(QDateTime(QDate(2026, 3, 9), start)), clock);
    }

    void rowsPlayTheirChannel()
    {
        Page page(tonightProvider.overrideWithValue(
            QList<TonightItem>{programme("News at Nine", QTime(21, 0), "xt:1", "One"),
                               programme("Late Film", QTime(22, 15), "xt:2", "Two")}));
        TonightList *list = page.screen()->list();
        QTRY_VERIFY(list->isVisible());
        TonightListModel *model = page.screen()->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Late Film"));
        QCOMPARE(model->index(1, 0).data(TonightListModel::ChannelRole).toString(), QStringLiteral("Two"));
        QCOMPARE(model->index(1, 0).data(TonightListModel::ClockRole).toString(), QStringLiteral("22\n15"));

        // Item views take the mouse on their viewport, and visualRect gives coordinates in it. The
        // rectangle is useful only once the list is laid out, hence the earlier wait for it to be
        // visible.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(1, 0)).center());
        QTRY_VERIFY(page.played.has_value());
        QCOMPARE(page.played->id, QStringLiteral("xt:2"));

        page.router->pop();
        // Cleared so that the wait after Return can't be met by the channel left from the click.
        page.played.reset();
        list->setCurrentIndex(model->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(page.played.has_value());
        QCOMPARE(page.played->id, QStringLiteral("xt:1"));
    }

    void nothingScheduledSaysSo()
    {
        Page page(tonightProvider.overrideWithValue(QList<TonightItem>{}));
        QTRY_VERIFY(page.screen()->emptyText()->isVisible());
        QCOMPARE(page.screen()->emptyText()->message(), QStringLiteral("Nothing scheduled in the next 4 hours."));
    }

    void aFailedGuideSaysSo()
    {
        Page page(tonightProvider.overrideWith([](Ref) -> QCoro::Task<QList<TonightItem>> {
            throw ProgrammingError(QStringLiteral("guide gone"));
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the lambda at the call itself instead of being held in the task for whoever
            // awaits it.
            co_return QList<TonightItem>();
        }));
        QTRY_COMPARE(page.screen()->state()->errorText(), QStringLiteral("Error: guide gone"));
        QVERIFY(page.screen()->state()->retryButton()->isVisibleTo(page.screen()));
    }
};

}  // namespace tonight_page

VELMORA_TEST_MAIN(tonight_page::TestTonightPage)
#include "tst_tonight_page.moc"
