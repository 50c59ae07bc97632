// The Plex link flow of the settings page against the fake Plex account service: the short code and its
// dialog, a token that comes after "Cancel" (and after the page is gone), a failed start, a wait that runs
// out, and signing out.

#include "test_main.h"
#include "confirm_answer.h"
#include "container_builder.h"
#include "data/servers/plex_account_notifier.h"
#include "data/servers/plex_client.h"
#include "data/servers/plex_pin_timing.h"
#include "fake_plex_server.h"
#include "settings_page_fixture.h"
#include "ui/screens/settings/plex_link_flow.h"
#include "ui/screens/settings/plex_tab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QUrlQuery>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

struct PlexWorld
{
    FakeServer http;
    FakePlexTv tv{http};
    QString token = tv.addAccount("alice", "pw", "alice@example.com", "alice");
    ContainerBuilder setup;
    std::unique_ptr<ProviderContainer> container;

    explicit PlexWorld(PlexPinTiming timing = {10ms, 150})
    {
        PlexClient::setServices({http.url(), http.url(), http.url(), "Plex", http.url() + "/link"});
        container = setup.build({plexPinTimingProvider.overrideWithValue(timing)});
    }
    ~PlexWorld()
    {
        container.reset();
        PlexClient::setServices({});
    }
    [[nodiscard]] PlexAccount account() const
    {
        return container->read(plexAccountProvider).valueOr(PlexAccount{});
    }
};

}  // namespace

class TestSettingsPlex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenAfterCancelStillLinks_data()
    {
        QTest::addColumn<bool>("leavePage");
        QTest::addRow("page stays") << false;
        QTest::addRow("page left") << true;
    }
    void tokenAfterCancelStillLinks()
    {
        QFETCH(bool, leavePage);
        PlexWorld plex;
        plex.tv.claimPinAfter(8, plex.token);
        SettingsPage page(*plex.container);
        PlexTab *tab = page.open<PlexTab>("Plex");
        QVERIFY(tab);
        QVERIFY(waitUntil([&] { return tab->accountTile()->title() == "Sign in to Plex"; }));
        QVERIFY(!tab->watchlistTile()->isVisible());
        tab->pressAccount();
        auto *dialog = qobject_cast<PlexCodeDialog *>(page.dialog("plexCodeDialog"));
        QVERIFY(dialog);
        // The short code, which the link page takes.
        QCOMPARE(dialog->code(), QString("7XK2"));
        const QList<CapturedRequest> &sent = plex.http.requests();
        const auto pinStart = std::find_if(sent.begin(), sent.end(), [](const CapturedRequest &r) { return r.method == "POST"; });
        QVERIFY(pinStart != sent.end());
        QCOMPARE(QUrlQuery(pinStart->rawQuery).queryItemValue("strong"), QString("false"));
        QVERIFY(page.noDialog("plexWaitDialog"));
        // Dimmed behind like every dialog, once: the wait dialog's scrim went with it.
        const auto scrims = [&] {
            const QList<QWidget *> all = page.window->findChildren<QWidget *>("dialogScrim");
            return std::count_if(all.begin(), all.end(), [](const QWidget *w) { return w->isVisible(); });
        };
        QCOMPARE(scrims(), 1);
        dialog->copyCodeButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("7XK2"));
        QCOMPARE(page.snack(), QString("Code copied"));
        QCOMPARE(page.snacks->duration(), 1000ms);
        dialog->copyUrlButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), plex.http.url() + "/link");
        dialog->cancelButton()->click();
        QVERIFY(page.noDialog("plexCodeDialog"));
        QVERIFY(waitUntil([&] { return scrims() == 0; }));
        if (leavePage)
            page.router->pop();
        QVERIFY(waitUntil([&] { return plex.account().signedIn(); }));
        QCOMPARE(plex.account().email, QString("alice@example.com"));
        if (leavePage) {
            QCOMPARE(page.path(), QString("/"));
            return;
        }
        QVERIFY(waitUntil([&] { return page.snack() == "Plex linked."; }));
        QCOMPARE(page.snacks->duration(), 4000ms);
        QCOMPARE(page.path(), QString("/settings"));
        QVERIFY(waitUntil([&] { return tab->accountTile()->title() == "alice@example.com"; }));
        QVERIFY(tab->watchlistTile()->isVisible());

        // Linked: a press asks first; "Cancel" keeps the link.
        tab->pressAccount();
        QVERIFY(answerConfirm(false));
        QTest::qWait(50);
        QVERIFY(plex.account().signedIn());
        tab->pressAccount();
        QVERIFY(answerConfirm(true));
        QVERIFY(waitUntil([&] { return !plex.account().signedIn(); }));
        QVERIFY(waitUntil([&] { return tab->accountTile()->title() == "Sign in to Plex"; }));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<QString>("snack");
        QTest::addRow("start answered 500") << true << "Plex PIN error: ";
        QTest::addRow("never authorised") << false
                                          << "Plex PIN failed: PIN authorization timed out — try again from Settings.";
    }
    void failures()
    {
        QFETCH(bool, startFails);
        QFETCH(QString, snack);
        PlexWorld plex({10ms, 3});
        if (startFails)
            plex.http.on("POST", "/api/v2/pins", FakeReply::withStatus(500));
        SettingsPage page(*plex.container);
        PlexTab *tab = page.open<PlexTab>("Plex");
        QVERIFY(tab);
        tab->pressAccount();
        QVERIFY(waitUntil([&] { return page.snack().startsWith(snack); }));
        QVERIFY(!page.snack().contains(plex.token));
        QVERIFY(page.noDialog("plexCodeDialog"));
        QVERIFY(page.noDialog("plexWaitDialog"));
        QVERIFY(!plex.account().signedIn());
        QCOMPARE(page.path(), QString("/settings"));
    }
};

VELMORA_TEST_MAIN(TestSettingsPlex)

#include "tst_settings_plex.moc"
