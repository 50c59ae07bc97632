#include "data/account/provisioning/sign_on_state.h"

#include "data/account/auth/app_user_auth.h"
#include "data/account/auth/auth_notifier.h"
#include "data/sources/providers_notifier.h"

#include <QCoroSignal>

namespace velmora {

ProvisionOps sourceListOps(const std::shared_ptr<ProvidersNotifier> &sources)
{
    return {[sources](IptvProvider provider) { return sources->add(std::move(provider)); },
            [sources](QString id) { return sources->remove(std::move(id)); },
            [sources](QString from, QString into) { return sources->fold(std::move(from), std::move(into)); }};
}

namespace {

// The outcome of a run another caller started, copied: every caller that joined shares it.
QCoro::Task<std::optional<SignOnResult>> joinFlight(std::shared_ptr<ProvisioningFlight> running)
{
    if (!running->done)
        co_await qCoro(running.get(), &ProvisioningFlight::finished);
    if (running->error)
        std::rethrow_exception(running->error);
    std::optional<SignOnResult> result = running->result;
    co_return result;
}

}  // namespace

QCoro::Task<std::optional<SignOnResult>> SignOnStateNotifier::fly(Run run)
{
    const auto flight = std::make_shared<ProvisioningFlight>();
    m_flight = flight;
    try {
        flight->result = co_await run();
    } catch (...) {
        flight->error = std::current_exception();
    }
    flight->done = true;
    if (m_flight == flight)
        m_flight.reset();
    Q_EMIT flight->finished();
    if (flight->error)
        std::rethrow_exception(flight->error);
    // A copy: those that joined read the result too.
    std::optional<SignOnResult> result = flight->result;
    co_return result;
}

QCoro::Task<> SignOnStateNotifier::landed()
{
    while (std::shared_ptr<ProvisioningFlight> running = m_flight) {
        if (running->done)
            break;
        co_await qCoro(running.get(), &ProvisioningFlight::finished);
    }
}

QCoro::Task<std::optional<SignOnResult>> SignOnStateNotifier::retryProvisioning()
{
    auto self = keepAlive();
    if (std::shared_ptr<ProvisioningFlight> running = m_flight)
        co_return co_await joinFlight(std::move(running));
    const Run run = [this] { return provisionOnce(); };
    co_return co_await fly(run);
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
    co_await landed();
    const Run run = [this, token] { return adoptOnce(token); };
    const std::optional<SignOnResult> result = co_await fly(run);
    co_return *result;
}

QCoro::Task<std::optional<SignOnResult>> SignOnStateNotifier::adoptOnce(QString token)
{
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
    co_await landed();
    const Run run = [this, email, password] { return signInOnce(email, password); };
    const std::optional<SignOnResult> result = co_await fly(run);
    co_return *result;
}

QCoro::Task<std::optional<SignOnResult>> SignOnStateNotifier::signInOnce(QString email, QString password)
{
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
