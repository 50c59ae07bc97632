// The pages that open over another: the keyboard lands on their first row or field, not on the bar's
// back button, so Enter acts on that control; Escape still leaves, and coming back finds the control again.

#include "test_main.h"
#include "account_fixture.h"
#include "data/catalogue/catalogue_loader.h"
#include "data/player/channel_track_overrides_notifier.h"
#include "task_wait.h"

#include <QCoroSignal>
#include "ui/models/image_source.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/screens/export/export_data_screen.h"
#include "ui/screens/library/detail/episode_list.h"
#include "ui/screens/library/detail/series_detail_screen.h"
#include "ui/screens/library/history_screen.h"
#include "ui/screens/live/channel_overrides_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/settings/settings_tile.h"
#include "ui/screens/sources/login_screen.h"
#include "ui/widgets/button_keys.h"
#include "ui/widgets/page_bar.h"
#include "ui/widgets/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

class NoImages : public ImageSource
{
public:
    std::optional<QImage> image(const QUrl &, QSize, std::function<void()>) override { return std::nullopt; }
};

// By object name or by class.
bool isControl(const QWidget *w, const QString &name)
{
    return w && (w->objectName() == name || w->inherits(QByteArray("velmora::" + name.toLatin1()).constData()));
}

QString focusName()
{
    const QWidget *w = QApplication::focusWidget();
    const QWidget *a = QApplication::activeWindow();
    return (w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("nothing"))
           + QStringLiteral(" in ") + (a ? QString::fromLatin1(a->metaObject()->className()) + u' ' + a->objectName() : QStringLiteral("no window"));
}

SeriesDetail oneSeason()
{
    SeriesDetail detail;
    QList<Episode> episodes;
    for (int number : {1, 2}) {
        Episode e;
        e.nativeId = QStringLiteral("e1x%1").arg(number);
        e.season = 1;
        e.number = number;
        e.title = QStringLiteral("Episode %1").arg(number);
        episodes.append(e);
    }
    detail.setSeason(1, episodes);
    return detail;
}

SeriesDetailKey nightShift()
{
    auto source = std::make_shared<IptvProvider>();
    source->id = QStringLiteral("p1");
    source->name = QStringLiteral("Living room");
    source->kind = ProviderKind::emby;
    source->server = QStringLiteral("http://127.0.0.1:9");
    SeriesItem series;
    series.providerId = QStringLiteral("p1");
    series.nativeId = QStringLiteral("s7");
    series.title = QStringLiteral("Night Shift");
    return SeriesDetailKey{source, series};
}

// Holds the series' episodes back until opened.
class DetailGate : public QObject
{
    Q_OBJECT
public:
    bool shut = false;
Q_SIGNALS:
    void opened();
};

// The pages on one signed-in container with a watch event, a channel override and a series of two
// episodes, routed over "/" in a window with its snack bars; what they open is a plain page.
struct OpeningFixture
{
    AccountFixture account;
    QTemporaryDir files;
    std::unique_ptr<ProviderContainer> container;
    NoImages images;
    DetailGate gate;
    QWidget window;
    QStackedWidget *stack = new QStackedWidget(&window);
    std::unique_ptr<Router> router;

    OpeningFixture()
    {
        const QString user = account.addSignedInUser(QStringLiteral("ann@example.com"));
        account.server.seed(QStringLiteral("scrobbles"),
                            {{"user", user}, {"title", "Night Shift"}, {"profile", "default"}, {"action", "play"}});
        account.setup.withFoldersUnder(files.path());
        container = account.container({seriesDetailProvider.overrideWith(
            [this](Ref, SeriesDetailKey) -> QCoro::Task<SeriesDetail> {
                if (gate.shut)
                    co_await qCoro(&gate, &DetailGate::opened);
                co_return oneSeason();
            })});
        ChannelTrackOverride english;
        english.a = QStringLiteral("eng");
        runTask(container->notifier(channelTrackOverridesProvider)->set(QStringLiteral("p1:ch1"), english));
        new SnackBarHost(&window);
        const auto plain = [](const char *name) {
            return [name](const std::any &) -> QWidget * { return new QLabel(QString::fromLatin1(name)); };
        };
        ProviderContainer &c = *container;
        router = std::make_unique<Router>(
            std::vector<Route>{
                {"/", plain("root"), {}},
                {"/settings", [&c](const std::any &) { return new SettingsScreen(c); }, {}},
                {"/export", [&c](const std::any &) { return new ExportDataScreen(c); }, {}},
                {"/channel-overrides", [&c](const std::any &) { return new ChannelOverridesScreen(c); }, {}},
                {"/series-detail", [this, &c](const std::any &) { return new SeriesDetailScreen(c, nightShift(), nullptr, &images); }, {}},
                {"/history", [&c](const std::any &) { return new HistoryScreen(c); }, {}},
                {"/login", [&c](const std::any &) { return new LoginScreen(c); }, {}},
                {"/profiles", plain("profiles"), {}},
                {"/play", plain("player"), {}}},
            stack);
        Router::attach(stack, router.get());
        (new QVBoxLayout(&window))->addWidget(stack);
        window.resize(1000, 700);
        router->go(routes::root);
        window.show();
        window.activateWindow();
    }
    ~OpeningFixture() { router.reset(); }
};

}  // namespace

class TestOpeningFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installButtonKeys(); }

    // focused: what takes the keyboard; opens: where Enter on it goes ("" where it acts on the page).
    void theFirstControlTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("opens");
        QTest::addRow("settings: the first tile") << "/settings" << "SettingsTile" << "/profiles";
        QTest::addRow("export: the first CSV") << "/export" << "export_favorites_csv" << "";
        QTest::addRow("channel overrides: the row's menu") << "/channel-overrides" << "overrideMore" << "";
        QTest::addRow("series: the first episode") << "/series-detail" << "EpisodeRow" << "/play";
        QTest::addRow("history: the list") << "/history" << "historyList" << "";
    }
    void theFirstControlTakesTheKeyboard()
    {
        QFETCH(QString, path);
        QFETCH(QString, focused);
        QFETCH(QString, opens);
        OpeningFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.router->push(PlainRoute{path.toLatin1().constData()});
        QWidget *page = f.router->currentPage();
        QTRY_VERIFY2_WITH_TIMEOUT(isControl(QApplication::focusWidget(), focused), qPrintable(focusName()), 10'000);
        QWidget *control = QApplication::focusWidget();
        QVERIFY(page->isAncestorOf(control));

        if (focused == QLatin1String("overrideMore")) {
            // Enter opens the row's menu.
            bool menuShown = false;
            QTimer::singleShot(100, [&menuShown] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    menuShown = true;
                    menu->close();
                }
            });
            QTest::keyClick(control, Qt::Key_Return);
            QTRY_VERIFY(menuShown);
        } else if (focused == QLatin1String("export_favorites_csv")) {
            QSignalSpy exported(static_cast<ExportDataScreen *>(page), &ExportDataScreen::exported);
            QTest::keyClick(control, Qt::Key_Return);
            QTRY_COMPARE(exported.size(), 1);
            QVERIFY(exported.first().first().toString().startsWith(QStringLiteral("Saved to ")));
        } else {
            QTest::keyClick(control, Qt::Key_Return);
        }
        if (opens.isEmpty()) {
            QCOMPARE(f.router->currentPath(), path);  // Enter acted on the page and left nothing
        } else {
            QTRY_COMPARE(f.router->currentPath(), opens);
            f.router->pop();
            QTRY_COMPARE(QApplication::focusWidget(), control);  // back where it was
        }
        QTRY_COMPARE(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Escape);
        QTRY_COMPARE(f.router->currentPath(), QStringLiteral("/"));
    }

    // The sign-in page: the caret waits in the e-mail field, so what is typed first is the address.
    void theSignInPageTakesTheAddressFirst()
    {
        OpeningFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.router->push(PlainRoute{"/login"});
        QTRY_VERIFY2_WITH_TIMEOUT(isControl(QApplication::focusWidget(), "loginEmail"), qPrintable(focusName()), 10'000);
        QTest::keyClicks(QApplication::focusWidget(), "ann@example.com");
        auto *login = qobject_cast<LoginScreen *>(f.router->currentPage());
        QVERIFY(login);
        QCOMPARE(login->emailField()->text(), QStringLiteral("ann@example.com"));
    }

    // A control the user went to before the page's rows came keeps the keyboard.
    void theUsersOwnControlStays()
    {
        OpeningFixture f;
        f.gate.shut = true;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.router->push(PlainRoute{"/series-detail"});
        QWidget *page = f.router->currentPage();
        QTRY_COMPARE(QApplication::focusWidget(), page);
        QToolButton *back = page->findChild<PageBar *>()->backButton();
        back->setFocus(Qt::TabFocusReason);
        Q_EMIT f.gate.opened();
        QTRY_VERIFY(!page->findChild<EpisodeList *>()->rows().isEmpty());
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(back));
    }
};

VELMORA_TEST_MAIN(TestOpeningFocus)
#include "tst_opening_focus.moc"
