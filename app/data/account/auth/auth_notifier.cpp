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
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SyncRepo> repo = co_await ref().readAsync(syncRepoProvider);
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
    if (failure) {
        setState(AsyncValue<AuthState>::error(failure));
        std::rethrow_exception(failure);
    }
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

const AsyncNotifierProvider<AuthNotifier> authProvider({.name = "authProvider"});

VELMORA_INSTANTIATE_ELEMENTS(FUTURE, AuthNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(ASYNC_NOTIFIER, AuthNotifier);

}  // namespace velmora
