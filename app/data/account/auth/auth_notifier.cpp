#include "data/account/auth/auth_notifier.h"

#include "platform/state/instantiate.h"

namespace velmora {

QCoro::Task<AuthState> AuthNotifier::build(Ref ref)
{
    const QString serverUrl = co_await ref.watchAsync(serverUrlProvider);
    const std::shared_ptr<SyncRepo> repo = co_await ref.watchAsync(syncRepoProvider);
    AuthState state;
    state.signedIn = repo->isSignedIn();
    state.email = repo->userEmail();
    state.serverUrl = serverUrl;
    if (!state.signedIn && repo->hasPersistedAuth())
        state.message = kCloudSignInExpiredMessage;
    co_return state;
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
