#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/app_user_auth.h"
#include "data/account/auth/persisted_auth.h"
#include "data/account/sessions/sessions_repo.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/live/panel_clocks_notifier.h"
#include "data/live/xtream_expiry.h"
#include "data/sources/providers_notifier.h"
#include "data/update/updater_notifier.h"
#include "fake_server.h"
#include "source_builder.h"
#include "task_wait.h"
#include "ui/router/router.h"
#include "ui/routes.h"
#include "ui/models/tile_grid_view.h"
#include "ui/screens/home/hub_sections.h"
#include "ui/screens/library/hub_banners.h"
#include "ui/screens/library/hub_body.h"
#include "ui/screens/library/hub_screen.h"
#include "ui/screens/live/home_screen.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/line_icons.h"
#include "ui/widgets/snack_bar_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(velmora::HubScreen::Shown)

namespace {

const QString kRefreshPath = QStringLiteral("/api/collections/users/auth-refresh");
const QString kHeartbeatPath = QStringLiteral("/api/velmora/sessions/heartbeat");

// Jellyfin unless told: provisioning removes Emby sources that are not on the account's library server.
IptvProvider mediaServer(const QString &id, ProviderKind kind = ProviderKind::jellyfin)
{
    IptvProvider source;
    source.id = id;
    source.name = QStringLiteral("Home server");
    source.kind = kind;
    source.server = QStringLiteral("http://127.0.0.1:9");
    source.username = QStringLiteral("ann");
    source.token = QStringLiteral("emby-token");
    return source;
}

SignOnResult resultWith(bool liveTv, bool library, QStringList warnings = {})
{
    SignOnResult result;
    result.user.email = QStringLiteral("ann@example.com");
    result.user.liveTvEnabled = liveTv;
    result.user.libraryEnabled = library;
    result.warnings = std::move(warnings);
    return result;
}

// A signed-in container and "/" in a router of its own, with a snack-bar host over the window.
struct HubFixture
{
    AccountFixture account;
    FakeServer panel;
    QString userId;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Router> router;

    explicit HubFixture(const QList<IptvProvider> &sources = {})
    {
        userId = account.addSignedInUser(QStringLiteral("ann@example.com"));
        account.setup.withSources(sources);
        container = account.container();
        // The restored sign-in refreshes its token once on its own; only provisioning's refreshes count here.
        (void)runTask(container->readAsync(appUserAuthProvider));
        (void)waitUntil([this] { return account.server.http().count("POST", kRefreshPath) > 0; }, 2s);
        QTest::qWait(50);
        account.server.http().clearRequests();
    }
    ~HubFixture()
    {
        // Lets the provisioning, update check and heartbeat the page started finish against the live server,
        // so no suspended request outlives the test.
        QTest::qWait(150);
        router.reset();
        window.reset();
        container.reset();
    }
    void setResult(const SignOnResult &result) { container->notifier(signOnStateProvider)->set(result); }
    void open()
    {
        window = std::make_unique<QStackedWidget>();
        new SnackBarHost(window.get());
        router = std::make_unique<Router>(
            std::vector<Route>{{"/", [this](const std::any &) { return new HubScreen(*container); }, {}},
                               {"/login", [](const std::any &) { return new QLabel("login"); }, {}},
                               {"/elsewhere", [](const std::any &) { return new QLabel("elsewhere"); }, {}}},
            window.get());
        Router::attach(window.get(), router.get());
        router->go(routes::root);
        window->resize(1100, 700);
        window->show();
    }
    [[nodiscard]] HubScreen *hub() const { return window ? window->findChild<HubScreen *>() : nullptr; }
    [[nodiscard]] HubBody *body() const { return window ? window->findChild<HubBody *>() : nullptr; }
    [[nodiscard]] qsizetype provisioningRuns() const { return account.server.http().count("POST", kRefreshPath); }
    bool shows(HubScreen::Shown shown) const
    {
        return waitUntil([&] { return hub() && hub()->shown() == shown; });
    }
};

bool persistedSignIn(HubFixture &f)
{
    auto stored = runTask(readPersistedSignIn(f.account.prefs, f.account.credentials));
    return stored.ok() && stored.value().has_value();
}

}  // namespace

class TestHubScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Requests a test left unanswered end once their server is gone; their coroutines finish here.
    void cleanupTestCase() { QTest::qWait(300); }

    void gate_data()
    {
        QTest::addColumn<QString>("sources");   // x: Xtream, m: M3U, e: Emby
        QTest::addColumn<int>("result");        // 0: none, 1: without the library, 2: with it
        QTest::addColumn<HubScreen::Shown>("shown");
        QTest::addRow("no sources: onboarding, no provisioning") << "" << 0 << HubScreen::Shown::onboarding;
        QTest::addRow("live sources, no result") << "xm" << 0 << HubScreen::Shown::live;
        QTest::addRow("live sources, no library") << "x" << 1 << HubScreen::Shown::live;
        QTest::addRow("live sources, library on the account") << "x" << 2 << HubScreen::Shown::hub;
        QTest::addRow("an Emby server") << "me" << 1 << HubScreen::Shown::hub;
        QTest::addRow("a Plex server, no result") << "p" << 0 << HubScreen::Shown::hub;
    }
    void gate()
    {
        QFETCH(QString, sources);
        QFETCH(int, result);
        QFETCH(HubScreen::Shown, shown);
        QList<IptvProvider> list;
        FakeServer unused;
        if (sources.contains(u'x'))
            list << sources::xtream("x", unused.url("/"), "ann").build();
        if (sources.contains(u'm'))
            list << sources::m3u("m", unused.url("/list.m3u")).build();
        if (sources.contains(u'e'))
            list << mediaServer("e", ProviderKind::emby);
        if (sources.contains(u'p'))
            list << mediaServer("p", ProviderKind::plex);
        HubFixture f(list);
        if (result > 0)
            f.setResult(resultWith(false, result == 2));
        f.open();
        QVERIFY(f.shows(shown));
        // The kick provisions only when nothing did yet and there is a source to provision for.
        const qsizetype runs = result == 0 && !list.isEmpty() ? 1 : 0;
        QVERIFY(waitUntil([&] { return f.provisioningRuns() >= runs; }));
        QTest::qWait(200);
        QCOMPARE(f.provisioningRuns(), runs);
        QCOMPARE(f.hub()->shown(), shown);
        if (shown == HubScreen::Shown::live)
            QVERIFY(qobject_cast<HomeScreen *>(f.hub()->page()));
    }

    void switchesInPlace()
    {
        FakeServer unused;
        HubFixture f({sources::xtream("x", unused.url("/"), "ann").build()});
        f.setResult(resultWith(false, false));
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::live));
        HubScreen *hub = f.hub();
        f.setResult(resultWith(false, true));
        QVERIFY(f.shows(HubScreen::Shown::hub));
        QCOMPARE(f.hub(), hub);   // the same page: no navigation
        QCOMPARE(f.router->currentPath(), QStringLiteral("/"));

        f.setResult(resultWith(false, false));
        QVERIFY(f.shows(HubScreen::Shown::live));
        QVERIFY(runTask(f.container->notifier(providersProvider)->add(mediaServer("e"))).ok());
        QVERIFY(f.shows(HubScreen::Shown::hub));
        QCOMPARE(f.hub(), hub);
    }

    void liveTvRepairRunsOncePerLifetime()
    {
        FakeServer unused;
        HubFixture f({sources::m3u("m", unused.url("/list.m3u")).build()});
        f.setResult(resultWith(true, false));   // live TV on the account, no Xtream source
        f.open();
        QVERIFY(waitUntil([&] { return f.provisioningRuns() == 1; }));
        for (int i = 0; i < 5; ++i) {
            f.setResult(resultWith(true, false, {QStringLiteral("Live TV unavailable: %1").arg(i)}));
            QTest::qWait(30);
        }
        QTest::qWait(200);
        QCOMPARE(f.provisioningRuns(), qsizetype(1));
    }

    void heartbeat_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::addRow("revoked") << "revoked" << true;
        QTest::addRow("server error keeps the sign-in") << "500" << false;
        QTest::addRow("no answer keeps the sign-in") << "unreachable" << false;
        QTest::addRow("revoked after the page was left") << "late" << false;
    }
    void heartbeat()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        HubFixture f({mediaServer("e")});
        f.setResult(resultWith(false, true));
        // The restored sign-in registers this device on its own.
        QVERIFY(waitUntil([&] { return !f.account.server.sessions(f.userId).isEmpty(); }));
        if (answer == "revoked" || answer == "late") {
            for (const FakeAccountServer::Session &session : f.account.server.sessions(f.userId))
                f.account.server.revokeSession(session.id);
        }
        if (answer == "500")
            f.account.server.fail("POST", kHeartbeatPath, 500);
        if (answer == "unreachable")
            f.account.server.hang("POST", kHeartbeatPath);
        if (answer == "late")
            f.account.server.delay("POST", kHeartbeatPath, 300ms);
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::hub));
        f.body()->returnToForeground();
        QVERIFY(waitUntil([&] { return f.account.server.http().count("POST", kHeartbeatPath) == 1; }));
        if (answer == "late")
            f.router->go(QStringLiteral("/elsewhere"));
        QTest::qWait(answer == "late" ? 600 : 300);
        if (signedOut) {
            QVERIFY(waitUntil([&] { return f.router->currentPath() == QLatin1String("/login"); }));
            QVERIFY(!f.container->read(signOnStateProvider));
            QVERIFY(!persistedSignIn(f));
        } else {
            QCOMPARE(f.router->currentPath(), answer == "late" ? QStringLiteral("/elsewhere") : QStringLiteral("/"));
            QVERIFY(f.container->read(signOnStateProvider));
            QVERIFY(persistedSignIn(f));
        }
    }

    void foregroundRetriesWarningsAndChecksForAnUpdate()
    {
        HubFixture f({mediaServer("e")});
        f.setResult(resultWith(false, true, {QStringLiteral("Emby sign-in failed: timeout")}));
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::hub));
        QVERIFY(waitUntil([&] { return f.account.server.http().count("GET", "/latest-linux.json") == 1; }));
        QTest::qWait(100);
        QCOMPARE(f.provisioningRuns(), qsizetype(0));
        f.body()->returnToForeground();
        QVERIFY(waitUntil([&] { return f.provisioningRuns() == 1; }));
        QVERIFY(waitUntil([&] { return f.account.server.http().count("GET", "/latest-linux.json") == 2; }));
        QVERIFY(waitUntil([&] { return f.account.server.http().count("POST", kHeartbeatPath) == 1; }));

        // Without warnings a return provisions nothing.
        f.setResult(resultWith(false, true));
        f.body()->returnToForeground();
        QVERIFY(waitUntil([&] { return f.account.server.http().count("POST", kHeartbeatPath) == 2; }));
        QTest::qWait(100);
        QCOMPARE(f.provisioningRuns(), qsizetype(1));
    }

    void warningBanner()
    {
        HubFixture f({mediaServer("e")});
        f.setResult(resultWith(false, true,
                               {QStringLiteral("Emby sign-in failed: Failed host lookup"),
                                QStringLiteral("Live TV unavailable: HandshakeException")}));
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::hub));
        ProvisionWarningBanner *banner = f.body()->warningBanner();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->headline(), QStringLiteral("Some services are unavailable"));
        QCOMPARE(banner->details(),
                 QStringList({"My Library is unreachable — check your internet connection.",
                              "A service refused a secure connection (certificate problem)."}));
        f.setResult(resultWith(false, true, {QStringLiteral("Emby sign-in failed: timeout")}));
        QCOMPARE(banner->headline(), QStringLiteral("My Library took too long to respond."));
        QVERIFY(banner->details().isEmpty());

        // A retry without warnings clears the banner.
        banner->retry();
        QVERIFY(banner->isBusy());
        QVERIFY(!banner->retryButton()->isEnabled());
        QVERIFY(waitUntil([&] { return !f.body()->warningBanner()->isVisible(); }));
        QVERIFY(f.container->read(signOnStateProvider));
        QVERIFY(f.container->read(signOnStateProvider)->warnings.isEmpty());
    }

    void failedRetryKeepsTheBannerUsable()
    {
        ContainerBuilder setup;
        setup.with(appUserAuthProvider.overrideWith(
            [](Ref) -> QCoro::Task<std::shared_ptr<AppUserAuth>> { throw Exception(QStringLiteral("Server down")); }));
        auto container = setup.build();
        QWidget window;
        new SnackBarHost(&window);
        auto *banner = new ProvisionWarningBanner(*container, [] { QFAIL("nothing recovered"); }, &window);
        banner->setWarnings({QStringLiteral("Live TV unavailable: timeout")});
        window.show();
        banner->retry();
        QVERIFY(waitUntil([&] { return !banner->isBusy(); }));
        QCOMPARE(SnackBarHost::of(banner)->message(), QStringLiteral("Retry failed: Server down"));
        QVERIFY(banner->retryButton()->isEnabled());
        QCOMPARE(banner->retryButton()->text(), QStringLiteral("Retry"));
        QCOMPARE(banner->headline(), QStringLiteral("A service took too long to respond."));
    }

    void updateBanner_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<double>("progress");   // < 0: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("button");    // empty: none
        const QString offered = "Update available — 2.0 (build 43)";
        QTest::addRow("offered with notes") << true << "Faster guide" << -1.0 << "" << offered << "Faster guide" << "Update";
        QTest::addRow("downloading") << true << "Faster guide" << 0.424 << "" << offered << "Downloading… 42%" << "";
        QTest::addRow("notes and a failed download")
            << true << "Faster guide" << -1.0 << "Update failed: boom" << offered << "Faster guide" << "Update";
        QTest::addRow("no notes, failed download")
            << true << "" << -1.0 << "Update failed: boom" << offered << "Update failed: boom" << "Update";
        QTest::addRow("only an error") << false << "" << -1.0 << "Couldn't open installer: no" << "Update failed"
                                       << "Couldn't open installer: no" << "Retry";
        // With no file manager the download is still there: the banner says where and copies the path.
        const QString saved = "Couldn't open installer. The update was saved to /tmp/velmora-43.deb; open it from your "
                              "file manager to install.";
        QTest::addRow("saved where nothing showed it") << false << "" << -1.0 << saved << "Update downloaded" << saved
                                                       << "Copy path";
        QTest::addRow("nothing") << false << "" << -1.0 << "" << "" << "" << "";
    }
    void updateBanner()
    {
        QFETCH(bool, available);
        QFETCH(QString, notes);
        QFETCH(double, progress);
        QFETCH(QString, error);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, button);
        HubFixture f({mediaServer("e")});
        f.setResult(resultWith(false, true));
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::hub));
        QVERIFY(waitUntil([&] { return f.account.server.http().count("GET", "/latest-linux.json") == 1; }));
        UpdateState state;
        if (available) {
            UpdateManifest offer;
            offer.buildNumber = 43;
            offer.versionName = QStringLiteral("2.0");
            offer.url = QStringLiteral("https://127.0.0.1/x.deb");
            state.available = offer;
            if (!notes.isEmpty())
                state.available->notes = notes;
        }
        if (progress >= 0)
            state.progress = progress;
        if (!error.isEmpty())
            state.error = error;
        if (button == "Copy path")
            state.savedPath = QStringLiteral("/tmp/velmora-43.deb");
        f.container->notifier(updaterProvider)->setState(state);
        UpdateAvailableBanner *banner = f.body()->updateBanner();
        QCOMPARE(banner->isShowingCard(), !title.isEmpty());
        QCOMPARE(banner->title(), title);
        QCOMPARE(banner->detail(), detail);
        // The notes never hide why a download failed.
        QCOMPARE(banner->failure(), !notes.isEmpty() && !error.isEmpty() && progress < 0 ? error : QString());
        QCOMPARE(!banner->actionButton()->isHidden() && banner->isShowingCard(), !button.isEmpty());
        if (!button.isEmpty())
            QCOMPARE(banner->actionButton()->text(), button);
        if (state.savedPath) {
            QGuiApplication::clipboard()->clear();
            banner->actionButton()->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), *state.savedPath);
            QVERIFY(banner->isShowingCard());
        }
        QCOMPARE(banner->isShowingCard() && !banner->progressBar()->isHidden(), progress >= 0);
        if (banner->isShowingCard()) {
            QCOMPARE(banner->dismissButton()->toolTip(), QStringLiteral("Dismiss"));
            banner->dismissButton()->click();
            QVERIFY(!banner->isShowingCard());
        }
    }

    void expiryChipAsksThePanelOncePerChange()
    {
        FakeServer panel;
        const qint64 expiry = QDateTime::currentSecsSinceEpoch() + 45 * 24 * 3600;
        panel.on("GET", "/player_api.php",
                 FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}, {"exp_date", QString::number(expiry)}}},
                                             {"server_info", QJsonObject{{"timezone", "Asia/Tokyo"}}}}));
        HubFixture f({sources::xtream("x", panel.url("/"), "ann").build()});
        f.setResult(resultWith(false, true));
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::hub));
        LiveTvExpiryChip *chip = f.body()->expiryChip();
        QVERIFY(waitUntil([&] { return chip->isShowingChip(); }));
        QCOMPARE(chip->form(), ExpiryForm::activeUntil);
        QCOMPARE(chip->text(), QStringLiteral("Live TV active until ") + monthYear(QDateTime::fromSecsSinceEpoch(expiry)));
        QTest::qWait(100);
        QCOMPARE(panel.count("GET", "/player_api.php"), qsizetype(1));
        // The same reply tells the catch-up which clock the panel keeps.
        const PanelClocks clocks = runTask(f.container->readAsync(panelClocksProvider)).value();
        QCOMPARE(clocks.value("x").zone, std::optional<QString>("Asia/Tokyo"));

        // Refresh asks again, keeps the chip meanwhile, and holds its indicator for a moment.
        panel.on("GET", "/player_api.php",
                 FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"exp_date", "0"}}}}).after(100ms));
        f.body()->refresh();
        QVERIFY(f.body()->isRefreshing());
        QVERIFY(!f.body()->refreshAction()->isEnabled());
        QVERIFY(chip->isShowingChip());
        QVERIFY(waitUntil([&] { return !f.body()->isRefreshing(); }));
        QVERIFY(waitUntil([&] { return !chip->isShowingChip(); }));
        QCOMPARE(panel.count("GET", "/player_api.php"), qsizetype(2));
    }

    void appBarActions()
    {
        HubFixture f({mediaServer("e")});
        f.open();
        QVERIFY(f.shows(HubScreen::Shown::hub));
        QStringList tips;
        for (IconButton *action : f.body()->barActions())
            tips << action->toolTip();
        QCOMPARE(tips, QStringList({"Live channels", "Tonight", "Profiles", "Settings"}));

        // Keyboard first: "Live TV" of "My Media" takes the focus; the arrows walk the bar.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        TileGridView *media = f.body()->sections()->myMediaView();
        QVERIFY(waitUntil([&] { return media->hasFocus(); }));
        QCOMPARE(media->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Live TV"));
        const QList<IconButton *> actions = f.body()->barActions();
        actions.first()->setFocus();
        QTest::keyClick(actions.first(), Qt::Key_Right);
        QVERIFY(actions.at(1)->hasFocus());
        QTest::keyClick(actions.at(1), Qt::Key_Left);
        QVERIFY(actions.first()->hasFocus());
    }
};

VELMORA_TEST_MAIN(TestHubScreen)
#include "tst_hub_screen.moc"
