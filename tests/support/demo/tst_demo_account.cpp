// The demo's account server: signing in as its user provisions the demo library and the panel's live
// account, and the panel accepts the account it handed out.

#include "test_main.h"
#include "container_builder.h"
#include "demo_account.h"
#include "demo_server.h"
#include "task_wait.h"

#include "data/account/auth/app_user_auth.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/sources/providers_notifier.h"
#include "data/servers/emby_jellyfin_client.h"

#include <QTest>

using namespace velmora;
using namespace velmora::demo;
using namespace velmora::test;

class TestDemoAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInProvisionsTheDemoSources()
    {
        EmbyJellyfinClient::setServices({});
        DemoServer panel;
        DemoAccount account(panel.url());
        ContainerBuilder setup;
        setup.withAccountServer(account.server());
        auto container = setup.build();

        auto auth = runTask(container->readAsync(appUserAuthProvider)).value();
        auto sources = container->notifier(providersProvider);
        const SourceList none = runTask(container->readAsync(providersProvider)).value();
        const ProvisionOps ops = sourceListOps(sources);
        auto signedIn = runTask(auth->signIn(DemoAccount::kEmail, DemoAccount::kPassword, none, ops));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QVERIFY(signedIn.value().warnings.isEmpty());

        const SourceList provisioned = runTask(container->readAsync(providersProvider)).value();
        QCOMPARE(provisioned.size(), 2);
        QCOMPARE(provisioned.at(0)->name, QString("My Library"));
        QCOMPARE(provisioned.at(0)->server, std::optional(account.url("/emby")));
        QCOMPARE(provisioned.at(1)->name, QString("Live TV"));
        QCOMPARE(provisioned.at(1)->server, std::optional(panel.url()));
        // The verification of the live account finds it good: no console line.
        QVERIFY(waitUntil([&] { return panel.count("GET", "/player_api.php") >= 1; }));
        QTest::qWait(50);
        EmbyJellyfinClient::setAccountToken(std::nullopt);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestDemoAccount)
#include "tst_demo_account.moc"
