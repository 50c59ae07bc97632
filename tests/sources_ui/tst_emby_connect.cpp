#include "test_main.h"
#include "container_fixture.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/sources/providers_notifier.h"
#include "fake_emby_server.h"
#include "fake_server.h"
#include "platform/clock.h"
#include "task_wait.h"
#include "ui/screens/sources/add_provider_screen.h"
#include "ui/screens/sources/emby_connect.h"
#include "ui/widgets/form_state.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// The Connect service, and two Emby servers of which each user's key may be linked.
struct ConnectWorld : ContainerFixture
{
    FakeServer connectHttp;
    FakeEmbyConnect connect{connectHttp};
    FakeServer homeHttp;
    FakeEmbyServer home{homeHttp};
    FakeServer cabinHttp;
    FakeEmbyServer cabin{cabinHttp};
    QString connectUser = connect.addAccount("al@example.com", "pw");
    QString homeUser = home.addUser("al", "x");
    QString cabinUser = cabin.addUser("al", "y");
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000'000);

    ConnectWorld()
    {
        EmbyJellyfinClient::setServices({{}, {}, connectHttp.url() + "/"});
        setup.withClock(clock);
        restart();
    }
    ~ConnectWorld() { EmbyJellyfinClient::setServices({}); }

    void linkHome(QJsonObject entry)
    {
        home.addConnectLink("key-home", connectUser, homeUser);
        connect.linkServer(connectUser, entry);
    }
    TaskResult<QString> run(const QString &user = "al@example.com")
    {
        return runTask(runEmbyConnect(container->notifier(providersProvider), clock, {user, "pw"}));
    }
    SourceList stored() { return runTask(container->readAsync(providersProvider)).value(); }
};

}  // namespace

class TestEmbyConnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeServersTwoSkipped()
    {
        ConnectWorld w;
        w.connect.linkServer(w.connectUser, {{"Url", w.homeHttp.url()}, {"Name", "No key"}});
        w.connect.linkServer(w.connectUser, {{"Url", w.cabinHttp.url()}, {"Name", "Refuses"}, {"AccessKey", "bad"}});
        w.linkHome({{"Url", w.homeHttp.url()}, {"Name", "Home"}, {"AccessKey", "key-home"}});
        auto summary = w.run();
        QVERIFY2(summary.ok(), qPrintable(summary.message()));
        QCOMPARE(summary.value(), QStringLiteral("Added 1 · skipped 2 (No key, Refuses)."));
        const SourceList list = w.stored();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0]->id, QStringLiteral("1700000000000-0"));
        QCOMPARE(list[0]->name, QStringLiteral("Home"));
        QCOMPARE(list[0]->username, QStringLiteral("al@example.com"));
        QCOMPARE(list[0]->userId, w.homeUser);
        QVERIFY(!list[0]->password);
    }

    void twoServersGetIdsInOrder()
    {
        ConnectWorld w;
        w.linkHome({{"Url", w.homeHttp.url()}, {"Name", "Home"}, {"AccessKey", "key-home"}});
        w.cabin.addConnectLink("key-cabin", w.connectUser, w.cabinUser);
        // No "Url": the local address serves, and no "Name" names it "Emby".
        w.connect.linkServer(w.connectUser, {{"Url", QJsonValue::Null}, {"LocalAddress", w.cabinHttp.url()},
                                             {"AccessKey", "key-cabin"}});
        auto summary = w.run();
        QCOMPARE(summary.value(), QStringLiteral("Added 2 server(s)."));
        const SourceList list = w.stored();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0]->id, QStringLiteral("1700000000000-0"));
        QCOMPARE(list[1]->id, QStringLiteral("1700000000000-1"));
        QCOMPARE(list[1]->server, w.cabinHttp.url());
        QCOMPARE(list[1]->name, QStringLiteral("Emby"));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("linkOne");
        QTest::addColumn<QString>("error");
        QTest::addRow("no servers") << false << "No Emby servers are linked to that Connect account.";
        QTest::addRow("every server failing") << true
                                              << "Could not connect to any of the 1 server(s) returned by Emby Connect.";
    }
    void failures()
    {
        QFETCH(bool, linkOne);
        QFETCH(QString, error);
        ConnectWorld w;
        if (linkOne)
            w.connect.linkServer(w.connectUser, {{"Url", w.homeHttp.url()}, {"AccessKey", "unknown"}});
        QCOMPARE(w.run().message(), error);
        QVERIFY(w.stored().isEmpty());
    }

    void readsEntries()
    {
        const ConnectServer bare = readConnectServer({});
        QCOMPARE(bare.address, QString());
        QCOMPARE(bare.name, QStringLiteral("Emby"));
        QCOMPARE(bare.key, QString());
        QCOMPARE(readConnectServer({{"Url", "u"}, {"LocalAddress", "l"}}).address, QStringLiteral("u"));
    }

    void dialogNeedsBothFields_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("closes");
        QTest::addRow("blank user") << "   " << "pw" << false;
        QTest::addRow("empty password") << "al" << "" << false;
        QTest::addRow("both") << " al " << " pw " << true;
    }
    void dialogNeedsBothFields()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, closes);
        EmbyConnectDialog dialog;
        dialog.open();
        dialog.userField()->setText(user);
        dialog.passwordField()->setText(password);
        dialog.findChild<QPushButton *>("embyConnectSignIn")->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, closes);
        QCOMPARE(dialog.isVisible(), !closes);
    }

    void notOfferedWithoutItsService()
    {
        ConnectWorld w;
        {
            AddProviderScreen offered(*w.container);
            QVERIFY(offered.embyConnectButton());
        }
        // A build without the service's address: nothing to sign in with, so no card and no button.
        EmbyJellyfinClient::setServices({});
        AddProviderScreen screen(*w.container);
        QVERIFY(!screen.embyConnectButton());
        QVERIFY(!screen.findChild<QWidget *>("embyConnectCard"));
        QVERIFY(screen.saveButton("emby"));
    }

    void theCardRunsTheFlowThroughTheDialog()
    {
        ConnectWorld w;
        w.linkHome({{"Url", w.homeHttp.url()}, {"Name", "Home"}, {"AccessKey", "key-home"}});
        AddProviderScreen screen(*w.container);
        screen.embyConnectButton()->click();
        EmbyConnectDialog *dialog = nullptr;
        QVERIFY(waitUntil([&dialog] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<EmbyConnectDialog *>(widget); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        dialog->userField()->setText("al@example.com");
        dialog->passwordField()->setText("pw");
        dialog->submit();
        QVERIFY(waitUntil([&w] { return w.stored().size() == 1; }));
        QVERIFY(waitUntil([&screen] { return !screen.form("emby")->isBusy(); }));
        QCOMPARE(screen.form("emby")->error(), QString());
    }
};

VELMORA_TEST_MAIN(TestEmbyConnect)
#include "tst_emby_connect.moc"
