// Provisioning the account's library and live-TV sources, and the sign-on around it, against the fake
// account server with an Emby library mounted under its "/emby".

#include "test_main.h"
#include "account_fixture.h"
#include "data/account/auth/app_user_auth.h"
#include "data/account/provisioning/sign_on_state.h"
#include "data/servers/emby_jellyfin_client.h"
#include "data/sources/providers_notifier.h"
#include "fake_emby_server.h"
#include "source_builder.h"
#include "task_wait.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

using Provisioning = FakeAccountServer::Provisioning;

// A source list in memory with the add and remove calls logged.
struct Sources
{
    SourceList list;
    // Entries keep call order: an add is logged by the source's name, a remove by its id. Logging
    // comes before the work, so an add that then fails is in the list too.
    QStringList calls;
    bool addFails = false;

    // Both lambdas hold a pointer to this object, so it must stay in place until the last task
    // made from them has ended. Their arguments are taken by value, which keeps the provider and
    // the id alive in the coroutine itself.
    ProvisionOps ops()
    {
        return {[this](IptvProvider p) -> QCoro::Task<> {
                    calls.append("add " + p.name);
                    // Thrown inside a coroutine, the exception is kept in the task and reaches
                    // whoever awaits it, not the line that calls the lambda.
                    if (addFails)
                        throw Exception("disk full");
                    list.append(std::make_shared<const IptvProvider>(p));
                    co_return;
                },
                [this](QString id) -> QCoro::Task<> {
                    calls.append("remove " + id);
                    // An id that is not in the list leaves the list as it was, yet the call is
                    // still logged.
                    list.removeIf([&](const IptvProviderPtr &p) { return p->id == id; });
                    // Nothing is awaited in this body, so the co_return is what makes the lambda a
                    // coroutine.
                    co_return;
                }};
    }
    [[nodiscard]] QStringList ids() const
    {
        QStringList all;
        for (const auto &p : list)
            all.append(p->id);
        return all;
    }
};

// The default token and user id are filled in so that a source looks signed in; only the kind,
// server and user need choosing. The server text goes in as given, which lets a test add a
// trailing "/" to it.
IptvProvider embySource(const QString &id, ProviderKind kind, const QString &server, const QString &user,
                        const QString &token = "t", const QString &userId = "u")
{
    IptvProvider p = SourceBuilder(kind, id).server(server).username(user);
    p.token = token;
    p.userId = userId;
    return p;
}

// Member order matters here. The Emby server is mounted on the account server's HTTP side, and the
// user id and both addresses are asked from members above them, so the account fixture has to be
// built first and destroyed last.
struct Library
{
    AccountFixture account;
    FakeEmbyServer emby{account.server.http(), "/emby"};
    QString embyAlice = emby.addUser("alice", "lib-pass");
    QString address = account.server.url("/emby");
    QString xtServer = account.server.url("/xt");

    // The Emby client keeps its services and account token in static state shared by the whole
    // process. The constructor resets the services and the destructor drops the token that
    // provisioning set, so one test's sign-on does not leak into the next.
    Library() { EmbyJellyfinClient::setServices({}); }
    ~Library() { EmbyJellyfinClient::setAccountToken(std::nullopt); }

    // The user is built through the same record parser that recordIsReadLeniently checks, with the
    // email added to the provisioning fields, instead of setting members directly.
    [[nodiscard]] AppUser user(const Provisioning &p, const QString &email = "alice@example.com") const
    {
        QJsonObject record = p.fields();
        record.insert("email", email);
        return AppUser::fromRecord(record);
    }
    // Runs one provisioning pass to its end with the library address and a fixed account token. A
    // failed pass prints its message before the value is asked for, so the reason stands in the
    // test log.
    SignOnResult provision(const AppUser &user, Sources &sources)
    {
        const ProvisionContext context{address, "acct-token"};
        auto r = runTask(velmora::provision(user, sources.list, sources.ops(), context));
        if (!r.ok())
            qWarning() << r.message();
        return r.value();
    }
    // Names the fake server as the account server through the settings provider. The pairing test
    // passes this to its container; the sign-in test leaves it out to see what happens without a
    // configured site.
    [[nodiscard]] std::vector<ProviderOverride> overrides() const
    {
        return {accountServerSettingsProvider.overrideWithValue(AccountServerSettings{account.server.url(), {}})};
    }
};

}  // namespace

// The tests come in two kinds. Most call provision() directly with a Sources list and check the
// logged calls; the last two go through a container and its providers, so that sign-in, saved
// preferences and sessions take part.
class TestProvisioning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordIsReadLeniently()
    {
        // Each field has a value of an awkward type: an empty string and null count as absent, the
        // number 42 becomes the text "42", and the text "true" is not accepted as a boolean, while
        // a real true is.
        const AppUser user = AppUser::fromRecord({{"email", "a@b.c"}, {"emby_user", ""}, {"emby_pass", 42},
                                                  {"xtream_server", QJsonValue::Null}, {"live_tv_enabled", "true"},
                                                  {"library_enabled", true}});
        QCOMPARE(user.email, QString("a@b.c"));
        QVERIFY(!user.embyUser);
        QCOMPARE(user.embyPass, std::optional<QString>("42"));
        QVERIFY(!user.xtreamServer);
        QVERIFY(!user.liveTvEnabled);
        QVERIFY(user.libraryEnabled);

        AppUser live = AppUser::fromRecord(Provisioning{.xtreamServer = "http://x", .xtreamUser = "bob"}.fields());
        QVERIFY(!live.effectiveXtream(XtreamFallback{}));
        const auto filled = live.effectiveXtream(XtreamFallback{"http://fallback", "f@example.com", "1234567890123"});
        QCOMPARE(filled->server, QString("http://x"));
        QCOMPARE(filled->password, QString("1234567890123"));
        // The switch outranks the data: even with a full fallback there is no live account once
        // live TV is off.
        live.liveTvEnabled = false;
        QVERIFY(!live.effectiveXtream(XtreamFallback{"http://fallback", "f@example.com", "1234567890123"}));
    }

    void staleEmbyGoesJellyfinStays()
    {
        Library lib;
        Sources sources;
        // The first and third entries share server and user and differ only in kind, so the result
        // shows that the kind decides: the Emby one goes and the Jellyfin one stays.
        sources.list = {std::make_shared<const IptvProvider>(embySource("e1", ProviderKind::emby, "http://home:8096", "me")),
                        std::make_shared<const IptvProvider>(embySource("e2", ProviderKind::emby, lib.address + "/", "alice")),
                        std::make_shared<const IptvProvider>(embySource("j1", ProviderKind::jellyfin, "http://home:8096", "me"))};
        const SignOnResult result = lib.provision(lib.user({.liveTvEnabled = false, .libraryEnabled = false}), sources);
        QVERIFY(result.warnings.isEmpty());
        // Not exactly the library address: even the trailing "/" makes it stale.
        QCOMPARE(sources.ids(), QStringList({"j1"}));
        // The account token reaches the Emby client even though this user has the library switched
        // off.
        QCOMPARE(EmbyJellyfinClient::accountToken(), std::optional<QString>("acct-token"));
    }

    void libraryIsMadeKeptOrReplaced()
    {
        Library lib;
        Sources sources;
        // The record spells the user "Alice" while the server knows "alice". The sign-in still
        // works, the source keeps the record's spelling, and its user id is the one the server
        // gave.
        const AppUser user = lib.user({.embyUser = "Alice", .embyPass = "lib-pass", .liveTvEnabled = false});
        lib.provision(user, sources);
        QCOMPARE(sources.list.size(), 1);
        const IptvProvider made = *sources.list.first();
        QVERIFY(made.id.startsWith("emby_"));
        QCOMPARE(made.name, QString("My Library"));
        QCOMPARE(made.server, std::optional(lib.address));
        QCOMPARE(made.username, std::optional<QString>("Alice"));
        // The library password is used for the sign-in only; the source holds no copy of it.
        QVERIFY(!made.password);
        QCOMPARE(made.userId, std::optional(lib.embyAlice));
        QCOMPARE(made.connectionLimit, 5);

        // A valid one stays, and a second one of the same account goes.
        IptvProvider twin = made;
        // Token, server and user are copied, so both sources would pass as valid and only the id
        // tells them apart. The earlier one in the list is kept.
        twin.id = "emby_twin";
        sources.list.append(std::make_shared<const IptvProvider>(twin));
        sources.calls.clear();
        lib.provision(user, sources);
        QCOMPARE(sources.calls, QStringList({"remove emby_twin"}));
        QCOMPARE(sources.ids(), QStringList({made.id}));

        // The library server refuses its token: replaced by a fresh one.
        lib.emby.revokeTokens();
        sources.calls.clear();
        // The last check needs the new id to differ from the old one; this wait puts the two
        // sign-ins at different milliseconds.
        QTest::qWait(2);
        lib.provision(user, sources);
        // The order is part of the check: the refused source is removed before its replacement is
        // added.
        QCOMPARE(sources.calls, QStringList({"remove " + made.id, "add My Library"}));
        QVERIFY(sources.list.first()->id.startsWith("emby_"));
        QVERIFY(sources.list.first()->id != made.id);
    }

    void libraryFailuresAreWarnings()
    {
        Library lib;
        Sources sources;
        // A refused library sign-in is no failure of the whole pass: the result still arrives,
        // with one warning in it and no source added.
        const SignOnResult refused = lib.provision(lib.user({.embyPass = "wrong", .liveTvEnabled = false}), sources);
        QCOMPARE(refused.warnings.size(), 1);
        QVERIFY2(refused.warnings.first().startsWith("Emby sign-in failed: "), qPrintable(refused.warnings.first()));
        QVERIFY(sources.list.isEmpty());

        // Without a library password nothing is looked up, made or warned about.
        const SignOnResult none = lib.provision(lib.user({.liveTvEnabled = false}), sources);
        QVERIFY(none.warnings.isEmpty());
        // The log is not cleared between the two passes, so this covers both: neither the refused
        // sign-in nor the missing password led to an add or a remove.
        QVERIFY(sources.calls.isEmpty());
    }

    void liveAccountIsMadeOnceAndOthersGo()
    {
        Library lib;
        Sources sources;
        sources.list = {sources::xtream("mine", " " + lib.xtServer.toUpper() + "//", "BOB").ptr(),
                        sources::xtream("old", "http://old.example", "bob").ptr(),
                        sources::m3u("m", "http://lists.example/a.m3u").ptr()};
        const Provisioning p{.xtreamServer = lib.xtServer, .xtreamUser = "bob", .xtreamPass = "pw",
                             .libraryEnabled = false};
        // Server compared as written apart from blanks and trailing "/": the upper-cased one is another.
        lib.provision(lib.user(p), sources);
        // The new account is added before the old ones are removed. The playlist source "m" is of
        // another kind and is left alone.
        QCOMPARE(sources.calls.first(), QString("add Live TV"));
        QVERIFY(!sources.ids().contains("old"));
        QVERIFY(!sources.ids().contains("mine"));
        QVERIFY(sources.ids().contains("m"));

        Sources present;
        // Here the blank and the slashes are dropped before comparing, and "BOB" matches "bob", so
        // "mine" counts as the account already present. Nothing is added and only "old" goes.
        present.list = {sources::xtream("mine", " " + lib.xtServer + "//", "BOB").ptr(),
                        sources::xtream("old", "http://old.example", "bob").ptr()};
        lib.provision(lib.user(p), present);
        QCOMPARE(present.calls, QStringList({"remove old"}));

        Sources off;
        off.list = present.list;
        // With live TV off the pass leaves the list as it is; the "mine" source kept by the pass
        // before is not taken away.
        lib.provision(lib.user({.liveTvEnabled = false, .libraryEnabled = false}), off);
        QVERIFY(off.calls.isEmpty());

        Sources failing;
        // The add throws "disk full", and the pass turns it into a warning with that text behind
        // its own words.
        failing.addFails = true;
        const SignOnResult r = lib.provision(lib.user(p), failing);
        QCOMPARE(r.warnings, QStringList({"Live TV unavailable: disk full"}));
        // Only the one source added was verified; its line comes before this server goes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^xtream verify: HTTP 404"));
        // The count reaches 1 as soon as the request arrives, which can be before the client has
        // read the answer. The extra 50 ms leave time for the expected warning to be written.
        QVERIFY(waitUntil([&] { return lib.account.server.http().count("GET", "/xt/player_api.php") == 1; }));
        QTest::qWait(50);
    }

    void liveAccountVerificationOnlyWritesARedactedLine()
    {
        Library lib;
        const Provisioning p{.xtreamServer = lib.xtServer, .xtreamUser = "bob", .xtreamPass = "pw-secret-9",
                             .libraryEnabled = false};
        // The test waits for exactly one request, so the log has to be cleared before the second
        // round; otherwise the first round's request would satisfy the wait at once.
        const auto verified = [&] { return lib.account.server.http().count("GET", "/xt/player_api.php") == 1; };

        lib.account.server.http().on("GET", "/xt/player_api.php", FakeReply::json(QJsonObject{
                                                                      {"user_info", QJsonObject{{"auth", 0}}}}));
        QTest::ignoreMessage(QtWarningMsg, "xtream verify: server rejected creds (auth=0)");
        Sources rejected;
        // Verification has no say in the result: rejected credentials give no warning, and the
        // source stays in the list.
        QVERIFY(lib.provision(lib.user(p), rejected).warnings.isEmpty());
        QVERIFY(waitUntil(verified));
        QTest::qWait(50);
        QCOMPARE(rejected.list.size(), 1);

        lib.account.server.http().clearRequests();
        lib.account.server.http().on("GET", "/xt/player_api.php", FakeReply::withStatus(403));
        // The expected line must show the password parameter as "***". An expected message that
        // does not come fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^xtream verify: .*password=\\*\\*\\*"));
        Sources refused;
        lib.provision(lib.user(p), refused);
        QVERIFY(waitUntil(verified));
        QTest::qWait(50);
    }

    void withoutALibraryServerNoEmbySourceIsTouched()
    {
        Library lib;
        Sources sources;
        sources.list = {std::make_shared<const IptvProvider>(embySource("e1", ProviderKind::emby, "http://home:8096", "me"))};
        // An empty address means there is no library server. The source "e1" would be stale beside
        // a real address, and the password would lead to a sign-in, yet neither happens.
        // Library::provision() fills in its own address, so the function is called directly here.
        const ProvisionContext noSite{"", "acct-token"};
        const AppUser user = lib.user({.embyPass = "lib-pass", .liveTvEnabled = false});
        auto r = runTask(velmora::provision(user, sources.list, sources.ops(), noSite));
        QVERIFY(r.ok());
        QVERIFY(r.value().warnings.isEmpty());
        QVERIFY(sources.calls.isEmpty());
    }

    void signInProvisionsRegistersAndRevokes()
    {
        Library lib;
        const QString alice = lib.account.server.addUser(
            "alice@example.com", "pw-alice",
            Provisioning{.embyUser = "alice", .embyPass = "lib-pass", .xtreamServer = lib.xtServer, .xtreamUser = "bob",
                         .xtreamPass = "pw"}
                .fields());
        // No site in the build: the account server stands in for it, so its "/emby" is the library.
        auto container = lib.account.container();
        auto auth = runTask(container->readAsync(appUserAuthProvider)).value();
        QCOMPARE(auth->libraryServer(), lib.address);
        QVERIFY(!auth->currentUser());
        const SourceList empty;
        const ProvisionOps noOps;
        // Without a user a refresh is an error, while retryProvisioning() below succeeds with an
        // empty result. A caller of the latter must therefore check the value as well as ok().
        QCOMPARE(runTask(auth->refresh(empty, noOps)).message(), QString("Not signed in"));
        auto none = runTask(retryProvisioning(*container));
        QVERIFY(none.ok() && !none.value());
        QVERIFY(!container->read(signOnStateProvider));

        auto sources = container->notifier(providersProvider);
        auto existing = runTask(container->readAsync(providersProvider)).value();
        // These operations write through the provider's notifier, and "existing" is the list from
        // before the sign-in. The result has to be read from the provider again afterwards.
        const ProvisionOps ops = sourceListOps(sources);
        auto signedIn = runTask(auth->signIn("alice@example.com", "pw-alice", existing, ops));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.message()));
        QVERIFY(signedIn.value().warnings.isEmpty());
        QStringList names;
        const SourceList provisioned = runTask(container->readAsync(providersProvider)).value();
        for (const auto &p : provisioned)
            names.append(p->name);
        QCOMPARE(names, QStringList({"My Library", "Live TV"}));
        // The session may be registered after signIn() has returned, hence the wait instead of a
        // plain check.
        QVERIFY(waitUntil([&] { return lib.account.server.sessions(alice).size() == 1; }));
        QCOMPARE(lib.account.server.sessions(alice).first().platform, QString("linux"));

        // Two retries at once run once: nothing doubles.
        auto first = retryProvisioning(*container);
        auto second = runTask(retryProvisioning(*container));
        QVERIFY2(second.ok(), qPrintable(second.message()));
        QVERIFY(runTask(std::move(first)).ok());
        QCOMPARE(runTask(container->readAsync(providersProvider)).value().size(), 2);
        QCOMPARE(container->read(signOnStateProvider)->user.email, QString("alice@example.com"));
        // The one refresh gave a new token: this install's one session now holds it.
        const QString token = runTask(container->readAsync(appUserAuthProvider)).value()->client()->authStore().token();
        const auto holdsTheNewToken = [&] {
            const auto sessions = lib.account.server.sessions(alice);
            return sessions.size() == 1 && sessions.first().token == token;
        };
        QVERIFY(waitUntil(holdsTheNewToken));
        // A second session registered late would slip past the wait above; after this pause the
        // count must still be one.
        QTest::qWait(50);
        QCOMPARE(lib.account.server.sessions(alice).size(), 1);

        // The account server refusing the token refresh does not stop provisioning.
        lib.account.server.fail("POST", "/api/collections/users/auth-refresh", 500);
        auto stale = runTask(retryProvisioning(*container));
        QVERIFY2(stale.ok() && stale.value(), qPrintable(stale.message()));
        QCOMPARE(runTask(container->readAsync(providersProvider)).value().size(), 2);
        lib.account.server.clearFaults();

        // Revoked: the sign-in goes everywhere.
        QVERIFY(runTask(container->notifier(signOnStateProvider)->clearRevokedDevice()).ok());
        // The checks go through each holder of the sign-in: the sign-on state, the saved
        // preference, the Emby client's static token and the sync repository.
        QVERIFY(!container->read(signOnStateProvider));
        QVERIFY(!lib.account.prefs->contains(kAuthPrefKey));
        QVERIFY(!EmbyJellyfinClient::accountToken());
        QVERIFY(!runTask(container->readAsync(syncRepoProvider)).value()->isSignedIn());
    }

    void pairingTokenIsAdopted()
    {
        Library lib;
        // Library and live TV are both off, so adopting the token is tested without any source
        // being provisioned.
        const QString alice = lib.account.server.addUser(
            "alice@example.com", "pw-alice", Provisioning{.liveTvEnabled = false, .libraryEnabled = false}.fields());
        auto container = lib.account.container(lib.overrides());
        // Only a token goes in, without email or password. The user's email, the saved preference
        // and the sync repository's user id must all follow from it.
        auto adopted = runTask(container->notifier(signOnStateProvider)->adoptPairingToken(
            lib.account.server.tokenFor(alice)));
        QVERIFY2(adopted.ok(), qPrintable(adopted.message()));
        QCOMPARE(adopted.value().user.email, QString("alice@example.com"));
        QVERIFY(lib.account.prefs->contains(kAuthPrefKey));
        auto repo = runTask(container->readAsync(syncRepoProvider)).value();
        QCOMPARE(repo->userId(), std::optional(alice));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after it, or the test does not link.
VELMORA_TEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
