// Signing in and out through the state container, and the server URL setting.

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/sync/sync_repo.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDefault = "https://velmora.example";

ProviderOverride testServers()
{
    return accountServerSettingsProvider.overrideWithValue(
        AccountServerSettings{kDefault, {"https://old.example", "https://old.example/"}});
}

}  // namespace

class TestAuthNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInAndOutEndToEnd()
    {
        AccountFixture account;
        const QString alice = account.server.addUser("alice@example.com", "pw-alice", {{"xtream_pass", "secret"}});
        auto container = account.container();

        auto initial = runTask(container->readAsync(authProvider));
        QVERIFY2(initial.ok(), qPrintable(initial.message()));
        QCOMPARE(initial.value(), (AuthState{false, std::nullopt, account.server.url(), std::nullopt}));

        auto repoBefore = runTask(container->readAsync(syncRepoProvider)).value();
        auto signIn = runTask(container->notifier(authProvider)->signIn("alice@example.com", "pw-alice"));
        QVERIFY2(signIn.ok(), qPrintable(signIn.message()));
        auto signedIn = runTask(container->readAsync(authProvider));
        QCOMPARE(signedIn.value(), (AuthState{true, QString("alice@example.com"), account.server.url(), std::nullopt}));
        // The connection was rebuilt from what was persisted.
        auto repo = runTask(container->readAsync(syncRepoProvider)).value();
        QVERIFY(repo != repoBefore);
        QVERIFY(repo->isSignedIn());
        QCOMPARE(repo->userId(), std::optional<QString>(alice));
        QVERIFY(account.credentials->entries().contains(kAuthTokenCredentialKey));
        QVERIFY(!account.prefs->getString(kAuthPrefKey)->contains("secret"));

        QVERIFY(runTask(container->notifier(authProvider)->signOut()).ok());
        QCOMPARE(runTask(container->readAsync(authProvider)).value(),
                 (AuthState{false, std::nullopt, account.server.url(), std::nullopt}));
        QVERIFY(!runTask(container->readAsync(syncRepoProvider)).value()->isSignedIn());
        QVERIFY(!account.prefs->contains(kAuthPrefKey));
    }

    // The failure goes to the form that asked; the account stays as it was, so the way to sign in (and an
    // expired sign-in's word of it) is still there.
    void failedSignInLeavesTheAccountAsItWas_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("failure");
        QTest::addRow("wrong password") << false << false << "Failed to authenticate.";
        QTest::addRow("wrong password over an expired sign-in") << true << false << "Failed to authenticate.";
        QTest::addRow("server down") << false << true << "Connection refused";
    }
    void failedSignInLeavesTheAccountAsItWas()
    {
        QFETCH(bool, expired);
        QFETCH(bool, serverDown);
        QFETCH(QString, failure);
        AccountFixture account;
        const QString alice = account.server.addUser("alice@example.com", "pw-alice");
        if (expired)
            account.persistSignIn(alice, account.server.tokenFor(alice, QDateTime::currentSecsSinceEpoch() - 60));
        const std::optional<QString> persisted = account.prefs->getString(kAuthPrefKey);
        auto container = account.container();
        const AuthState before = runTask(container->readAsync(authProvider)).value();
        QCOMPARE(before.message.has_value(), expired);
        account.server.http().setDown(serverDown);
        auto r = runTask(container->notifier(authProvider)->signIn("alice@example.com", "wrong"));
        QVERIFY(r.failed());
        QVERIFY2(r.message().contains(failure), qPrintable(r.message()));
        QCOMPARE(container->read(authProvider).value(), std::optional<AuthState>(before));
        QVERIFY(!runTask(container->readAsync(syncRepoProvider)).value()->isSignedIn());
        QCOMPARE(account.prefs->getString(kAuthPrefKey), persisted);

        account.server.http().setDown(false);
        QVERIFY(runTask(container->notifier(authProvider)->signIn("alice@example.com", "pw-alice")).ok());
        QVERIFY(container->read(authProvider).value()->signedIn);
    }

    void restartStartsSignedInOrExpired()
    {
        AccountFixture account;
        const QString alice = account.addSignedInUser("alice@example.com");
        {
            auto container = account.container();
            auto state = runTask(container->readAsync(authProvider));
            QVERIFY2(state.ok(), qPrintable(state.message()));
            QVERIFY(state.value().signedIn);
            QCOMPARE(runTask(container->readAsync(syncRepoProvider)).value()->userId(), std::optional<QString>(alice));
        }
        account.persistSignIn(alice, account.server.tokenFor(alice, QDateTime::currentSecsSinceEpoch() - 60));
        auto container = account.container();
        auto state = runTask(container->readAsync(authProvider));
        QCOMPARE(state.value().signedIn, false);
        QCOMPARE(state.value().message, std::optional<QString>(kCloudSignInExpiredMessage));
    }

    void serverUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("afterwards");
        QTest::addRow("absent: default, nothing written") << std::optional<QString>() << kDefault << std::optional<QString>();
        QTest::addRow("retired") << std::optional<QString>("https://old.example") << kDefault << std::optional<QString>(kDefault);
        QTest::addRow("retired with slash") << std::optional<QString>("https://old.example/") << kDefault
                                            << std::optional<QString>(kDefault);
        QTest::addRow("own server") << std::optional<QString>("http://10.0.0.2:8090") << "http://10.0.0.2:8090"
                                    << std::optional<QString>("http://10.0.0.2:8090");
    }
    void serverUrl()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, afterwards);
        AccountFixture account;
        account.prefs->remove(kServerUrlPrefKey);
        if (stored)
            account.prefs->setString(kServerUrlPrefKey, *stored);
        auto container = account.container({testServers()});
        QCOMPARE(runTask(container->readAsync(serverUrlProvider)).value(), url);
        QCOMPARE(account.prefs->getString(kServerUrlPrefKey), afterwards);
    }

    void changingTheServerRebuildsTheConnection()
    {
        AccountFixture account;
        account.addSignedInUser("alice@example.com");
        auto container = account.container();
        auto first = runTask(container->readAsync(syncRepoProvider)).value();
        QVERIFY(first->isSignedIn());
        FakeAccountServer other;
        QVERIFY(runTask(container->notifier(serverUrlProvider)->set(other.url())).ok());
        auto second = runTask(container->readAsync(syncRepoProvider)).value();
        QVERIFY(second != first);
        QCOMPARE(second->connection()->client().baseUrl(), other.url());
        QCOMPARE(runTask(container->readAsync(authProvider)).value().serverUrl, other.url());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestAuthNotifier)
#include "tst_auth_notifier.moc"
