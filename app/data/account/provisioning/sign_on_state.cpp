#include "data/account/provisioning/sign_on_state.h"

#include "data/account/auth/app_user_auth.h"
#include "data/account/auth/auth_notifier.h"
#include "data/sources/providers_notifier.h"

#include <QCoroSignal>

namespace velmora {

ProvisionOps sourceListOps(const std::shared_ptr<ProvidersNotifier> &sources)
{
    return {[sources](IptvProvider provider) { return sources->add(std::move(provider)); },
            [sources](QString id) { return sources->remove(std::move(id)); }};
}

QCoro::Task<std::optional<SignOnResult>> SignOnStateNotifier::retryProvisioning()
{
    auto self = keepAlive();
    if (std::shared_ptr<ProvisioningFlight> running = m_flight) {
        if (!running->done)
            co_await qCoro(running.get(), &ProvisioningFlight::finished);
        if (running->error)
            std::rethrow_exception(running->error);
        co_return running->result;
    }
    auto flight = std::make_shared<ProvisioningFlight>();
    m_flight = flight;
    try {
        flight->result = co_await provisionOnce();
    } catch (...) {
        flight->error = std::current_exception();
    }
    flight->done = true;
    if (m_flight == flight)
        m_flight.reset();
    Q_EMIT flight->finished();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return flight->result;
}

QCoro::Task<std::optional<SignOnResult>> SignOnStateNotifier::provisionOnce()
{
    const Ref r = ref();
    const std::shared_ptr<AppUserAuth> auth = co_await r.readAsync(appUserAuthProvider);
    if (!auth->currentUser())
        co_return std::nullopt;
    try {
        co_await auth->client()->authRefresh();
        co_await auth->persistAuth();
    } catch (...) {
        // A stale token is still good enough to provision with; the server says so when it is not.
    }
    const std::shared_ptr<ProvidersNotifier> sources = r.notifier(providersProvider);
    const SourceList existing = co_await r.readAsync(providersProvider);
    SignOnResult result = co_await auth->refresh(existing, sourceListOps(sources));
    if (mounted())
        setState(result);
    co_return result;
}

QCoro::Task<SignOnResult> SignOnStateNotifier::adoptPairingToken(QString token)
{
    auto self = keepAlive();
    const Ref r = ref();
    const std::shared_ptr<AppUserAuth> auth = co_await r.readAsync(appUserAuthProvider);
    co_await auth->adoptToken(std::move(token));
    const std::shared_ptr<ProvidersNotifier> sources = r.notifier(providersProvider);
    const SourceList existing = co_await r.readAsync(providersProvider);
    SignOnResult result = co_await auth->refresh(existing, sourceListOps(sources));
    if (!mounted())
        co_return result;
    setState(result);
    rebuildSignIn();
    co_return result;
}

QCoro::Task<SignOnResult> SignOnStateNotifier::signInWithPassword(QString email, QString password)
{
    auto self = keepAlive();
    const Ref r = ref();
    const std::shared_ptr<AppUserAuth> auth = co_await r.readAsync(appUserAuthProvider);
    const std::shared_ptr<ProvidersNotifier> sources = r.notifier(providersProvider);
    const SourceList existing = co_await r.readAsync(providersProvider);
    SignOnResult result = co_await auth->signIn(email, password, existing, sourceListOps(sources));
    if (!mounted())
        co_return result;
    setState(result);
    rebuildSignIn();
    co_return result;
}

QCoro::Task<> SignOnStateNotifier::clearRevokedDevice()
{
    auto self = keepAlive();
    const Ref r = ref();
    const std::shared_ptr<AppUserAuth> auth = co_await r.readAsync(appUserAuthProvider);
    co_await auth->clearLocalAuth();
    if (!mounted())
        co_return;
    clear();
    rebuildSignIn();
}

void SignOnStateNotifier::rebuildSignIn()
{
    ref().invalidate(authProvider);
    ref().invalidate(syncRepoProvider);
}

QCoro::Task<std::optional<SignOnResult>> retryProvisioning(ProviderContainer &container)
{
    const std::shared_ptr<SignOnStateNotifier> notifier = container.notifier(signOnStateProvider);
    co_return co_await notifier->retryProvisioning();
}

const NotifierProvider<SignOnStateNotifier> signOnStateProvider({.name = "signOnStateProvider"});

VELMORA_INSTANTIATE_ELEMENTS(VALUE, SignOnStateNotifier::State);
VELMORA_INSTANTIATE_ELEMENTS(NOTIFIER, SignOnStateNotifier);

}  // namespace velmora
