#include "data/account/auth/auth_notifier.h"

#include "platform/state/instantiate.h"

namespace velmora {

namespace {

AuthState stateOf(const SyncRepo &repo, const QString &serverUrl)
{
    AuthState state;
    state.signedIn = repo.isSignedIn();
    state.email = repo.userEmail();
    state.serverUrl = serverUrl;
    if (!state.signedIn && repo.hasPersistedAuth())
        state.message = kCloudSignInExpiredMessage;
    return state;
}

}  // namespace

QCoro::Task<AuthState> AuthNotifier::build(Ref ref)
{
    const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
    const std::shared_ptr<SyncRepo> repo = co_await ref.watchAsync(syncRepoProvider);
    if (const auto &connection = repo->connection()) {
        // The server may refuse the token later on (revoked elsewhere): the account's record stays without
        // a token, and the settings say so at once.
        const std::shared_ptr<AuthStore> store = connection->client().sharedAuthStore();
        std::weak_ptr<AsyncNotifier<AuthState>> weak = weak_from_this();
        std::weak_ptr<SyncRepo> weakRepo = repo;
        const QMetaObject::Connection link = QObject::connect(
            store.get(), &AuthStore::changed, store.get(), [weak, weakRepo, serverUrl, raw = store.get()] {
                auto self = weak.lock();
                auto current = weakRepo.lock();
                if (!self || !current || !raw->token().isEmpty() || !raw->record())
                    return;
                const AsyncValue<AuthState> now = self->state();
                const AuthState *shown = now.valueOrNull();
                if (shown && shown->signedIn)
                    self->setData(stateOf(*current, serverUrl));
            });
        ref.onDispose([link] { QObject::disconnect(link); });
    }
    co_return stateOf(*repo, serverUrl);
}

QCoro::Task<> AuthNotifier::signIn(QString email, QString password)
{
    auto self = keepAlive();
    std::shared_ptr<SyncRepo> repo;
    std::exception_ptr failure;
    try {
        repo = co_await ref().readAsync(syncRepoProvider);
        setState(AsyncValue<AuthState>::loading());
        co_await repo->signIn(email, password);
        co_await repo->migrateLocalToCloud();
        const QString serverUrl = co_await ref().readAsync(serverUrlProvider);
        AuthState state;
        state.signedIn = true;
        state.email = repo->userEmail();
        state.serverUrl = serverUrl;
        setData(state);
        ref().invalidate(syncRepoProvider);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The form that asked shows the failure; the account stays as the connection holds it, so a refused
    // password leaves the way to sign in open (and an expired sign-in still says so).
    if (repo && mounted())
        co_await showConnection(repo);
    std::rethrow_exception(failure);
}

QCoro::Task<> AuthNotifier::showConnection(std::shared_ptr<SyncRepo> repo)
{
    QString serverUrl = repo->connection() ? repo->connection()->client().baseUrl() : QString();
    try {
        serverUrl = co_await ref().readAsync(serverUrlProvider);
    } catch (...) {
    }
    // A connection built anew meanwhile (another server) tells the state through its own build.
    const AsyncValue<std::shared_ptr<SyncRepo>> current = ref().read(syncRepoProvider);
    if (!mounted() || (current.valueOrNull() && *current.valueOrNull() != repo))
        co_return;
    setData(stateOf(*repo, serverUrl));
    // The password was taken before a later step failed: every store follows the sign-in, as after a
    // successful one.
    if (repo->isSignedIn())
        ref().invalidate(syncRepoProvider);
}

QCoro::Task<> AuthNotifier::signOut()
{
    auto self = keepAlive();
    const std::shared_ptr<SyncRepo> repo = co_await ref().readAsync(syncRepoProvider);
    const QString serverUrl = co_await ref().readAsync(serverUrlProvider);
    co_await repo->signOut();
    AuthState state;
    state.serverUrl = serverUrl;
    setData(state);
    ref().invalidate(syncRepoProvider);
}

void AuthNotifier::reconnect()
{
    if (mounted())
        ref().invalidate(serverUrlProvider);
}

const AsyncNotifierProvider<AuthNotifier> authProvider({.name = "authProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, AuthNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, AuthNotifier);

}  // namespace velmora
