#include "data/servers/plex_account_notifier.h"

#include "data/servers/plex_client.h"
#include "data/store/pref_keys.h"
#include "platform/state/instantiate.h"
#include "platform/store/credential_move.h"

namespace velmora {

QCoro::Task<PlexAccount> PlexAccountNotifier::build(Ref ref)
{
    m_prefs = co_await ref.watchAsync(sharedPrefsProvider);
    m_credentials = ref.watch(credentialStoreProvider);
    PlexAccount account;
    account.token = co_await readMovingFromPrefs(m_prefs, m_credentials, prefkeys::plexAccountToken.text(),
                                                 kPlexAccountTokenCredential);
    account.email = m_prefs->getString(prefkeys::plexAccountEmail.text());
    co_return account;
}

QCoro::Task<MutationQueue::Turn> PlexAccountNotifier::changeTurn()
{
    auto turn = co_await m_mutations.acquire();
    try {
        co_await future();
    } catch (...) {
        // A failed read (an old entry the keychain refused) must block neither linking anew nor signing out.
    }
    if (!m_credentials)
        throw Exception(QStringLiteral("The Plex account cannot be changed: the stores are not available"));
    co_return turn;
}

QCoro::Task<> PlexAccountNotifier::setToken(QString token, std::optional<QString> email)
{
    auto self = keepAlive();
    auto turn = co_await changeTurn();
    co_await m_credentials->write(kPlexAccountTokenCredential, token);
    if (email)
        m_prefs->setString(prefkeys::plexAccountEmail.text(), *email);
    m_prefs->sync();
    setData(PlexAccount{token, email});
}

QCoro::Task<> PlexAccountNotifier::signOut()
{
    auto self = keepAlive();
    auto turn = co_await changeTurn();
    co_await m_credentials->remove(kPlexAccountTokenCredential);
    m_prefs->remove(prefkeys::plexAccountEmail.text());
    m_prefs->remove(prefkeys::plexAccountToken.text());
    m_prefs->sync();
    setData(PlexAccount{});
}

QCoro::Task<> savePlexToken(ProviderContainer &container, QString token)
{
    // Taken before the wait: the container's handle is not used after it.
    auto notifier = container.notifier(plexAccountProvider);
    std::optional<QString> email;
    try {
        email = co_await PlexClient::verifyAccount(token);
    } catch (const Exception &) {
    } catch (const ProgrammingError &) {
    }
    if (email && email->isEmpty())
        email.reset();
    co_await notifier->setToken(token, email);
}

const AsyncNotifierProvider<PlexAccountNotifier> plexAccountProvider({.name = "plexAccountProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, PlexAccountNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, PlexAccountNotifier);

}  // namespace velmora
