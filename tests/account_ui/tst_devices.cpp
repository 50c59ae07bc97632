// The devices list: which sessions show, how each row reads, and revoking another device, this one, and
// a revocation or a list the server refuses.

#include "account_fixture.h"
#include "task_wait.h"
#include "test_main.h"

#include "data/account/auth/app_user_auth.h"
#include "data/account/auth/auth_notifier.h"
#include "data/account/sessions/sessions_repo.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/device_tile.h"
#include "ui/screens/account/devices_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// The real devices page runs against a fake account server with a clock that stands still at this
// instant, so ages and load times come out the same in every run. The fixture adds sessions to the
// server, opens the page on a container and waits until it shows rows or a message. Tests then
// press what a user would press and check both the page and the server's sessions. A confirmation
// has to have its answer arranged before the call that opens it. The text helpers for ages,
// platforms and load times are tested directly, without a page.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

// Presses the confirm button of the next confirmation that opens, or its cancel button.
void answerNextConfirmation(bool confirm)
{
    // Nothing happens until the event loop runs, so the call returns at once and the caller can go
    // on to open the dialog. The timers keep firing even if the dialog runs an event loop of its
    // own.
    QTimer::singleShot(0, [confirm] {
        QTimer *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, confirm] {
            // The dialog is looked for among the top-level windows, since the caller has no
            // pointer to it. Polling goes on until one is visible, so every call needs a dialog to
            // answer; otherwise it would answer a later one.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<ConfirmDialog *>(w); dialog && dialog->isVisible()) {
                    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
                    // The timer is still inside its own signal here, so it can't be deleted
                    // directly. Returning at once also keeps the loop from touching widgets the
                    // click may have closed.
                    poll->deleteLater();
                    return;
                }
            }
        });
        poll->start(10);
    });
}

struct DevicesFixture
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow.toMSecsSinceEpoch());
    AccountFixture account;
    QString alice;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    DevicesScreen *screen = nullptr;

    DevicesFixture()
    {
        // The clock has to be in the setup before any container is made from it, whether by open
        // or by the test itself.
        account.setup.withClock(clock);
        alice = account.addSignedInUser("alice@example.com");
    }
    // The page was built on the container, so it goes first. Deleting it also takes it out of its
    // parent window, which then won't delete it again. A test that deletes the page early must
    // leave the pointer null.
    ~DevicesFixture()
    {
        delete screen;
        container.reset();
    }
    // Despite its name, revokedDaysAgoMs counts milliseconds: 3 * 86'400'000 is three days.
    // Without it the session is not revoked. No token is set, so registerHere never takes one of
    // these for this device.
    QString add(const QString &label, const QString &platform, std::optional<qint64> revokedDaysAgoMs = {})
    {
        FakeAccountServer::Session s;
        s.userId = alice;
        s.deviceLabel = label;
        s.platform = platform;
        s.appVersion = QStringLiteral("2.1.0+40");
        s.created = FakeAccountServer::timestampOf(kNow.addDays(-40));
        // Three hours before kNow, which the rows show as "3h ago".
        s.lastSeen = FakeAccountServer::timestampOf(kNow.addSecs(-3 * 3600));
        if (revokedDaysAgoMs)
            s.revokedAt = FakeAccountServer::timestampOf(kNow.addMSecs(-*revokedDaysAgoMs));
        return account.server.addSession(s);
    }
    // This device's own session, as the application registers it for its token; its row's title.
    QString registerHere()
    {
        // This reads from the container, so a test must make one before calling, ahead of open.
        const auto auth = runTask(container->readAsync(appUserAuthProvider)).value();
        // The token is read again on every try, so a refresh that changes it while the test waits
        // does no harm.
        const auto registered = [&]() -> std::optional<FakeAccountServer::Session> {
            for (const FakeAccountServer::Session &s : account.server.sessions(alice))
                if (s.token == auth->client()->authStore().token())
                    return s;
            return std::nullopt;
        };
        // An empty title tells the caller that the session never appeared.
        if (!waitUntil([&] { return registered().has_value(); }))
            return {};
        return registered()->deviceLabel;
    }
    // A container the test has already made is kept, so sessions can be registered or requests
    // left hanging beforehand. The result is false if neither rows nor a message appear in time.
    bool open()
    {
        if (!container)
            container = account.container();
        screen = new DevicesScreen(*container, &window);
        return waitUntil([this] { return !screen->tiles().isEmpty() || !screen->shownText().isEmpty(); });
    }
    // The badge marks this device's row. Null means that no row has one, so tests check the result
    // before using it.
    DeviceTile *current() const
    {
        for (DeviceTile *t : screen->tiles())
            if (t->hasBadge())
                return t;
        return nullptr;
    }
    // The first row with the title wins, so a test that looks rows up this way should give them
    // different labels.
    DeviceTile *tile(const QString &title) const
    {
        for (DeviceTile *t : screen->tiles())
            if (t->titleText() == title)
                return t;
        return nullptr;
    }
};

}  // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every unit is cut down, not rounded: 3599 seconds are still 59m. Months count 30 days and a
    // year 12 of those, so 359 days give 11mo, 360 give 1y, and 729 days are 24 months and so 2y,
    // though they fall short of two calendar years.
    void relativeTime_data()
    {
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("shown");
        // A server clock that runs ahead of this one must not produce a negative age.
        QTest::addRow("in the future") << qint64(-120) << "just now";
        QTest::addRow("59 s") << qint64(59) << "just now";
        QTest::addRow("61 min") << qint64(61 * 60) << "1h ago";
        QTest::addRow("59 min") << qint64(59 * 60 + 59) << "59m ago";
        QTest::addRow("29 days") << qint64(29 * 86400) << "29d ago";
        QTest::addRow("59 days") << qint64(59 * 86400) << "1mo ago";
        QTest::addRow("359 days") << qint64(359 * 86400) << "11mo ago";
        QTest::addRow("360 days") << qint64(360 * 86400) << "1y ago";
        QTest::addRow("729 days") << qint64(729 * 86400) << "2y ago";
    }
    void relativeTime()
    {
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, shown);
        QCOMPARE(velmora::relativeTime(kNow.addSecs(-agoSeconds), kNow), shown);
        QCOMPARE(velmora::relativeTime(std::nullopt, kNow), QStringLiteral("never seen"));
    }

    // Capitals make no difference to the match, and a name that isn't known still gets a readable
    // label.
    void platforms_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("label");
        QTest::addRow("ios") << "ios" << "iPhone or iPad";
        QTest::addRow("capitals") << "MacOS" << "Mac";
        QTest::addRow("tv") << "TV" << "TV";
        QTest::addRow("linux") << "linux" << "Linux";
        QTest::addRow("web") << "web" << "Browser";
        QTest::addRow("other") << "amiga" << "Unknown device";
    }
    void platforms()
    {
        QFETCH(QString, platform);
        QFETCH(QString, label);
        QCOMPARE(platformLabel(platform), label);
    }

    // The limit itself is already outside: a session revoked 335 hours ago is listed, and one
    // revoked 336 hours ago is not.
    void revokedForFourteenDays_data()
    {
        QTest::addColumn<qint64>("revokedAgoMs");
        QTest::addColumn<bool>("listed");
        QTest::addRow("13 days 23 hours") << qint64((13 * 24 + 23) * 3600'000LL) << true;
        QTest::addRow("exactly 14 days") << qint64(14 * 86'400'000LL) << false;
    }
    void revokedForFourteenDays()
    {
        QFETCH(qint64, revokedAgoMs);
        QFETCH(bool, listed);
        SessionInfo session;
        session.revokedAt = kNow.addMSecs(-revokedAgoMs);
        QCOMPARE(isRecentSession(session, kNow), listed);
        // A session that was never revoked stays listed, whatever its age.
        QVERIFY(isRecentSession(SessionInfo{}, kNow));
    }

    void listShowsTheServersSessions()
    {
        DevicesFixture f;
        f.container = f.account.container();
        const QString here = f.registerHere();
        QVERIFY(!here.isEmpty());
        // The markup in this label must come back as plain characters, because a device's name is
        // text from outside the page.
        f.add("Kitchen <i>phone</i>", "android");
        // Without a label the row takes its title from the platform, here "TV".
        f.add("", "tv");
        f.add("Old tablet", "ios", 3 * 86'400'000LL);
        // Revoked 20 days ago, so past the 14 days and not listed.
        f.add("Gone", "web", 20 * 86'400'000LL);
        QVERIFY(f.open());
        QStringList titles;
        for (DeviceTile *t : f.screen->tiles())
            titles << t->titleText();
        // Only the last three rows are compared, since this device's own row stands before them
        // and its title depends on the machine.
        QCOMPARE(titles.mid(titles.size() - 3), (QStringList{"Kitchen <i>phone</i>", "TV", "Old tablet"}));
        DeviceTile *self = f.current();
        QVERIFY(self);
        QCOMPARE(self->titleText(), here);
        QCOMPARE(self->revokeButton()->toolTip(), QStringLiteral("Sign out this device"));
        QCOMPARE(f.tile("TV")->subtitleText(), QStringLiteral("2.1.0+40 • 3h ago"));
        QCOMPARE(f.tile("TV")->revokeButton()->toolTip(), QStringLiteral("Revoke"));
        DeviceTile *old = f.tile("Old tablet");
        QCOMPARE(old->subtitleText(), QStringLiteral("2.1.0+40 • 3h ago • Revoked"));
        // A revoked session has nothing left to revoke, so its row has no button at all, not a
        // disabled one.
        QVERIFY(!old->revokeButton());
        QVERIFY(!old->hasBadge());
    }

    void anEmptyListAndAFailingOne()
    {
        DevicesFixture f;
        QVERIFY(f.open());
        QCOMPARE(f.screen->shownText(), QStringLiteral("No devices on file yet.\nThis one will appear after the next launch."));
        f.account.server.fail("GET", "/api/velmora/sessions/list", 500);
        f.screen->reload();
        QVERIFY(waitUntil([&] { return f.screen->shownText() == QStringLiteral("list failed (500)"); }));
        // The window hasn't been shown yet, so isVisible would be false here. isVisibleTo asks
        // whether the button would show once the page does.
        QVERIFY(f.screen->retryButton()->isVisibleTo(f.screen));
        // Every line of it in view: the label has the height its wrapped text needs at its width.
        auto *text = f.screen->findChild<QLabel *>(QStringLiteral("devicesErrorText"));
        QVERIFY(text);
        // The height of wrapped text depends on a real layout, so the page gets a size and is
        // shown before the label is measured.
        f.screen->resize(900, 600);
        f.window.resize(900, 600);
        f.window.show();
        QTRY_VERIFY(text->isVisible());
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
        // The fault must go before the retry, or the button would only bring the same message
        // back.
        f.account.server.clearFaults();
        f.add("Phone", "ios");
        f.screen->retryButton()->click();
        QVERIFY(waitUntil([&] { return f.screen->tiles().size() == 1; }));
    }

    // The rows are read against 17 December 2026, 18:30. A load on the same day shows only its
    // time, an earlier one its date as well, month first. On the 12-hour clock both 0:09 and 12:00
    // are written with a 12.
    void loadedAtTexts_data()
    {
        QTest::addColumn<QDateTime>("loadedAt");
        QTest::addColumn<QString>("shown");
        const QDate day(2026, 12, 17);
        QTest::addRow("afternoon") << QDateTime(day, QTime(14, 5)) << "Loaded at 2:05 PM";
        QTest::addRow("just after midnight") << QDateTime(day, QTime(0, 9)) << "Loaded at 12:09 AM";
        QTest::addRow("noon") << QDateTime(day, QTime(12, 0)) << "Loaded at 12:00 PM";
        QTest::addRow("the day before") << QDateTime(day.addDays(-1), QTime(23, 59)) << "Loaded on 12/16 at 11:59 PM";
    }
    void loadedAtTexts()
    {
        QFETCH(QDateTime, loadedAt);
        QFETCH(QString, shown);
        QCOMPARE(loadedAtText(loadedAt, QDateTime(QDate(2026, 12, 17), QTime(18, 30))), shown);
    }

    // A reload that fails keeps the rows on screen with the failure whole and when they were loaded; so
    // does opening the page again while the server is down. A reload that works takes the note away.
    void aFailedReloadKeepsTheRowsAndSaysHowOldTheyAre()
    {
        DevicesFixture f;
        f.add("Kitchen phone", "android");
        QVERIFY(f.open());
        QCOMPARE(f.screen->tiles().size(), 1);
        QVERIFY(f.screen->staleText().isEmpty());
        // The expected note names kNow, the moment the rows were loaded, as seen ten minutes
        // later.
        const QString loaded = loadedAtText(kNow, kNow.addSecs(600));
        // Moving the clock before the reload separates the two moments. A note that gave the time
        // of the failure would be ten minutes off.
        f.clock->advance(600'000);
        f.account.server.fail("GET", "/api/velmora/sessions/list", 500);
        f.screen->reload();
        QVERIFY(waitUntil([&] { return !f.screen->staleText().isEmpty(); }));
        QCOMPARE(f.screen->staleText(), QStringLiteral("list failed (500)\n") + loaded + QLatin1Char('.'));
        QCOMPARE(f.screen->tiles().size(), 1);
        // The full-page message stays empty, because it would stand for a page without rows.
        QVERIFY(f.screen->shownText().isEmpty());

        // Every line of the note in view.
        auto *text = f.screen->findChild<QLabel *>(QStringLiteral("devicesStaleText"));
        f.window.resize(900, 600);
        f.screen->resize(900, 600);
        f.window.show();
        QTRY_VERIFY(text->isVisible());
        QVERIFY(text->height() >= text->heightForWidth(text->width()));

        // The page opened again while the server is still down.
        delete std::exchange(f.screen, nullptr);
        // The new page uses the same container, and that is where its row comes from, since the
        // server still refuses the list.
        f.screen = new DevicesScreen(*f.container, &f.window);
        QVERIFY(waitUntil([&] { return f.screen->tiles().size() == 1; }));
        QVERIFY(waitUntil([&] { return !f.screen->staleText().isEmpty(); }));
        QVERIFY(f.screen->staleText().endsWith(loaded + QLatin1Char('.')));

        f.account.server.clearFaults();
        f.add("Tablet", "ios");
        f.screen->findChild<QPushButton *>(QStringLiteral("devicesStaleRetry"))->click();
        QVERIFY(waitUntil([&] { return f.screen->tiles().size() == 2; }));
        // Checked without another wait, so the note must be gone as soon as the new rows are
        // there.
        QVERIFY(f.screen->staleText().isEmpty());
    }

    // The page and its container going while the list is still on its way end the request there: the
    // list's build lets go of the repository at once instead of waiting for an answer that never comes.
    void aListStillLoadingEndsWithThePage()
    {
        DevicesFixture f;
        // Set before the container exists, so that no request for the list can be answered first.
        f.account.server.hang("GET", "/api/velmora/sessions/list");
        f.container = f.account.container();
        auto repo = runTask(f.container->readAsync(sessionsRepoProvider));
        QVERIFY2(repo.ok(), qPrintable(repo.message()));
        const std::weak_ptr<SessionsRepo> held = repo.value();
        // Gives up the test's own reference; only the container and what it runs may keep the
        // repository alive from here on.
        repo = {};
        f.screen = new DevicesScreen(*f.container, &f.window);
        // Waits until the list request has arrived, so that there really is one under way to be
        // ended.
        QVERIFY(waitUntil([&] { return f.account.server.http().count("GET", "/api/velmora/sessions/list") == 1; }));
        delete std::exchange(f.screen, nullptr);
        f.container.reset();
        QVERIFY(held.expired());
    }

    void revokingAnotherDevice()
    {
        DevicesFixture f;
        new SnackBarHost(&f.window);
        const QString phone = f.add("Kitchen phone", "android");
        QVERIFY(f.open());
        // The cancelled round comes first, while the session is still untouched and a request sent
        // by mistake would show in the count.
        answerNextConfirmation(false);
        f.tile("Kitchen phone")->confirmAndRevoke();
        // A fixed wait, because there is no event to wait for when nothing should happen.
        QTest::qWait(200);
        QCOMPARE(f.account.server.http().count("POST", "/api/velmora/sessions/revoke"), 0);
        answerNextConfirmation(true);
        f.tile("Kitchen phone")->confirmAndRevoke();
        // The row is looked up anew on each try and may be missing for a moment, as the list can
        // be rebuilt meanwhile. A row without its button is the sign that the session now counts
        // as revoked.
        QVERIFY(waitUntil([&] { return f.tile("Kitchen phone") && !f.tile("Kitchen phone")->revokeButton(); }));
        QVERIFY(!f.account.server.sessions(f.alice).first().revokedAt.isEmpty());
        QCOMPARE(SnackBarHost::of(f.screen)->message(), QStringLiteral("Kitchen phone revoked"));
    }

    // The server's own wording from the error field reaches the user behind "Revoke failed: ". The
    // row must leave its busy state and keep the button, so that another try is possible.
    void aRefusedRevocationLeavesTheButton()
    {
        DevicesFixture f;
        new SnackBarHost(&f.window);
        f.add("Kitchen phone", "android");
        f.account.server.http().on("POST", "/api/velmora/sessions/revoke",
                                   FakeReply::json(QJsonObject{{"error", "Not yours"}}, 403));
        QVERIFY(f.open());
        answerNextConfirmation(true);
        f.tile("Kitchen phone")->confirmAndRevoke();
        QVERIFY(waitUntil([&] { return SnackBarHost::of(f.screen)->isShowing(); }));
        QCOMPARE(SnackBarHost::of(f.screen)->message(), QStringLiteral("Revoke failed: Not yours"));
        QVERIFY(!f.tile("Kitchen phone")->isRevoking());
        QVERIFY(f.tile("Kitchen phone")->revokeButton()->isVisibleTo(f.screen));
    }

    void signingThisDeviceOutForgetsTheSignIn()
    {
        DevicesFixture f;
        f.container = f.account.container();
        const QString here = f.registerHere();
        QVERIFY(f.open());
        QVERIFY(f.current());
        answerNextConfirmation(true);
        // The row with the badge is this device, so confirming here ends the app's own sign-in
        // along with the session.
        f.current()->confirmAndRevoke();
        QVERIFY(waitUntil([&] {
            const auto sessions = f.account.server.sessions(f.alice);
            return std::any_of(sessions.begin(), sessions.end(), [](const auto &s) { return !s.revokedAt.isEmpty(); });
        }));
        // The server's record isn't enough: the app must drop its sign-in too. The state may be
        // loading in between, so a value has to be there before it is read.
        QVERIFY(waitUntil([&] {
            const AsyncValue<AuthState> auth = f.container->read(authProvider);
            return auth.hasValue() && !auth.valueOrNull()->signedIn;
        }));
    }
};

VELMORA_TEST_MAIN(TestDevices)
#include "tst_devices.moc"
