#include "test_main.h"
#include "task_wait.h"

#include "platform/store/credential_move.h"
#include "platform/store/memory_credential_store.h"
#include "platform/store/memory_pref_store.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestCredentialStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memoryBackend()
    {
        MemoryCredentialStore store;
        auto missing = runTask(store.read("opensubs_api_key"));
        QVERIFY(missing.ok());
        QCOMPARE(missing.value(), std::nullopt);
        QVERIFY(runTask(store.write("opensubs_api_key", "k1")).ok());
        QCOMPARE(runTask(store.read("opensubs_api_key")).value(), QString("k1"));
        QVERIFY(runTask(store.remove("opensubs_api_key")).ok());
        QVERIFY(runTask(store.remove("opensubs_api_key")).ok());
        QCOMPARE(runTask(store.read("opensubs_api_key")).value(), std::nullopt);

        store.setUnavailable(true);
        auto failed = runTask(store.read("x"));
        QVERIFY(failed.failed());
        QVERIFY(failed.message().startsWith("Credential store unavailable: "));
    }

    void credentialInPrefsMovesAtFirstRead()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        auto credentials = std::make_shared<MemoryCredentialStore>();
        prefs->setString("plex_account_token", "plex-tok");
        prefs->setString("plex_account_email", "a@b.c");

        auto first = runTask(readMovingFromPrefs(prefs, credentials, "plex_account_token", "plex_account_token"));
        QVERIFY2(first.ok(), qPrintable(first.message()));
        QCOMPARE(first.value(), QString("plex-tok"));
        QVERIFY(!prefs->contains("plex_account_token"));
        QVERIFY(prefs->contains("plex_account_email"));
        QCOMPARE(credentials->entries().value("plex_account_token"), QString("plex-tok"));

        auto again = runTask(readMovingFromPrefs(prefs, credentials, "plex_account_token", "plex_account_token"));
        QCOMPARE(again.value(), QString("plex-tok"));
    }

    void nothingAnywhereIsNoCredential()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        auto credentials = std::make_shared<MemoryCredentialStore>();
        prefs->setString("openai_api_key", "");
        auto r = runTask(readMovingFromPrefs(prefs, credentials, "openai_api_key", "openai_api_key"));
        QVERIFY(r.ok());
        QCOMPARE(r.value(), std::nullopt);
        QVERIFY(!prefs->contains("openai_api_key"));
        QVERIFY(credentials->entries().isEmpty());
    }

    // The preference entry stays until the keychain holds the credential: nothing is lost.
    void unavailableKeychainKeepsThePreference()
    {
        auto prefs = std::make_shared<MemoryPrefStore>();
        auto credentials = std::make_shared<MemoryCredentialStore>();
        credentials->setUnavailable(true);
        prefs->setString("opensubs_api_key", "k");
        auto r = runTask(readMovingFromPrefs(prefs, credentials, "opensubs_api_key", "opensubs_api_key"));
        QVERIFY(r.failed());
        QVERIFY(r.message().startsWith("Credential store unavailable: "));
        QCOMPARE(prefs->getString("opensubs_api_key"), QString("k"));
    }

    void adoptCredentialFromARecordField()
    {
        auto credentials = std::make_shared<MemoryCredentialStore>();
        credentials->put("providers.p_1.password", "old");
        auto moved = runTask(adoptCredential(credentials, "providers.p_1.password", QString("from-prefs")));
        QCOMPARE(moved.value(), QString("from-prefs"));
        QCOMPARE(credentials->entries().value("providers.p_1.password"), QString("from-prefs"));
        auto kept = runTask(adoptCredential(credentials, "providers.p_1.password", std::nullopt));
        QCOMPARE(kept.value(), QString("from-prefs"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
