// Pairing links reaching a signed-in device: which links open the approval dialog, codes the server does
// not know, one dialog at a time with the next code waiting, links that wait for the launch gates, and the
// dialog's approval against the fake account server.

#include "account_fixture.h"
#include "container_fixture.h"
#include "task_wait.h"
#include "test_main.h"

#include "data/account/pairing/pair_repo.h"
#include "data/profiles/pin_controller.h"
#include "data/profiles/profiles_notifier.h"
#include "platform/links/deep_link_source.h"
#include "platform/media/media_player.h"
#include "ui/screens/account/pair_approve_dialog.h"
#include "ui/shell/deep_link_listener.h"
#include "ui/shell/velmora_app.h"
#include "ui/widgets/button_keys.h"
#include "ui/screens/profiles/pin_screen.h"
#include "ui/widgets/snack_bar_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// A window with the routed pages' stand-in, a listener on a private link channel, and the host's end.
struct LinkFixture
{
    AccountFixture account;
    std::unique_ptr<ProviderContainer> container = account.container();
    ChannelMessenger messenger;
    DeepLinkSource source{messenger};
    MethodChannel host{QStringLiteral("velmora/links"), ChannelSide::Host, messenger};
    QWidget window;
    SnackBarHost *snacks = new SnackBarHost(&window);
    std::unique_ptr<DeepLinkListener> listener;

    LinkFixture()
    {
        window.resize(800, 600);
        listener = std::make_unique<DeepLinkListener>(*container, [this] { return &window; }, source);
        listener->setShellShown(true);
    }
    ~LinkFixture()
    {
        listener.reset();
        qDeleteAll(window.findChildren<PairApproveDialog *>());
    }
    // A device that asks to pair with this code, as the server knows it.
    void knownCode(const QString &code) { account.server.addStandingPairing(QStringLiteral("Living-room TV"), code); }
    void send(const QString &link)
    {
        host.notify(QStringLiteral("onLink"), ChannelMap{{QStringLiteral("url"), link}});
    }
    // The shown ones: a closed dialog goes on a later turn of the event loop.
    [[nodiscard]] QList<PairApproveDialog *> dialogs() const
    {
        QList<PairApproveDialog *> shown;
        for (PairApproveDialog *d : window.findChildren<PairApproveDialog *>())
            if (d->isVisible())
                shown.append(d);
        return shown;
    }
};

PairApproveDialog *openDialog(ProviderContainer &container, QWidget &window, const QString &code)
{
    [[maybe_unused]] QCoro::Task<> shown = showPairApproveDialog(&window, container, code);
    return window.findChild<PairApproveDialog *>();
}

}  // namespace

class TestPairingLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MediaPlayer::setExtraCreationOptions({{"ao", "null"}, {"vo", "null"}}); }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code");   // empty: not a pairing link
        QTest::addRow("lower-case code") << "velmora://pair?code=ab12-cd" << "AB12-CD";
        QTest::addRow("PAIR with an empty path") << "VELMORA://PAIR?code=x9" << "X9";
        QTest::addRow("the web link") << "https://velmora.example/pair?code=k7" << "K7";
        QTest::addRow("another scheme") << "ftp://pair?code=ab12" << "";
        QTest::addRow("no code") << "velmora://pair" << "";
        QTest::addRow("an empty code") << "velmora://pair?code=" << "";
        QTest::addRow("not about pairing") << "velmora://movie?id=4" << "";
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, code);
        LinkFixture f;
        if (!code.isEmpty())
            f.knownCode(code);
        f.send(link);
        if (code.isEmpty()) {
            // Silent: neither a dialog nor a word.
            QTest::qWait(50);
            QVERIFY(!f.snacks->isShowing());
            QVERIFY(f.dialogs().isEmpty());
            QVERIFY(!f.listener->isPresenting());
            QCOMPARE(f.account.server.http().count("GET", "/api/velmora/pair/info"), 0);
        } else {
            QVERIFY(waitUntil([&] { return f.dialogs().size() == 1; }));
            QCOMPARE(f.dialogs().first()->code(), code);
            QVERIFY(!f.snacks->isShowing());
        }
    }

    // A source that goes before the host answered ends its wait there: the answer may never come.
    void aGoneSourceEndsItsInitialLinkWait()
    {
        ChannelMessenger messenger;
        auto source = std::make_unique<DeepLinkSource>(messenger);
        bool ended = false;
        QCoro::connect(source->takeInitialLink(), &messenger, [&](const std::optional<QString> &) { ended = true; });
        QVERIFY(!ended);
        source.reset();
        QVERIFY(ended);
    }

    // The code is checked before any prompt: one the server does not know says so and asks nothing; a server
    // out of reach does not keep the prompt away, since its approval says what failed.
    void codesAreCheckedBeforeThePrompt_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("prompt");
        QTest::addRow("unknown code") << "unknown" << false;
        QTest::addRow("expired code") << "expired" << false;
        QTest::addRow("known code") << "known" << true;
        QTest::addRow("server fails") << "fails" << true;
    }
    void codesAreCheckedBeforeThePrompt()
    {
        QFETCH(QString, server);
        QFETCH(bool, prompt);
        LinkFixture f;
        if (server == QLatin1String("known"))
            f.knownCode("AB12");
        else if (server == QLatin1String("expired"))
            f.account.server.http().on("GET", "/api/velmora/pair/info",
                                       FakeReply::json(QJsonObject{{"error", "Pairing code expired"}}, 410));
        else if (server == QLatin1String("fails"))
            f.account.server.fail("GET", "/api/velmora/pair/info", 500);
        f.send("velmora://pair?code=ab12");
        QVERIFY(waitUntil([&] { return !f.dialogs().isEmpty() || f.snacks->isShowing(); }));
        QCOMPARE(f.account.server.http().count("GET", "/api/velmora/pair/info") >= 1, true);
        if (prompt) {
            QCOMPARE(f.dialogs().size(), 1);
            QVERIFY(!f.snacks->isShowing());
            if (server == QLatin1String("known")) {
                // The answer names the device, so the dialog asks nothing more.
                QCOMPARE(f.dialogs().first()->titleText(), QStringLiteral("Sign in on Living-room TV?"));
                QTest::qWait(50);
                QCOMPARE(f.account.server.http().count("GET", "/api/velmora/pair/info"), 1);
            }
        } else {
            QCOMPARE(f.snacks->message(), DeepLinkListener::kUnknownCode);
            QTest::qWait(50);
            QVERIFY(f.dialogs().isEmpty());
            QVERIFY(!f.listener->isPresenting());
        }
        QCOMPARE(f.account.server.http().count("POST", "/api/velmora/pair/approve"), 0);
    }

    void aSecondCodeWaitsForTheOpenOneToClose()
    {
        LinkFixture f;
        f.knownCode("ONE");
        f.knownCode("TWO");
        f.send("velmora://pair?code=one");
        QVERIFY(waitUntil([&] { return f.dialogs().size() == 1; }));
        // The same code again is the request already on screen.
        f.send("velmora://pair?code=one");
        QTest::qWait(50);
        QVERIFY(!f.snacks->isShowing());
        QVERIFY(!f.listener->nextCode());
        f.send("velmora://pair?code=two");
        QVERIFY(waitUntil([&] { return f.snacks->isShowing(); }));
        QCOMPARE(f.snacks->message(), DeepLinkListener::kNextWaits);
        QCOMPARE(f.listener->nextCode(), QStringLiteral("TWO"));
        QCOMPARE(f.dialogs().size(), 1);
        QCOMPARE(f.dialogs().first()->code(), QStringLiteral("ONE"));
        // Neither Escape nor the window's close ends it.
        PairApproveDialog *dialog = f.dialogs().first();
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog->isVisible());
        dialog->cancelButton()->click();
        QVERIFY(waitUntil([&] { return f.dialogs().size() == 1 && f.dialogs().first()->code() == QStringLiteral("TWO"); }));
        QVERIFY(!f.listener->nextCode());
        f.dialogs().first()->cancelButton()->click();
        QVERIFY(waitUntil([&] { return !f.listener->isPresenting(); }));
        QVERIFY(f.dialogs().isEmpty());
        f.send("velmora://pair?code=one");
        QVERIFY(waitUntil([&] { return f.dialogs().size() == 1; }));
    }

    void withoutANavigatorTheCodeIsDroppedSilently()
    {
        LinkFixture f;
        int asked = 0;
        f.listener = std::make_unique<DeepLinkListener>(*f.container,
                                                        [&]() -> QWidget * { ++asked; return nullptr; }, f.source);
        f.listener->setShellShown(true);
        f.send("velmora://pair?code=ab");
        QVERIFY(waitUntil([&] { return asked == DeepLinkListener::kMaxAttempts + 1; }));
        QTest::qWait(100);
        QCOMPARE(asked, DeepLinkListener::kMaxAttempts + 1);
        QVERIFY(f.dialogs().isEmpty());
        QVERIFY(!f.snacks->isShowing());
    }

    // The process-wide source: the host's launch link waits behind the PIN gate, a link that comes during the
    // gate goes (nothing listens then), and the launch link is handed out once per process.
    void linksWaitForTheGatesAndTheInitialLinkOnce()
    {
        const MethodChannel host(QStringLiteral("velmora/links"), ChannelSide::Host);
        host.setMethodCallHandler([](const MethodCall &call, MethodReply reply) {
            if (call.method == QLatin1String("getInitialLink"))
                reply.success(ChannelValue(QStringLiteral("velmora://pair?code=launch")));
            else
                reply.notImplemented();
        });
        ContainerFixture f;
        f.setup.prefsArriveAfter(1ms);
        f.restart();
        (void)runTask(PinController(f.prefs).set("1234"));
        auto app = std::make_unique<VelmoraApp>(*f.container);
        QVERIFY(waitUntil([&] { return app->shell() == VelmoraApp::Shell::PinLock; }));
        QVERIFY(waitUntil([&] { return app->deepLinks()->waitingLink().has_value(); }));
        host.notify(QStringLiteral("onLink"), ChannelMap{{QStringLiteral("url"), QStringLiteral("velmora://pair?code=later")}});
        QTest::qWait(50);
        QCOMPARE(app->deepLinks()->waitingLink(), QStringLiteral("velmora://pair?code=launch"));
        QVERIFY(app->findChildren<PairApproveDialog *>().isEmpty());
        auto *pin = app->findChild<PinScreen *>();
        pin->field()->setText("1234");
        pin->submit();
        QVERIFY(waitUntil([&] { return app->findChildren<PairApproveDialog *>().size() == 1; }));
        QCOMPARE(app->findChild<PairApproveDialog *>()->code(), QStringLiteral("LAUNCH"));
        app->findChild<PairApproveDialog *>()->cancelButton()->click();
        QVERIFY(waitUntil([&] { return !app->deepLinks()->isPresenting(); }));

        app.reset();
        f.restart();
        (void)runTask(PinController(f.prefs).set(""));
        app = std::make_unique<VelmoraApp>(*f.container);
        QVERIFY(waitUntil([&] { return app->shell() == VelmoraApp::Shell::Routed; }));
        QTest::qWait(100);
        QVERIFY(app->findChildren<PairApproveDialog *>().isEmpty());
        host.setMethodCallHandler({});
    }

    void dialogNamesTheAskingDeviceAsPlainText_data()
    {
        QTest::addColumn<QString>("label");   // none: the look-up answers nothing
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addRow("named") << "<b>Living-room</b> TV" << "Sign in on <b>Living-room</b> TV?"
                               << "<b>Living-room</b> TV is asking to sign in to your Velmorane account.";
        QTest::addRow("empty label") << "" << "Sign in another device?"
                                     << "A device is asking to sign in to your Velmorane account.";
        QTest::addRow("look-up fails") << "!fail" << "Sign in another device?"
                                       << "A device is asking to sign in to your Velmorane account.";
    }
    void dialogNamesTheAskingDeviceAsPlainText()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(QString, message);
        AccountFixture account;
        account.addSignedInUser("alice@example.com");
        if (label == QLatin1String("!fail"))
            account.server.fail("GET", "/api/velmora/pair/info", 500);
        else
            account.server.http().on("GET", "/api/velmora/pair/info",
                                     FakeReply::json(QJsonObject{{"device", label}}));
        auto container = account.container();
        QWidget window;
        PairApproveDialog *dialog = openDialog(*container, window, "AB12");
        QVERIFY(dialog);
        QVERIFY(waitUntil([&] { return account.server.http().count("GET", "/api/velmora/pair/info") > 0; }));
        QVERIFY(waitUntil([&] { return dialog->titleText() == title && dialog->messageText() == message; }));
        QTest::qWait(50);
        QCOMPARE(dialog->titleText(), title);
        QCOMPARE(dialog->messageText(), message);
        QVERIFY(dialog->errorText().isEmpty());
        delete dialog;
    }

    void signedOutApprovalSendsNothing()
    {
        AccountFixture account;
        auto container = account.container();
        QWidget window;
        PairApproveDialog *dialog = openDialog(*container, window, "AB12");
        dialog->approve();
        QVERIFY(waitUntil([&] { return !dialog->isApproving(); }));
        QCOMPARE(dialog->errorText(), QStringLiteral("Sign in on this phone first."));
        QCOMPARE(account.server.http().count("POST", "/api/velmora/pair/approve"), 0);
        QVERIFY(!dialog->isDone());
        delete dialog;
    }

    void refusedApprovalShowsWhyAndCanBeRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addRow("403 with an error") << 403 << QByteArray(R"({"error":"Code belongs to another account"})")
                                           << "Code belongs to another account";
        QTest::addRow("404 without a body") << 404 << QByteArray() << "Approve failed (404)";
    }
    void refusedApprovalShowsWhyAndCanBeRetried()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        AccountFixture account;
        const QString alice = account.addSignedInUser("alice@example.com");
        const QString code = runTask(PairRepo(account.server.url()).start()).value().code;
        int refusals = 1;
        account.server.http().on("POST", "/api/velmora/pair/approve", [&](const CapturedRequest &) {
            return refusals-- > 0 ? FakeReply::text(body, status, "application/json") : FakeReply::json(QJsonObject{});
        });
        auto container = account.container();
        QWidget window;
        PairApproveDialog *dialog = openDialog(*container, window, code);
        dialog->approve();
        QVERIFY(dialog->isApproving());
        QCOMPARE(dialog->approveButton()->text(), QStringLiteral("Approving…"));
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(waitUntil([&] { return !dialog->isApproving(); }));
        QCOMPARE(dialog->errorText(), shown);
        QVERIFY(dialog->approveButton()->isEnabled());
        dialog->approve();
        QVERIFY(waitUntil([&] { return dialog->isDone(); }));
        QCOMPARE(dialog->titleText(), QStringLiteral("Signed in"));
        const QString sentToken = QString::fromUtf8(account.server.http().last().header("X-Velmora-Auth"));
        QCOMPARE(account.server.userForToken(sentToken), std::optional(alice));
        delete dialog;
    }

    // Enter, Return or Space pressed as the dialog appears land on "Cancel": only "Approve" itself approves.
    void aStrayKeyNeverApproves_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Return") << int(Qt::Key_Return);
        QTest::addRow("Enter") << int(Qt::Key_Enter);
        QTest::addRow("Space") << int(Qt::Key_Space);
    }
    void aStrayKeyNeverApproves()
    {
        QFETCH(int, key);
        installButtonKeys();
        AccountFixture account;
        account.addSignedInUser("alice@example.com");
        PairRepo tv(account.server.url());
        const PairStart start = runTask(tv.start()).value();
        auto container = account.container();
        QWidget window;
        window.show();
        QPointer<PairApproveDialog> dialog = openDialog(*container, window, start.code);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->cancelButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTest::qWait(50);
        QCOMPARE(account.server.http().count("POST", "/api/velmora/pair/approve"), 0);
        QCOMPARE(runTask(tv.poll(start.code, start.pollKey)).value().status, PairPoll::kPending);
    }

    void approvalHandsTheSignInToTheAskingDevice()
    {
        AccountFixture account;
        const QString alice = account.addSignedInUser("alice@example.com");
        PairRepo tv(account.server.url());
        const PairStart start = runTask(tv.start()).value();
        auto container = account.container();
        QWidget window;
        PairApproveDialog *dialog = openDialog(*container, window, start.code);
        QVERIFY(waitUntil([&] { return dialog->deviceLabel() == QStringLiteral("Linux"); }));
        dialog->approve();
        QVERIFY(waitUntil([&] { return dialog->isDone(); }));
        const PairPoll answer = runTask(tv.poll(start.code, start.pollKey)).value();
        QCOMPARE(answer.status, PairPoll::kApproved);
        QCOMPARE(account.server.userForToken(answer.token.value_or(QString())), std::optional(alice));
        dialog->doneButton()->click();
        QVERIFY(waitUntil([&] { return !dialog->isVisible(); }));
    }
};

VELMORA_TEST_MAIN(TestPairingLinks)
#include "tst_pairing_links.moc"
