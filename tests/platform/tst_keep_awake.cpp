#include "test_main.h"
#include "platform/power/keep_awake.h"
#include "task_wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The desktop's screen-saver service, on a connection of its own on the test's private bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibits;
    QList<uint> uninhibits;
    uint nextCookie = 100;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibits << application + QStringLiteral(": ") + reason;
        return nextCookie++;
    }
    void UnInhibit(uint cookie) { uninhibits << cookie; }
};

}  // namespace

class TestKeepAwake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutABusHoldsAreCountedAndNothingFails()
    {
        const QDBusConnection none(QStringLiteral("no bus"));
        QVERIFY(!none.isConnected());
        auto awake = std::make_shared<KeepAwake>(none);
        {
            KeepAwakeHold a = awake->hold(QStringLiteral("Playing video"));
            KeepAwakeHold b = awake->hold(QStringLiteral("Playing video"));
            QCOMPARE(awake->holds(), 2);
            KeepAwakeHold moved = std::move(a);
            QVERIFY(!a.isHeld());
            QCOMPARE(awake->holds(), 2);
            b.release();
            b.release();  // twice is harmless
            QCOMPARE(awake->holds(), 1);
        }
        QCOMPARE(awake->holds(), 0);
        QVERIFY(!awake->isInhibited());
    }

    void busWithoutTheServiceStaysSilent()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        auto awake = std::make_shared<KeepAwake>();
        KeepAwakeHold hold = awake->hold(QStringLiteral("Playing video"));
        QTest::qWait(100);  // the call fails: the name is not on the bus
        QVERIFY(!awake->isInhibited());
        hold.release();
        QCOMPARE(awake->holds(), 0);
    }

    void holdsAreBalancedOnTheScreenSaver()
    {
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("saver"));
        if (!service.isConnected())
            QSKIP("no session bus");
        FakeScreenSaver saver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        auto awake = std::make_shared<KeepAwake>();

        KeepAwakeHold first = awake->hold(QStringLiteral("Playing video"));
        KeepAwakeHold second = awake->hold(QStringLiteral("Recording"));
        QVERIFY(waitUntil([&] { return awake->isInhibited(); }));
        QCOMPARE(saver.inhibits, QStringList{QStringLiteral("Velmorane: Playing video")});  // one call for both
        first.release();
        QTest::qWait(50);
        QVERIFY(saver.uninhibits.isEmpty());
        second.release();
        QVERIFY(waitUntil([&] { return !saver.uninhibits.isEmpty(); }));
        QCOMPARE(saver.uninhibits, QList<uint>{100});

        // Released before the answer came: lifted as soon as it is granted.
        {
            KeepAwakeHold brief = awake->hold(QStringLiteral("Playing video"));
        }
        QVERIFY(waitUntil([&] { return saver.uninhibits.size() == 2; }));
        QCOMPARE(saver.uninhibits.last(), 101u);
        QVERIFY(!awake->isInhibited());

        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keep_awake.moc"
