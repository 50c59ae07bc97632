#include "test_main.h"
#include "data/live/channel_loader.h"
#include "data/live/panel_clocks_notifier.h"
#include "data/live/playlist_check.h"
#include "container_fixture.h"
#include "data/sources/providers_notifier.h"
#include "fake_emby_server.h"
#include "fake_plex_server.h"
#include "data/servers/plex_client.h"
#include "ui/screens/sources/plex_server_picker.h"
#include "fake_server.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "task_wait.h"
#include "ui/screens/sources/add_provider_screen.h"
#include "ui/widgets/busy_indicator.h"
#include "ui/widgets/form_state.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

struct AddFixture : ContainerFixture
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000'000);
    std::unique_ptr<AddProviderScreen> screen;

    AddFixture()
    {
        setup.withClock(clock);
        restart();
        screen = std::make_unique<AddProviderScreen>(*container);
    }
    ~AddFixture() { screen.reset(); }

    void type(const QString &tab, const QString &label, const QString &text)
    {
        QLineEdit *edit = screen->field(tab, label);
        QVERIFY2(edit, qPrintable(tab + "/" + label));
        edit->setText(text);
    }
    // Presses the tab's button and waits for the save to end; the error line's text, empty on success.
    QString press(const QString &tab)
    {
        screen->saveButton(tab)->click();
        if (!waitUntil([this] { return !screen->isBusy(); }, std::chrono::seconds(20)))
            return QStringLiteral("still busy");
        return screen->form(tab)->error();
    }
    SourceList stored() { return runTask(container->readAsync(providersProvider)).value(); }
};

// A port nothing listens on: taken, then let go.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The account service with the given servers, each a (name, machine id, address).
struct PlexAccountService
{
    FakeServer http;
    FakePlexTv tv{http};
    PlexAccountService() { PlexClient::setServices({http.url(), http.url() + "/", http.url(), "Plex", http.url() + "/link"}); }
    ~PlexAccountService() { PlexClient::setServices({}); }

    // Servers whose machine id is in sharedTokens are shared with the account and carry that token.
    void serve(const QList<std::tuple<QString, QString, QString>> &servers, const QHash<QString, QString> &sharedTokens = {})
    {
        QByteArray devices;
        for (const auto &[name, id, url] : servers) {
            const QByteArray one = FakePlexTv::resourcesXml(name, id, {{url, false}}, sharedTokens.value(id));
            const qsizetype from = one.indexOf("  <Device");
            devices += one.mid(from, one.indexOf("</MediaContainer>") - from);
        }
        tv.setResources("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MediaContainer size=\""
                        + QByteArray::number(servers.size()) + "\">\n" + devices + "</MediaContainer>\n");
    }
};

PlexServerPicker *openPicker()
{
    PlexServerPicker *found = nullptr;
    waitUntil([&found] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *picker = qobject_cast<PlexServerPicker *>(w); picker && picker->isVisible())
                found = picker;
        return found != nullptr;
    });
    return found;
}

}  // namespace

class TestAddProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startValues()
    {
        AddFixture f;
        QCOMPARE(f.screen->tabs()->count(), 5);
        QCOMPARE(f.screen->tabs()->tabText(0), QStringLiteral("Xtream"));
        QCOMPARE(f.screen->field("xtream", "Display name")->text(), QStringLiteral("My provider"));
        QCOMPARE(f.screen->field("xtream", "Connections")->text(), QStringLiteral("5"));
        QCOMPARE(f.screen->field("xtream", "Password")->echoMode(), QLineEdit::Password);
        QCOMPARE(f.screen->field("m3u", "Display name")->text(), QStringLiteral("My playlist"));
        QCOMPARE(f.screen->field("jellyfin", "Server URL")->text(), QStringLiteral("http://"));
        QCOMPARE(f.screen->saveButton("xtream")->text(), QStringLiteral("Test && Save"));
        QCOMPARE(f.screen->saveButton("emby")->text(), QStringLiteral("Sign in && Save"));
    }

    void xtreamAddsTheCheckedAccount()
    {
        FakeServer http;
        http.on("GET", "/player_api.php", FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}},
                                                                      {"server_info", QJsonObject{{"timezone", "Asia/Dubai"}}}}));
        AddFixture f;
        f.type("xtream", "Server URL", " " + http.url() + " ");
        f.type("xtream", "Username", " bob ");
        f.type("xtream", "Password", " s3cret ");
        f.type("xtream", "Connections", " 12 ");
        QCOMPARE(f.press("xtream"), QString());
        const SourceList list = f.stored();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0]->id, QStringLiteral("1700000000000"));
        QCOMPARE(list[0]->name, QStringLiteral("My provider"));
        QCOMPARE(list[0]->server, http.url());
        QCOMPARE(list[0]->password, QStringLiteral(" s3cret "));
        QCOMPARE(list[0]->connectionLimit, 12);
        QCOMPARE(http.last().queryValue("username"), QStringLiteral("bob"));
        // The panel's clock is this device's own, not part of the source's record.
        const PanelClocks clocks = runTask(f.container->readAsync(panelClocksProvider)).value();
        QCOMPARE(clocks.value(list[0]->id).zone, std::optional<QString>("Asia/Dubai"));
        QVERIFY(!f.prefs->getString("providers").value_or(QString()).contains("Dubai"));
    }

    void xtreamFailuresLeaveTheFormAndAddNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");  // the header's value, none when empty
        QTest::addColumn<QString>("error");  // <server>: the server's address, <host>: its host and port
        QTest::addRow("auth 0") << QByteArray(R"({"user_info":{"auth":0}})") << 200 << QByteArray()
                                << "Authentication failed. Check username/password.";
        QTest::addRow("auth text 0") << QByteArray(R"({"user_info":{"auth":"0"}})") << 200 << QByteArray()
                                     << "Authentication failed. Check username/password.";
        QTest::addRow("no user_info") << QByteArray("{}") << 200 << QByteArray()
                                      << "Invalid response (no user_info). Check server URL.";
        QTest::addRow("html") << QByteArray("<html>panel</html>") << 200 << QByteArray()
                              << "<server> did not answer as an Xtream Codes panel (its reply is not JSON). Check server URL.";
        QTest::addRow("JSON nested too deep")
            << R"({"user_info":)" + QByteArray(2000, '[') + QByteArray(2000, ']') + "}" << 200 << QByteArray()
            << "The server sent a reply that could not be read.";
        QTest::addRow("too many requests, wait given")
            << QByteArray("Too Many Requests") << 429 << QByteArray("300")
            << "<host> is getting too many requests and asks to wait 5 minutes before trying again.";
        QTest::addRow("too many requests, an HTTP date")
            << QByteArray("Too Many Requests") << 429 << QByteArray("Wed, 21 Oct 2099 07:28:00 GMT")
            << "<host> is getting too many requests and asks to wait 24 hours before trying again.";
        QTest::addRow("500") << QByteArray("{}") << 500 << QByteArray() << "";
    }
    void xtreamFailuresLeaveTheFormAndAddNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, error);
        FakeServer http;
        FakeReply reply;
        reply.status = status;
        reply.body = body;
        if (!retryAfter.isEmpty())
            reply.withHeader("Retry-After", retryAfter);
        http.on("GET", "/player_api.php", reply);
        AddFixture f;
        f.type("xtream", "Server URL", http.url());
        error.replace("<server>", http.url()).replace("<host>", http.url().mid(QStringLiteral("http://").size()));
        f.type("xtream", "Username", "bob");
        f.type("xtream", "Password", "pw");
        const QString shown = f.press("xtream");
        if (error.isEmpty())
            QVERIFY2(!shown.isEmpty() && shown != "still busy", qPrintable(shown));
        else
            QCOMPARE(shown, error);
        QVERIFY(!shown.contains("pw"));
        QCOMPARE(f.screen->field("xtream", "Username")->text(), QStringLiteral("bob"));
        QVERIFY(f.screen->saveButton("xtream")->isEnabled());
        QVERIFY(f.stored().isEmpty());
    }

    void xtreamRefusedPortSaysTheServerIsOutOfReach()
    {
        AddFixture f;
        const quint16 port = refusedPort();
        f.type("xtream", "Server URL", QStringLiteral("http://127.0.0.1:%1").arg(port));
        f.type("xtream", "Username", "bob");
        QCOMPARE(f.press("xtream"), QStringLiteral("Can't reach 127.0.0.1:%1.").arg(port));
        QVERIFY(f.stored().isEmpty());
    }

    // A failure stays with the form that made it and goes once its fields change.
    void eachTabKeepsItsOwnError()
    {
        AddFixture f;
        f.type("m3u", "M3U URL", "HTTP://a/b.m3u");
        QCOMPARE(f.press("m3u"), QStringLiteral("Enter a valid http(s) URL"));
        QCOMPARE(f.screen->form("xtream")->error(), QString());
        QCOMPARE(f.screen->form("emby")->error(), QString());
        QVERIFY(f.screen->form("m3u")->error() != QString());
        QTest::keyClick(f.screen->field("m3u", "Display name"), Qt::Key_X);
        QCOMPARE(f.screen->form("m3u")->error(), QString());
    }

    // An address typed without a scheme is taken as http; one with a scheme of its own is left to the check.
    void addressWithoutSchemeGetsHttp_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addRow("xtream") << "xtream";
        QTest::addRow("emby") << "emby";
        QTest::addRow("m3u") << "m3u";
    }
    void addressWithoutSchemeGetsHttp()
    {
        QFETCH(QString, tab);
        FakeServer http;
        FakeEmbyServer emby(http);
        emby.addUser("alice", "pw-1");
        http.on("GET", "/player_api.php", FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}}}));
        http.on("GET", "/list.m3u", FakeReply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:1/1.ts\n"));
        const QString bare = QStringLiteral("127.0.0.1:%1").arg(http.port());
        AddFixture f;
        if (tab == "m3u") {
            f.type(tab, "M3U URL", " " + bare + "/list.m3u");
        } else {
            f.type(tab, "Server URL", bare);
            f.type(tab, "Username", "alice");
            f.type(tab, "Password", "pw-1");
        }
        QCOMPARE(f.press(tab), QString());
        const SourceList list = f.stored();
        QCOMPARE(list.size(), 1);
        QCOMPARE(tab == "m3u" ? list[0]->m3uUrl.value_or(QString()) : list[0]->server,
                 "http://" + bare + (tab == "m3u" ? "/list.m3u" : ""));
    }

    void m3u_data()
    {
        const QByteArray playlist("#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:1/1.ts\n");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");  // "<server>" stands for the fake server's address
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("storedName");
        QTest::addRow("plain") << "Home" << " <server>/list.m3u " << playlist << "" << "Home";
        QTest::addRow("blank name") << "   " << "<server>/list.m3u" << playlist << "" << "M3U";
        QTest::addRow("a web page") << "x" << "<server>/list.m3u" << QByteArray("<html><body>Login</body></html>")
                                    << "The address answered with a web page, not a playlist." << "";
        QTest::addRow("a header only") << "x" << "<server>/list.m3u" << QByteArray("#EXTM3U\n")
                                       << "No channels found at this address." << "";
        QTest::addRow("capital scheme") << "x" << "HTTP://a/b.m3u" << QByteArray() << "Enter a valid http(s) URL" << "";
    }
    void m3u()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, storedName);
        FakeServer http;
        http.on("GET", "/list.m3u", FakeReply::text(body, 200, "text/html"));
        url.replace("<server>", http.url());
        AddFixture f;
        f.type("m3u", "Display name", name);
        f.type("m3u", "M3U URL", url);
        QCOMPARE(f.press("m3u"), error);
        QCOMPARE(http.requests().size(), body.isEmpty() ? 0 : 1);
        const SourceList list = f.stored();
        QCOMPARE(list.size(), error.isEmpty() ? 1 : 0);
        if (!list.isEmpty()) {
            QCOMPARE(list[0]->name, storedName);
            QCOMPARE(list[0]->m3uUrl, url.trimmed());
            QCOMPARE(list[0]->kind, ProviderKind::m3u);
            // The check read only the playlist's start; the live home's first load fetches the list.
            const auto shown = runTask(f.container->readAsync(channelsProvider(list[0])));
            QVERIFY(shown.ok());
            QCOMPARE(shown.value().size(), 1);
            QCOMPARE(shown.value().first().name, QStringLiteral("One"));
            QCOMPARE(http.requests().size(), 2);
        }
    }

    // An address being added that the server knows nothing of was never a playlist there.
    void m3uAddressTheServerDoesNotHave_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("404") << 404;
        QTest::addRow("410") << 410;
    }
    void m3uAddressTheServerDoesNotHave()
    {
        QFETCH(int, status);
        FakeServer http;
        http.on("GET", "/list.m3u", FakeReply::text("Not Found", status));
        AddFixture f;
        f.type("m3u", "M3U URL", http.url("/list.m3u"));
        QCOMPARE(f.press("m3u"), QStringLiteral("127.0.0.1:%1 has no playlist at that address. Check the address and "
                                                "try again.")
                                     .arg(QUrl(http.url()).port()));
        QVERIFY(f.stored().isEmpty());
    }

    // Return in the last field of a form saves, as the button does.
    void returnInTheLastFieldSaves_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("lastField");
        QTest::addRow("xtream") << "xtream" << 0 << "Connections";
        QTest::addRow("m3u") << "m3u" << 1 << "M3U URL";
        QTest::addRow("emby") << "emby" << 2 << "Password";
        QTest::addRow("jellyfin") << "jellyfin" << 3 << "Password";
        QTest::addRow("plex") << "plex" << 4 << "Plex password";
    }
    void returnInTheLastFieldSaves()
    {
        QFETCH(QString, tab);
        QFETCH(int, index);
        QFETCH(QString, lastField);
        FakeServer http;
        http.on("GET", "/player_api.php", FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}}}));
        http.on("GET", "/list.m3u", FakeReply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:1/1.ts\n"));
        FakeServer mediaHttp;
        FakeEmbyServer media(mediaHttp);
        media.addUser("alice", "pw-1");
        PlexAccountService plex;
        plex.tv.addAccount("al@example.com", "pw", "al@example.com", "al");
        plex.serve({{"Den", "m-1", "http://127.0.0.1:32400"}});
        AddFixture f;
        f.screen->tabs()->setCurrentIndex(index);
        if (tab == "xtream") {
            f.type(tab, "Server URL", http.url());
            f.type(tab, "Username", "bob");
            f.type(tab, "Password", "pw");
        } else if (tab == "m3u") {
            f.type(tab, "M3U URL", http.url("/list.m3u"));
        } else if (tab == "plex") {
            f.type(tab, "Plex email or username", "al@example.com");
            f.type(tab, "Plex password", "pw");
        } else {
            f.type(tab, "Server URL", mediaHttp.url());
            f.type(tab, "Username", "alice");
            f.type(tab, "Password", "pw-1");
        }
        QLineEdit *last = f.screen->field(tab, lastField);
        QVERIFY(last);
        QTest::keyClick(last, Qt::Key_Return);
        QVERIFY(waitUntil([&f] { return !f.screen->isBusy() && !f.stored().isEmpty(); }, std::chrono::seconds(20)));
        QCOMPARE(f.screen->form(tab)->error(), QString());
        QCOMPARE(f.stored().size(), 1);
    }

    // The check reads the start of the playlist and lets go once its first entry is in: a big list costs
    // a moment, and the source's first load fetches it whole.
    void m3uCheckReadsOnlyThePlaylistsStart()
    {
        QByteArray playlist = "#EXTM3U\n";
        for (int i = 0; i < 100'000; ++i)
            playlist += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" group-title=\"News\",Channel "
                        + QByteArray::number(i) + "\nhttp://127.0.0.1:1/" + QByteArray::number(i) + ".ts\n";
        FakeServer http;
        FakeReply reply = FakeReply::text(playlist, 200, "audio/x-mpegurl");
        reply.streamed(32 * 1024, std::chrono::milliseconds(20));
        http.on("GET", "/big.m3u", reply);
        QSignalSpy left(&http, &FakeServer::replyAbandoned);
        AddFixture f;
        f.type("m3u", "M3U URL", http.url("/big.m3u"));
        QCOMPARE(f.press("m3u"), QString());
        QCOMPARE(f.stored().size(), 1);
        QVERIFY(left.count() == 1 || left.wait());
        QCOMPARE(left.first().at(0).toString(), QStringLiteral("/big.m3u"));
        // Stopped at the first entry, before the most a check ever reads.
        const qsizetype sent = left.first().at(1).value<qsizetype>();
        QVERIFY2(sent < kPlaylistStartBytes, qPrintable(QString::number(sent)));
    }

    // Leaving the page or the form at any moment of a slow check stops it: the request is dropped (the
    // server sees its connection closed), nothing is added and nothing is said.
    void m3uCheckStopsWhenTheUserLeaves_data()
    {
        QTest::addColumn<QString>("moment");  // "waiting": no reply yet; "started": the header line only
        QTest::addColumn<QString>("leave");   // "close", "dispose", "cover" or "tab"
        for (const char *moment : {"waiting", "started"})
            for (const char *leave : {"close", "dispose", "cover", "tab"})
                QTest::addRow("%s, %s", moment, leave) << moment << leave;
    }
    void m3uCheckStopsWhenTheUserLeaves()
    {
        QFETCH(QString, moment);
        QFETCH(QString, leave);
        FakeServer http;
        FakeReply slow = FakeReply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:1/1.ts\n");
        if (moment == "waiting")
            slow.after(std::chrono::seconds(40));
        else
            slow.streamed(8, std::chrono::seconds(5));
        http.on("GET", "/slow.m3u", slow);
        QSignalSpy asked(&http, &FakeServer::requestReceived);
        QSignalSpy left(&http, &FakeServer::replyAbandoned);
        AddFixture f;
        f.type("m3u", "M3U URL", http.url("/slow.m3u"));
        f.screen->tabs()->setCurrentIndex(1);
        f.screen->saveButton("m3u")->click();
        QVERIFY(asked.wait());
        if (moment == "started")
            QTest::qWait(300);  // the header line on its way in
        QVERIFY(f.screen->isBusy());
        if (leave == "close")
            f.screen.reset();
        else if (leave == "dispose")
            f.screen->dispose();
        else if (leave == "cover")
            f.screen->setCovered(true);
        else
            f.screen->tabs()->setCurrentIndex(0);
        QVERIFY(left.count() == 1 || left.wait());
        QCOMPARE(left.first().at(0).toString(), QStringLiteral("/slow.m3u"));
        if (f.screen) {
            QVERIFY(waitUntil([&f] { return !f.screen->isBusy(); }));
            QCOMPARE(f.screen->form("m3u")->error(), QString());
        }
        QVERIFY(f.stored().isEmpty());
    }

    // While a save runs every form's button stands disabled with the spinner in place of its label.
    void busyButtonsShowTheSpinner()
    {
        FakeServer http;
        FakeReply slow = FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}}});
        slow.after(std::chrono::milliseconds(400));
        http.on("GET", "/player_api.php", slow);
        AddFixture f;
        f.screen->show();
        f.type("xtream", "Server URL", http.url());
        f.type("xtream", "Username", "bob");
        QList<QPushButton *> buttons;
        for (const char *tab : {"xtream", "m3u", "emby", "jellyfin", "plex"})
            buttons << f.screen->saveButton(tab);
        if (f.screen->embyConnectButton())
            buttons << f.screen->embyConnectButton();
        const auto spinnerOf = [](QPushButton *button) { return button->findChild<Spinner *>(); };
        f.screen->saveButton("xtream")->click();
        for (QPushButton *button : buttons) {
            QVERIFY(spinnerOf(button) && !spinnerOf(button)->isHidden());
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->text(), QString());
        }
        QVERIFY(waitUntil([&f] { return !f.screen->isBusy(); }));
        QCOMPARE(f.screen->form("xtream")->error(), QString());
        for (QPushButton *button : buttons) {
            QVERIFY(spinnerOf(button)->isHidden());
            QVERIFY(button->isEnabled());
            QVERIFY(!button->text().isEmpty());
        }
        QCOMPARE(f.screen->saveButton("xtream")->text(), QStringLiteral("Test && Save"));
    }

    void embySignsInAndKeepsNoPassword()
    {
        FakeServer http;
        FakeEmbyServer emby(http);
        const QString userId = emby.addUser("alice", "pw-1");
        AddFixture f;
        f.screen->tabs()->setCurrentIndex(2);
        f.type("emby", "Display name", "");
        f.type("emby", "Server URL", http.url() + "/");
        f.type("emby", "Username", " alice ");
        f.type("emby", "Password", "pw-1");
        QCOMPARE(f.press("emby"), QString());
        const SourceList list = f.stored();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0]->kind, ProviderKind::emby);
        QCOMPARE(list[0]->name, QStringLiteral("Emby"));
        QCOMPARE(list[0]->server, http.url() + "/");
        QCOMPARE(list[0]->username, QStringLiteral("alice"));
        QCOMPARE(list[0]->userId, userId);
        QVERIFY(list[0]->token && !list[0]->token->isEmpty());
        QVERIFY(!list[0]->password);
    }

    void mediaServerRefusals_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("error");
        QTest::addRow("jellyfin capital scheme") << "jellyfin" << "HTTP://x" << "pw-1" << true
                                                 << "Enter a valid http(s) server URL";
        QTest::addRow("emby odd scheme") << "emby" << "ftp://lan:8096" << "pw-1" << true
                                         << "Enter a valid http(s) server URL";
        QTest::addRow("wrong password") << "emby" << "" << "nope" << false << "";
    }
    void mediaServerRefusals()
    {
        QFETCH(QString, tab);
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(bool, exact);
        QFETCH(QString, error);
        FakeServer http;
        FakeEmbyServer emby(http);
        emby.addUser("alice", "pw-1");
        AddFixture f;
        f.type(tab, "Server URL", server.isEmpty() ? http.url() : server);
        f.type(tab, "Username", "alice");
        f.type(tab, "Password", password);
        const QString shown = f.press(tab);
        if (exact)
            QCOMPARE(shown, error);
        else
            QVERIFY2(!shown.isEmpty() && !shown.contains(password) && shown != "still busy", qPrintable(shown));
        QVERIFY(f.stored().isEmpty());
    }

    void plex_data()
    {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("pick");  // -1 dismisses the picker
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("storedName");
        QTest::addRow("one server, no picker") << 1 << 0 << "" << "" << "Plex – Den";
        QTest::addRow("two servers, second picked") << 2 << 1 << "Mine" << "" << "Mine";
        QTest::addRow("picker dismissed") << 2 << -1 << "" << "" << "";
        QTest::addRow("no servers") << 0 << 0 << "" << "No Plex servers found on this account" << "";
    }
    void plex()
    {
        QFETCH(int, servers);
        QFETCH(int, pick);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QString, storedName);
        PlexAccountService plex;
        const QString token = plex.tv.addAccount("al@example.com", "pw", "al@example.com", "al");
        const QList<std::tuple<QString, QString, QString>> all{{"Den", "m-1", "http://127.0.0.1:32400"},
                                                               {"Loft", "m-2", "http://127.0.0.1:32401"}};
        // Loft is a friend's server, reached with its own token.
        plex.serve(all.mid(0, servers), {{"m-2", "loft-own-token"}});
        AddFixture f;
        f.type("plex", "Display name", name);
        f.type("plex", "Plex email or username", " al@example.com ");
        f.type("plex", "Plex password", "pw");
        f.screen->saveButton("plex")->click();
        if (servers > 1) {
            PlexServerPicker *picker = openPicker();
            QVERIFY(picker);
            QCOMPARE(picker->list()->count(), servers);
            if (pick < 0)
                picker->reject();
            else
                picker->choose(pick);
        }
        QVERIFY(waitUntil([&f] { return !f.screen->isBusy(); }));
        QCOMPARE(f.screen->form("plex")->error(), error);
        const SourceList list = f.stored();
        QCOMPARE(list.size(), storedName.isEmpty() ? 0 : 1);
        if (!list.isEmpty()) {
            const auto &[serverName, machine, url] = all.at(pick);
            QCOMPARE(list[0]->name, storedName);
            QCOMPARE(list[0]->plexMachineId, machine);
            QCOMPARE(list[0]->token, machine == "m-2" ? QStringLiteral("loft-own-token") : token);
            QCOMPARE(list[0]->username, QStringLiteral("al@example.com"));
            QVERIFY(!list[0]->password);
        }
    }

    void plexNeedsBothCredentials_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addRow("no account") << "  " << "pw";
        QTest::addRow("no password") << "al" << "";
    }
    void plexNeedsBothCredentials()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        AddFixture f;
        f.type("plex", "Plex email or username", account);
        f.type("plex", "Plex password", password);
        QCOMPARE(f.press("plex"), QStringLiteral("Enter your Plex credentials"));
    }

    void aSaveEndingAfterThePageClosedStillAdds()
    {
        FakeServer http;
        FakeReply slow = FakeReply::json(QJsonObject{{"user_info", QJsonObject{{"auth", 1}}}});
        slow.delay = std::chrono::milliseconds(300);
        http.on("GET", "/player_api.php", slow);
        AddFixture f;
        f.type("xtream", "Server URL", http.url());
        f.type("xtream", "Username", "bob");
        f.screen->saveButton("xtream")->click();
        f.screen.reset();
        QVERIFY(waitUntil([&f] { return f.stored().size() == 1; }));
    }
};

VELMORA_TEST_MAIN(TestAddProvider)
#include "tst_add_provider.moc"
