#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/pairing/pair_repo.h"
#include "data/account/auth/server_url.h"
#include "data/account/auth/server_url_notifier.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/store/pref_keys.h"
#include "task_wait.h"
#include "ui/screens/sources/login_screen.h"
#include "ui/screens/sources/onboarding_screen.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/sources/sign_in_texts.h"
#include "ui/theme/theme_mode_controller.h"
#include "ui/widgets/button_keys.h"
#include "ui/widgets/form_state.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

struct OnboardingFixture
{
    AccountFixture account;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<OnboardingScreen> screen;

    void open(std::vector<ProviderOverride> extra = {})
    {
        container = account.container(std::move(extra));
        screen = std::make_unique<OnboardingScreen>(*container);
        QVERIFY(waitUntil([this] { return screen->isLoaded(); }));
    }
    void openOnTelevision()
    {
        open({isTvModeProvider.overrideWithValue(true)});
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Without a window manager nothing activates the window, and keys go only to an active one.
        QApplication::setActiveWindow(screen.get());
        QCOMPARE(QApplication::activeWindow(), screen.get());
        QTRY_VERIFY(screen->havePasswordButton()->isVisible());
    }
    ~OnboardingFixture()
    {
        screen.reset();
        container.reset();
    }
    QString signIn(const QString &email, const QString &password)
    {
        screen->emailField()->setText(email);
        screen->passwordField()->setText(password);
        screen->signInButton()->click();
        if (!waitUntil([this] { return !screen->isBusy(); }, std::chrono::seconds(20)))
            return QStringLiteral("still busy");
        return screen->errorText();
    }
};

// Records the mail links the system would open.
class MailCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

}  // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void friendlyMap_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        const QString secure = "Couldn't establish a secure connection to the account server (certificate problem). "
                               "Try again in a moment.";
        const QString reach = "Couldn't reach the Velmorane account server.";
        const QString slow = "Server took too long to respond.";
        const QString wrong = "Wrong email or password.";
        QTest::addRow("handshake") << "HandshakeException: bad" << secure;
        QTest::addRow("certificate any case") << "CERTIFICATE expired" << secure;
        QTest::addRow("socket before timeout") << "SocketException: timed out" << reach;
        QTest::addRow("refused") << "Connection refused" << reach;
        QTest::addRow("refused lower case is not matched") << "connection refused" << "connection refused";
        QTest::addRow("host lookup") << "Failed host lookup: x" << reach;
        QTest::addRow("unreachable") << "Network is unreachable" << reach;
        QTest::addRow("timeout word") << "TimeoutException after 30s" << slow;
        QTest::addRow("timeout wrong case") << "timeoutexception" << "timeoutexception";
        QTest::addRow("timed out") << "Request Timed Out" << slow;
        QTest::addRow("invalid login") << "validation_invalid_login" << wrong;
        QTest::addRow("failed to authenticate") << "FAILED TO AUTHENTICATE." << wrong;
        QTest::addRow("other") << "Boom" << "Boom";
    }
    void friendlyMap()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(friendlySignInError(failure), shown);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addRow("blank email") << "   " << "pw" << "Enter your email" << "";
        QTest::addRow("no at-sign") << "al.example.com" << "pw" << "Not a valid email" << "";
        QTest::addRow("empty password") << "a@b" << "" << "" << "Enter your password";
        QTest::addRow("password of spaces passes") << " a@b " << "   " << "" << "";
    }
    void validation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailMessage);
        QFETCH(QString, passwordMessage);
        QCOMPARE(emailProblem(email).value_or(QString()), emailMessage);
        QCOMPARE(passwordProblem(password).value_or(QString()), passwordMessage);
    }

    void onboardingLayouts_data()
    {
        QTest::addColumn<bool>("tv");
        QTest::addColumn<bool>("revealed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("phoneFirst");
        const QString phone = "Open Velmorane on your phone, scan the code, and you’re in.";
        QTest::addRow("desktop") << false << false << "" << "One sign-in unlocks Movies, Shows, and Live TV." << false;
        QTest::addRow("desktop, welcome back") << false << false << "Al" << "Enter your password to continue." << false;
        QTest::addRow("television") << true << false << "" << phone << true;
        QTest::addRow("television, welcome back") << true << false << "Al" << phone << true;
        QTest::addRow("television, password asked for") << true << true << "Al" << "Enter your password to continue."
                                                        << false;
    }
    void onboardingLayouts()
    {
        QFETCH(bool, tv);
        QFETCH(bool, revealed);
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        QFETCH(bool, phoneFirst);
        const OnboardingLayout layout = onboardingLayout(tv, revealed, name);
        QCOMPARE(layout.subtitle, subtitle);
        QCOMPARE(layout.phoneIsPrimary, phoneFirst);
        QCOMPARE(layout.showsForm, !phoneFirst);
        QCOMPARE(layout.offersPassword, phoneFirst);
    }

    // Driven as from a remote or a keyboard: the phone has the focus, Down reaches "I have a password",
    // Enter shows the form for good, and the form then signs in as it does on a desktop.
    void televisionPutsThePhoneFirst()
    {
        installButtonKeys();
        OnboardingFixture f;
        f.account.server.addUser("al@example.com", "pw-1");
        f.openOnTelevision();
        OnboardingScreen &screen = *f.screen;
        for (QWidget *hidden : std::initializer_list<QWidget *>{screen.emailField(), screen.passwordField(),
                                                                screen.signInButton(), screen.forgotButton()})
            QVERIFY(!hidden->isVisible());
        QVERIFY(!screen.phoneButton()->isFlat());
        QTRY_VERIFY(screen.phoneButton()->hasFocus());
        QCOMPARE(screen.subtitleLabel()->text(), "Open Velmorane on your phone, scan the code, and you’re in.");
        f.account.server.http().clearRequests();
        screen.signIn();  // a stray submit while the form is away
        QVERIFY(!screen.isBusy());
        QVERIFY(f.account.server.http().requests().isEmpty());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(screen.havePasswordButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(screen.otherProviderButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(screen.emailField()->isVisible() && screen.signInButton()->isVisible());
        QVERIFY(screen.forgotButton()->isVisible());
        QVERIFY(!screen.havePasswordButton()->isVisible());
        QVERIFY(screen.phoneButton()->isFlat());
        QVERIFY(screen.emailField()->hasFocus());
        QCOMPARE(screen.subtitleLabel()->text(), QStringLiteral("One sign-in unlocks Movies, Shows, and Live TV."));

        QTest::keyClicks(screen.emailField(), "al@example.com");
        QTest::keyClick(screen.emailField(), Qt::Key_Return);
        QVERIFY(screen.passwordField()->hasFocus());
        QTest::keyClicks(screen.passwordField(), "wrong");
        QTest::keyClick(screen.passwordField(), Qt::Key_Return);
        QVERIFY(screen.isBusy());
        QVERIFY(!screen.phoneButton()->isEnabled());
        QVERIFY(waitUntil([&screen] { return !screen.isBusy(); }, std::chrono::seconds(20)));
        QCOMPARE(screen.errorText(), QStringLiteral("Wrong email or password."));
        QVERIFY(screen.emailField()->isVisible());  // the form stays once asked for
    }

    // With a remembered address the revealed form waits in the password field.
    void televisionRevealsIntoTheEmptyField()
    {
        OnboardingFixture f;
        f.account.prefs->setString("auth.last_email", "al@example.com");
        f.account.prefs->setString("auth.last_name", "Al");
        f.openOnTelevision();
        QCOMPARE(f.screen->titleLabel()->text(), QStringLiteral("Welcome back, Al"));
        f.screen->havePasswordButton()->click();
        QVERIFY(f.screen->passwordField()->hasFocus());
        QCOMPARE(f.screen->subtitleLabel()->text(), QStringLiteral("Enter your password to continue."));
    }

    void welcomeTexts()
    {
        OnboardingFixture f;
        f.open();
        QCOMPARE(f.screen->titleLabel()->text(), QStringLiteral("Sign in to Velmorane"));
        QCOMPARE(f.screen->subtitleLabel()->text(), QStringLiteral("One sign-in unlocks Movies, Shows, and Live TV."));
        QCOMPARE(f.screen->emailField()->text(), QString());

        OnboardingFixture back;
        back.account.prefs->setString("auth.last_email", "al@example.com");
        back.account.prefs->setString("auth.last_name", "Al");
        back.open();
        QCOMPARE(back.screen->titleLabel()->text(), QStringLiteral("Welcome back, Al"));
        QCOMPARE(back.screen->subtitleLabel()->text(), QStringLiteral("Enter your password to continue."));
        QCOMPARE(back.screen->emailField()->text(), QStringLiteral("al@example.com"));
    }

    void invalidFieldsSendNothing()
    {
        OnboardingFixture f;
        f.open();
        f.account.server.http().clearRequests();
        QCOMPARE(f.signIn("nope", ""), QString());
        QCOMPARE(f.screen->emailProblemLabel()->text(), QStringLiteral("Not a valid email"));
        QVERIFY(f.screen->passwordProblemLabel()->isHidden());  // one message at a time
        QCOMPARE(f.signIn("al@example.com", ""), QString());
        QVERIFY(f.screen->emailProblemLabel()->isHidden());
        QCOMPARE(f.screen->passwordProblemLabel()->text(), QStringLiteral("Enter your password"));
        QVERIFY(f.account.server.http().requests().isEmpty());
    }

    // A refusal is about the text sent: a new check or a change of a field takes it away.
    void anOldFailureGoesWithTheNextMessage()
    {
        OnboardingFixture f;
        f.account.server.addUser("al@example.com", "pw-1");
        f.open();
        QCOMPARE(f.signIn("al@example.com", "wrong"), QStringLiteral("Wrong email or password."));
        QCOMPARE(f.signIn("notanemail", "wrong"), QString());
        QCOMPARE(f.screen->emailProblemLabel()->text(), QStringLiteral("Not a valid email"));
        QCOMPARE(f.signIn("al@example.com", "wrong"), QStringLiteral("Wrong email or password."));
        QTest::keyClick(f.screen->passwordField(), Qt::Key_X);
        QCOMPARE(f.screen->errorText(), QString());
    }

    void loginChecksItsFieldsBeforeSending_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addRow("both empty") << "" << "" << "Enter your email";
        QTest::addRow("not an email") << "notanemail" << "pw" << "Not a valid email";
        QTest::addRow("no password") << "al@example.com" << "" << "Enter your password";
    }
    void loginChecksItsFieldsBeforeSending()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        AccountFixture account;
        auto container = account.container();
        LoginScreen screen(*container);
        QVERIFY(waitUntil([&] { return !screen.serverLine()->text().isEmpty(); }));
        account.server.http().clearRequests();
        screen.emailField()->setText(email);
        screen.passwordField()->setText(password);
        screen.signInButton()->click();
        QCOMPARE(screen.form()->error(), error);
        QVERIFY(!screen.form()->isBusy());
        QVERIFY(account.server.http().requests().isEmpty());
        QVERIFY(screen.skipButton() && !screen.skipButton()->isHidden());
    }

    void signInRemembersTheAccountAndSignsInEverywhere()
    {
        OnboardingFixture f;
        f.account.server.addUser("al@example.com", "pw-1", QJsonObject{{"name", "Al"}});
        f.open();
        QCOMPARE(f.signIn("  al@example.com ", "pw-1"), QString());
        QCOMPARE(f.account.prefs->getString("auth.last_email"), QStringLiteral("al@example.com"));
        QCOMPARE(f.account.prefs->getString("auth.last_name"), QStringLiteral("Al"));
        QVERIFY(f.container->read(signOnStateProvider).has_value());
        QVERIFY(waitUntil([&f] {
            const auto state = f.container->read(authProvider);
            return state.hasValue() && state.valueOrNull()->signedIn;
        }));
    }

    void anEmptyNameKeepsTheRememberedOne()
    {
        OnboardingFixture f;
        f.account.prefs->setString("auth.last_name", "Old");
        f.account.server.addUser("al@example.com", "pw-1");
        f.open();
        QCOMPARE(f.signIn("al@example.com", "pw-1"), QString());
        QCOMPARE(f.account.prefs->getString("auth.last_name"), QStringLiteral("Old"));
    }

    void wrongPasswordIsFriendlyAndKeepsTheEntries()
    {
        OnboardingFixture f;
        f.account.prefs->setString("auth.last_email", "old@example.com");
        f.account.server.addUser("al@example.com", "pw-1");
        f.open();
        QCOMPARE(f.signIn("al@example.com", "wrong"), QStringLiteral("Wrong email or password."));
        QCOMPARE(f.account.prefs->getString("auth.last_email"), QStringLiteral("old@example.com"));
        QVERIFY(f.screen->otherProviderButton()->isEnabled());
        QCOMPARE(f.screen->passwordField()->text(), QStringLiteral("wrong"));
    }

    // Whichever form refused the password, the device stays signed out as it was: the settings still offer
    // the sign-in, the connection holds no half sign-in, and the right password on the same form goes in.
    void aRefusedPasswordLeavesTheWayToSignInOpen_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addRow("sign-in page") << "login";
        QTest::addRow("onboarding") << "onboarding";
        QTest::addRow("onboarding on a television") << "television";
    }
    void aRefusedPasswordLeavesTheWayToSignInOpen()
    {
        QFETCH(QString, form);
        OnboardingFixture f;
        f.account.server.addUser("al@example.com", "pw-1");
        std::unique_ptr<LoginScreen> login;
        std::function<QString(const QString &)> signIn;
        if (form == "login") {
            f.container = f.account.container();
            login = std::make_unique<LoginScreen>(*f.container);
            signIn = [&login](const QString &password) {
                login->emailField()->setText("al@example.com");
                login->passwordField()->setText(password);
                login->signInButton()->click();
                waitUntil([&login] { return !login->form()->isBusy(); }, std::chrono::seconds(20));
                return login->form()->error();
            };
        } else {
            if (form == "television") {
                f.openOnTelevision();
                f.screen->havePasswordButton()->click();
            } else {
                f.open();
            }
            signIn = [&f](const QString &password) { return f.signIn("al@example.com", password); };
        }
        QVERIFY(waitUntil([&f] { return f.container->read(authProvider).hasValue(); }));
        QCOMPARE(signIn("wrong"), QStringLiteral("Wrong email or password."));
        const AsyncValue<AuthState> auth = f.container->read(authProvider);
        QVERIFY(auth.hasValue() && !auth.valueOrNull()->signedIn);
        const settings_text::TileText tile = settings_text::accountTile(auth);
        QCOMPARE(tile.title, QStringLiteral("Sign in to sync"));
        QVERIFY(tile.tappable);
        QVERIFY(!runTask(f.container->readAsync(syncRepoProvider)).value()->isSignedIn());
        QVERIFY(!f.account.prefs->contains(kAuthPrefKey));

        QCOMPARE(signIn("pw-1"), QString());
        QVERIFY(waitUntil([&f] {
            const AsyncValue<AuthState> now = f.container->read(authProvider);
            return now.hasValue() && now.valueOrNull()->signedIn;
        }));
    }

    void aRefusedAccountServerIsUnreachable()
    {
        OnboardingFixture f;
        f.account.prefs->setString(kServerUrlPrefKey, QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        f.open();
        QCOMPARE(f.signIn("al@example.com", "pw"), QStringLiteral("Couldn't reach the Velmorane account server."));
    }

    void noAccountServerStopsBeforeAnyRequest()
    {
        OnboardingFixture f;
        f.account.prefs->setString(kServerUrlPrefKey, QString());
        f.open();
        QTRY_VERIFY(f.container->read(serverUrlProvider).hasValue());
        f.account.server.http().clearRequests();
        QCOMPARE(f.signIn("al@example.com", "pw"), noAccountServerText());
        QVERIFY(noAccountServerText().startsWith("No account server is set."));
        MailCatcher catcher;
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        f.screen->forgotPassword();
        QDesktopServices::unsetUrlHandler("mailto");
        QVERIFY(catcher.opened.isEmpty());
        f.screen->phoneButton()->click();
        QCOMPARE(f.screen->errorText(), noAccountServerText());
        QVERIFY(f.screen->otherProviderButton()->isEnabled());

        // The account's own calls stop as well, whoever makes them.
        const auto signIn = runTask(f.container->notifier(authProvider)->signIn("al@example.com", "pw"));
        QCOMPARE(signIn.message(), kNoAccountServerMessage);
        const auto pairing = runTask(PairRepo(QString()).start());
        QCOMPARE(pairing.message(), kNoAccountServerMessage);

        LoginScreen login(*f.container);
        QTRY_VERIFY(!login.otherProviderButton()->isHidden());
        login.emailField()->setText("al@example.com");
        login.passwordField()->setText("pw");
        login.signInButton()->click();
        QVERIFY(waitUntil([&login] { return !login.form()->isBusy(); }));
        QCOMPARE(login.form()->error(), noAccountServerText());
        QVERIFY(f.account.server.http().requests().isEmpty());
    }

    void forgotPasswordMail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("inBody");
        QTest::addRow("typed") << " al@example.com " << "for al@example.com.";
        QTest::addRow("empty") << "" << "for <your email>.";
    }
    void forgotPasswordMail()
    {
        QFETCH(QString, email);
        QFETCH(QString, inBody);
        const QUrl mail = passwordResetMail(kSupportMailbox, email);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Velmorane password reset"));
        QVERIFY2(query.queryItemValue("body", QUrl::FullyDecoded).contains(inBody), qPrintable(mail.toString()));
    }

    void forgotPasswordWithAndWithoutAHandler()
    {
        OnboardingFixture f;
        f.open();
        f.screen->emailField()->setText("al@example.com");
        MailCatcher catcher;
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        f.screen->forgotPassword();
        QDesktopServices::unsetUrlHandler("mailto");
        QCOMPARE(catcher.opened.size(), 1);

        QGuiApplication::clipboard()->clear();
        f.screen->forgotPassword();
        QCOMPARE(QGuiApplication::clipboard()->text(), kSupportMailbox);
    }

    // A refused password reads as on the onboarding screen, not as the account server's refusal.
    void loginShowsTheServerAndSaysAPasswordWasWrong()
    {
        AccountFixture account;
        account.server.addUser("al@example.com", "pw-1");
        auto container = account.container();
        LoginScreen screen(*container);
        QVERIFY(waitUntil([&] { return screen.serverLine()->text().startsWith("Server: http://127.0.0.1"); }));
        screen.emailField()->setText("al@example.com");
        screen.passwordField()->setText("wrong");
        screen.signInButton()->click();
        QVERIFY(waitUntil([&screen] { return !screen.form()->isBusy(); }));
        QCOMPARE(screen.form()->error(), QStringLiteral("Wrong email or password."));
        screen.passwordField()->setText("pw-1");
        screen.signInButton()->click();
        QVERIFY(waitUntil([&screen] { return !screen.form()->isBusy(); }));
        QCOMPARE(screen.form()->error(), QString());
        QVERIFY(container->read(authProvider).valueOrNull()->signedIn);
    }
};

VELMORA_TEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
