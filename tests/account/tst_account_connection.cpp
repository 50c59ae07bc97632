// Signing in, out and back in across restarts, against the fake account server.

#include "test_main.h"
#include "container_builder.h"
#include "data/account/auth/account_connection.h"
#include "data/account/auth/persisted_auth.h"
#include "fake_account_server.h"
#include "task_wait.h"

#include <QTest>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

// A fake server with one user, and the preference and credential stores that outlive the
// connections made on them. Calling connect() again on the same Setup stands for a restart: the
// new connection knows only what an earlier one stored.
struct Setup
{
    FakeAccountServer server;
    QString alice;
    ContainerBuilder stores;  // only its stores: the connection is made by hand
    // This and the next member are initialized from stores, so stores has to be declared before
    // them.
    std::shared_ptr<MemoryPrefStore> prefs = stores.prefs();
    std::shared_ptr<MemoryCredentialStore> credentials = stores.credentials();

    Setup()
    {
        alice = server.addUser("alice@example.com", "pw-alice",
                               {{"name", "Alice"}, {"emby_pass", "lib-secret"}, {"xtream_pass", "tv-secret"}});
    }

    // A fresh connection, as after a restart or a rebuild.
    AccountConnection connect(std::shared_ptr<Clock> clock = Clock::system())
    {
        // Each call builds a new client, so a sign-in carries over only through the two shared
        // stores.
        return AccountConnection(std::make_shared<RecordApiClient>(server.url(), std::move(clock)), prefs, credentials);
    }

    // A missing or malformed entry gives an empty object, so a test can look up keys without
    // checking first.
    QJsonObject prefEntry() const
    {
        return QJsonDocument::fromJson(prefs->getString(kAuthPrefKey).value_or(QString()).toUtf8()).object();
    }
    QString storedToken() const { return credentials->entries().value(kAuthTokenCredentialKey); }
    void persist(const QString &token, const QJsonObject &entry) { stores.withPersistedAuth(token, entry); }
};

}  // namespace

// Each test function builds its own Setup, so none sees another's server or stores. The token
// refresh runs in the background: waitUntil catches its arrival, and fixed waits show that its
// answer changes nothing more.
class TestAccountConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one sign-in into both stores: the token belongs in the credential store, the user's
    // record in the preferences, without its two password fields.
    void signInPersistsTokenAndModelWithoutSecrets()
    {
        Setup s;
        AccountConnection connection = s.connect();
        QVERIFY(!connection.isSignedIn());
        QCOMPARE(connection.userId(), std::nullopt);

        auto r = runTask(connection.signIn("alice@example.com", "pw-alice"));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(connection.isSignedIn());
        QCOMPARE(connection.userId(), std::optional<QString>(s.alice));
        QCOMPARE(connection.userEmail(), std::optional<QString>("alice@example.com"));

        QCOMPARE(s.storedToken(), connection.client().authStore().token());
        const QJsonObject entry = s.prefEntry();
        // With model as the sole key, the token cannot also be lying in the preferences entry.
        QCOMPARE(entry.keys(), QStringList{"model"});
        const QJsonObject model = entry.value("model").toObject();
        QCOMPARE(model.value("id").toString(), s.alice);
        QCOMPARE(model.value("name").toString(), QString("Alice"));
        QVERIFY(!model.contains("emby_pass"));
        QVERIFY(!model.contains("xtream_pass"));
        // Both test passwords contain the word secret, so searching the raw text finds a copy
        // under whatever key it might be stored.
        QVERIFY(!s.prefs->getString(kAuthPrefKey)->contains("secret"));
        // The store itself keeps the whole record for this run.
        QCOMPARE(connection.client().authStore().record()->value("xtream_pass").toString(), QString("tv-secret"));
    }

    // A rejected password must surface as the server's status and message, and must leave both
    // stores untouched.
    void failedSignInPersistsNothing()
    {
        Setup s;
        AccountConnection connection = s.connect();
        auto r = runTask(connection.signIn("alice@example.com", "wrong"));
        const auto failure = r.errorAs<RecordApiException>();
        QVERIFY(failure);
        QCOMPARE(failure->status(), 400);
        QCOMPARE(failure->message(), QString("Failed to authenticate."));
        QCOMPARE(failure->response().value("message").toString(), QString("Failed to authenticate."));
        QVERIFY(!s.prefs->contains(kAuthPrefKey));
        QVERIFY(s.credentials->entries().isEmpty());
        QVERIFY(!connection.isSignedIn());
    }

    void restoreUsesTheTokenAndRefreshesInBackground()
    {
        Setup s;
        // The connection is a temporary and is gone after this statement; what follows can rely
        // only on the stores.
        QVERIFY(runTask(s.connect().signIn("alice@example.com", "pw-alice")).ok());
        const QString first = s.storedToken();
        // Forgets the sign-in request, so that last() below is the refresh.
        s.server.http().clearRequests();
        // Holds the answer back, so the checks right after restore() still see the first token.
        s.server.delay("POST", "/api/collections/users/auth-refresh", 200ms);

        AccountConnection restarted = s.connect();
        QVERIFY(runTask(restarted.restore()).ok());
        // Usable at once, before the refresh answers.
        QVERIFY(restarted.isSignedIn());
        QCOMPARE(restarted.client().authStore().token(), first);
        QCOMPARE(restarted.userId(), std::optional<QString>(s.alice));
        QVERIFY(waitUntil([&] { return s.storedToken() != first; }));
        QCOMPARE(s.server.http().count("POST", "/api/collections/users/auth-refresh"), 1);
        // The refresh authenticates with the restored token, not with the one it receives.
        QCOMPARE(s.server.http().last().header("Authorization"), first.toUtf8());
        QCOMPARE(restarted.client().authStore().token(), s.storedToken());
        QVERIFY(restarted.isSignedIn());
    }

    // Two connections share the same stores here. An answer meant for the destroyed one must not
    // overwrite what the newer one has saved.
    void lateRefreshOfADisposedConnectionKeepsTheNewerSignIn()
    {
        Setup s;
        QVERIFY(runTask(s.connect().signIn("alice@example.com", "pw-alice")).ok());
        s.server.addUser("bob@example.com", "pw-bob");
        s.server.http().clearRequests();
        s.server.delay("POST", "/api/collections/users/auth-refresh", 300ms);

        // Held by pointer, so the test can destroy this connection at a chosen moment.
        auto old = std::make_unique<AccountConnection>(std::make_shared<RecordApiClient>(s.server.url()), s.prefs,
                                                       s.credentials);
        QVERIFY(runTask(old->restore()).ok());
        QVERIFY(old->isRefreshing());
        // The request has to be at the server before the connection goes; otherwise there might be
        // no late answer to test.
        QVERIFY(waitUntil([&] { return s.server.http().count("POST", "/api/collections/users/auth-refresh") == 1; }));

        // The rebuilt connection signs in another user; then the old one goes, its refresh still unanswered.
        AccountConnection rebuilt = s.connect();
        QVERIFY(runTask(rebuilt.signIn("bob@example.com", "pw-bob")).ok());
        const QString bobToken = s.storedToken();
        old.reset();

        // Outlasts the 300 ms delay, so a late write would have happened by now.
        QTest::qWait(500);
        QCOMPARE(s.storedToken(), bobToken);
        QCOMPARE(s.prefEntry().value("model").toObject().value("email").toString(), QString("bob@example.com"));
    }

    // An expired token does not count as signed in, yet the user's id stays known and the stored
    // data stays in place.
    void expiredTokenIsKeptButNotSent()
    {
        Setup s;
        // The expiry lies ten seconds in the past.
        const QString expired = s.server.tokenFor(s.alice, QDateTime::currentSecsSinceEpoch() - 10);
        s.persist(expired, {{"model", s.server.userRecord(s.alice)}});

        AccountConnection restarted = s.connect();
        QVERIFY(runTask(restarted.restore()).ok());
        QVERIFY(!restarted.isSignedIn());
        QVERIFY(restarted.hasPersistedAuth());
        QCOMPARE(restarted.userId(), std::optional<QString>(s.alice));
        QVERIFY(waitUntil([&] { return s.server.http().count("POST", "/api/collections/users/auth-refresh") == 1; }));
        // The refresh is still attempted, but the expired token is not put in its header.
        QVERIFY(s.server.http().last().header("Authorization").isEmpty());
        // Gives the answer time to be handled; it must not clear the stored token or entry.
        QTest::qWait(50);
        QCOMPARE(s.storedToken(), expired);
        QVERIFY(s.prefs->contains(kAuthPrefKey));
    }

    // Restoring needs a token and an entry with a model object. Each row spoils one of these, and
    // withToken says whether the credential store holds a valid token.
    void restoreLeavesTheStoreEmpty_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("withToken");
        QTest::addRow("no entry") << QString() << true;
        QTest::addRow("malformed JSON") << "{\"model\":" << true;
        QTest::addRow("not an object") << "[1,2]" << true;
        // Here the token sits in the entry itself, where restore() also looks, so the model is
        // what is missing.
        QTest::addRow("token but no model") << "{\"token\":\"a.b.c\"}" << false;
        QTest::addRow("model but no token") << "{\"model\":{\"id\":\"u1\"}}" << false;
        QTest::addRow("model not an object") << "{\"model\":\"u1\"}" << true;
    }
    // Unusable data is not an error: restore() succeeds, leaves no token and no user, and sends no
    // refresh.
    void restoreLeavesTheStoreEmpty()
    {
        QFETCH(QString, entry);
        QFETCH(bool, withToken);
        Setup s;
        if (withToken)
            s.credentials->put(kAuthTokenCredentialKey, s.server.tokenFor(s.alice));
        // Only the null string of the first row skips the write; the malformed texts are stored as
        // they are.
        if (!entry.isNull())
            s.prefs->setString(kAuthPrefKey, entry);
        AccountConnection restarted = s.connect();
        auto r = runTask(restarted.restore());
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(restarted.client().authStore().token().isEmpty());
        QCOMPARE(restarted.userId(), std::nullopt);
        QCOMPARE(s.server.http().count("POST", "/api/collections/users/auth-refresh"), 0);
    }

    // Starts with the token inside the preferences entry. Restoring must sign in from it, take it
    // out of the entry and leave the model there.
    void legacyTokenMovesToTheCredentialStore()
    {
        Setup s;
        const QString token = s.server.tokenFor(s.alice);
        s.persist({}, {{"token", token}, {"model", s.server.userRecord(s.alice)}});
        AccountConnection restarted = s.connect();
        QVERIFY(runTask(restarted.restore()).ok());
        QVERIFY(restarted.isSignedIn());
        QVERIFY(!s.prefEntry().contains("token"));
        QVERIFY(s.prefEntry().contains("model"));
        // Checked only for being present, as a background refresh may replace the token that was
        // moved.
        QVERIFY(!s.storedToken().isEmpty());
    }

    void unavailableKeychainLeavesTheStoreEmpty()
    {
        Setup s;
        s.persist(s.server.tokenFor(s.alice), {{"model", s.server.userRecord(s.alice)}});
        // Switched off after persisting, so the saved sign-in is valid and the unavailable store
        // is the one reason for staying signed out.
        s.credentials->setUnavailable(true);
        AccountConnection restarted = s.connect();
        QVERIFY(runTask(restarted.restore()).ok());
        QVERIFY(!restarted.isSignedIn());
    }

    // Signing out must win over a refresh already begun: its answer, coming later, may not bring
    // the token back in memory or in either store.
    void signOutStaysSignedOut()
    {
        Setup s;
        QVERIFY(runTask(s.connect().signIn("alice@example.com", "pw-alice")).ok());
        s.server.delay("POST", "/api/collections/users/auth-refresh", 300ms);
        AccountConnection restarted = s.connect();
        // Attached before restore(), so that its change is counted too.
        QSignalSpy changes(&restarted.client().authStore(), &AuthStore::changed);
        QVERIFY(runTask(restarted.restore()).ok());

        // Signing out while the background refresh is still under way.
        QVERIFY(runTask(restarted.signOut()).ok());
        QVERIFY(!restarted.isSignedIn());
        QCOMPARE(restarted.userId(), std::nullopt);
        // One change comes from restoring and one from signing out.
        QCOMPARE(changes.count(), 2);
        // The request may reach the server only after the sign-out, so the wait for the answer
        // starts once it is there.
        QVERIFY(waitUntil([&] { return s.server.http().count("POST", "/api/collections/users/auth-refresh") == 1; }));
        QTest::qWait(500);
        QVERIFY(restarted.client().authStore().token().isEmpty());
        QVERIFY(!s.prefs->contains(kAuthPrefKey));
        QVERIFY(s.credentials->entries().isEmpty());
    }

    // Reads the flag through the connection and directly from the preferences, where it has to be
    // stored to last beyond this connection.
    void migrationFlag()
    {
        Setup s;
        AccountConnection connection = s.connect();
        QVERIFY(!connection.migrationDone());
        connection.markMigrationDone();
        QVERIFY(connection.migrationDone());
        QCOMPARE(s.prefs->getBool(kMigratedPrefKey), std::optional<bool>(true));
    }
};

// The test class is declared in this source file, so its moc output has to be included below.
VELMORA_TEST_GUILESS_MAIN(TestAccountConnection)
#include "tst_account_connection.moc"
