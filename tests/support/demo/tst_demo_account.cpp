// The demo's account server: signing in as its user provisions the demo library and the panel's live
// account, and the panel accepts the account it handed out.

#include "test_main.h"
#include "container_builder.h"
#include "demo_account.h"
#include "demo_server.h"
#include "task_wait.h"

#include "data/account/auth/app_user_auth.h"
#include "data/account/pairing/pair_link.h"
#include "data/account/pairing/pair_repo.h"
#include "data/account/sessions/sessions_repo.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/sources/providers_notifier.h"
#include "data/servers/emby_jellyfin_client.h"

#include <QTest>

using namespace velmora;
using namespace velmora::demo;
using namespace velmora::test;
using namespace std::chrono_literals;

// Two end-to-end scenarios, each with a panel server and an account server of its own, the latter
// built with the panel's URL. The first goes through a container, as the application does: it
// signs in, lets the provisioning write into the source list, and reads that list back. The second
// calls the session and pairing repositories directly and plays both the phone and the new device.
// Requests are answered only while the event loop runs, so replies are awaited through runTask or
// waitUntil.
class TestDemoAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInProvisionsTheDemoSources()
    {
        // This setting and the account token cleared at the end are static to the client, not held
        // by the container, so they outlast the objects of this test.
        EmbyJellyfinClient::setServices({});
        DemoServer panel;
        DemoAccount account(panel.url());
        ContainerBuilder setup;
        setup.withAccountServer(account.server());
        auto container = setup.build();

        auto auth = runTask(container->readAsync(appUserAuthProvider)).value();
        auto sources = container->notifier(providersProvider);
        const SourceList none = runTask(container->readAsync(providersProvider)).value();
        // The operations wrap the notifier of the same provider that is read again below, which is
        // how the sources added by signIn show up there.
        const ProvisionOps ops = sourceListOps(sources);
        auto signedIn = runTask(auth->signIn(DemoAccount::kEmail, DemoAccount::kPassword, none, ops));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QVERIFY(signedIn.value().warnings.isEmpty());

        const SourceList provisioned = runTask(container->readAsync(providersProvider)).value();
        // Order matters here: the library comes first and points at the account server's own /emby
        // path, while live TV comes second and points at the panel.
        QCOMPARE(provisioned.size(), 2);
        QCOMPARE(provisioned.at(0)->name, QString("My Library"));
        QCOMPARE(provisioned.at(0)->server, std::optional(account.url("/emby")));
        QCOMPARE(provisioned.at(1)->name, QString("Live TV"));
        QCOMPARE(provisioned.at(1)->server, std::optional(panel.url()));
        // The verification of the live account finds it good: no console line.
        QVERIFY(waitUntil([&] { return panel.count("GET", "/player_api.php") >= 1; }));
        // The count can rise before the client has dealt with the panel's reply, so the event loop
        // gets a little longer before the container is torn down.
        QTest::qWait(50);
        EmbyJellyfinClient::setAccountToken(std::nullopt);
    }

    void theDemoUsersDevicesAndTheirPairing()
    {
        DemoServer panel;
        // The 50 ms is the delay before the demo's phone approves a code; the polls below are
        // timed around it.
        DemoAccount account(panel.url(), 50ms);
        const QString token = account.server().tokenFor(account.userId());
        auto sessions = runTask(SessionsRepo(account.url(), [token] { return token; }).list());
        QVERIFY2(sessions.ok(), qPrintable(sessions.message()));
        // The revoked mark is folded into the label, so one comparison checks names, order and
        // state together.
        QStringList labels;
        for (const SessionInfo &s : sessions.value())
            labels << s.deviceLabel + (s.revokedAt ? QStringLiteral(" (revoked)") : QString());
        QCOMPARE(labels, (QStringList{"Dana's iPhone", "Living-room TV", "Kitchen tablet (revoked)",
                                      "Old work laptop (revoked)"}));

        // The TV keeps asking: its link names it, and approving it twice is fine.
        PairRepo phone(account.url());
        const std::optional<QString> tvCode = parsePairCode(QUrl(account.devices().tvPairingLink()));
        QVERIFY(tvCode);
        QCOMPARE(runTask(phone.info(*tvCode)).value()->device, QStringLiteral("Living-room TV"));
        QVERIFY(runTask(phone.approve(*tvCode, token)).ok());
        QVERIFY(runTask(phone.approve(*tvCode, token)).ok());

        // A code this application starts is approved by the demo's phone a moment later.
        PairRepo here(account.url());
        const PairStart start = runTask(here.start()).value();
        // Polled at once, before the 50 ms are over, so the code must still be waiting.
        QCOMPARE(runTask(here.poll(start.code, start.pollKey)).value().status, PairPoll::kPending);
        // Twice the approval delay, and the running event loop lets the approval happen.
        QTest::qWait(100);
        // An approved poll hands out the token and uses up the code, so this one result is kept
        // for both checks.
        const PairPoll approved = runTask(here.poll(start.code, start.pollKey)).value();
        QCOMPARE(approved.status, PairPoll::kApproved);
        QCOMPARE(account.server().userForToken(approved.token.value_or(QString())), std::optional(account.userId()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestDemoAccount)
#include "tst_demo_account.moc"
