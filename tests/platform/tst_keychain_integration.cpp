// Runs against the real keychain: the test command starts a private session bus with an unlocked
// gnome-keyring. Without a session bus (ctest run by hand) the test skips rather than wait for a
// keyring prompt.

#include "test_main.h"
#include "task_wait.h"

#include "platform/store/keychain_credential_store.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

class TestKeychainIntegration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus: run through tools/test.sh for the keychain test");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface()
            || !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value())
            QSKIP("no secret service on the session bus");
    }

    void writeReadDelete()
    {
        KeychainCredentialStore store(QStringLiteral("Velmorane test %1").arg(QCoreApplication::applicationPid()));
        const QString key = QStringLiteral("pb_auth_v1.token");

        auto missing = runTask(store.read(key), 10s);
        QVERIFY2(missing.ok(), qPrintable(missing.message()));
        QCOMPARE(missing.value(), std::nullopt);

        auto written = runTask(store.write(key, QStringLiteral("tok-ü-1")), 10s);
        QVERIFY2(written.ok(), qPrintable(written.message()));
        auto read = runTask(store.read(key), 10s);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QCOMPARE(read.value(), QString("tok-ü-1"));

        QVERIFY(runTask(store.write(key, QStringLiteral("tok-2")), 10s).ok());
        QCOMPARE(runTask(store.read(key), 10s).value(), QString("tok-2"));

        auto removed = runTask(store.remove(key), 10s);
        QVERIFY2(removed.ok(), qPrintable(removed.message()));
        QCOMPARE(runTask(store.read(key), 10s).value(), std::nullopt);
        QVERIFY(runTask(store.remove(key), 10s).ok());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestKeychainIntegration)
#include "tst_keychain_integration.moc"
