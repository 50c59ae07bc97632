#pragma once

// The result of the last provisioning, shown by the hub (warnings with Retry); none after start-up until
// provisioning ran once. Its operations are the hub's and the sign-in screens': provisioning again,
// adopting a token handed over by pairing, and forgetting a sign-in the server revoked.

#include "data/account/provisioning/provisioning.h"
#include "data/account/provisioning/provisioning_flight.h"
#include "data/account/provisioning/sign_on_result.h"
#include "platform/state/state.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ProvidersNotifier;

// Provisioning's add, remove and fold as the source list's own operations (for signIn and refresh).
[[nodiscard]] ProvisionOps sourceListOps(const std::shared_ptr<ProvidersNotifier> &sources);

class SignOnStateNotifier : public Notifier<std::optional<SignOnResult>>
{
public:
    std::optional<SignOnResult> build(Ref) { return std::nullopt; }
    void set(SignOnResult result) { setState(std::move(result)); }
    void clear() { setState(std::nullopt); }

    // Provisioning runs once at a time here: a sign-in (with a password or a pairing token) waits for the
    // run under way and then runs, and a retry joins whichever run is under way, so no two runs ever read
    // the source list before the other's additions.
    //
    // Refreshes the token (failures ignored) and provisions the current source list. None without a
    // signed-in record (the state is left alone). A call while a run is under way joins it. A provisioning
    // failure reaches the caller and leaves the state as it was.
    [[nodiscard]] QCoro::Task<std::optional<SignOnResult>> retryProvisioning();
    // Signs in with a token from an approved pairing: stored, refreshed against users (which brings the
    // record), persisted, provisioned; then the sign-in is rebuilt everywhere.
    [[nodiscard]] QCoro::Task<SignOnResult> adoptPairingToken(QString token);
    // This device's session was revoked: the local sign-in goes, the state clears, the sign-in is
    // rebuilt everywhere.
    [[nodiscard]] QCoro::Task<> clearRevokedDevice();
    // The first-run sign-in: e-mail and password on users, provisioned into the current source list; the
    // result becomes the state and the sign-in is rebuilt everywhere. A failure reaches the caller.
    [[nodiscard]] QCoro::Task<SignOnResult> signInWithPassword(QString email, QString password);

private:
    using Run = std::function<QCoro::Task<std::optional<SignOnResult>>()>;
    // Runs run as the run under way: those that join it share its outcome, its result or its failure.
    [[nodiscard]] QCoro::Task<std::optional<SignOnResult>> fly(Run run);
    // Once no run is under way.
    [[nodiscard]] QCoro::Task<> landed();
    [[nodiscard]] QCoro::Task<std::optional<SignOnResult>> provisionOnce();
    [[nodiscard]] QCoro::Task<std::optional<SignOnResult>> adoptOnce(QString token);
    [[nodiscard]] QCoro::Task<std::optional<SignOnResult>> signInOnce(QString email, QString password);
    void rebuildSignIn();

    std::shared_ptr<ProvisioningFlight> m_flight;
};

extern const NotifierProvider<SignOnStateNotifier> signOnStateProvider;
VELMORA_DECLARE_ELEMENTS(VALUE, SignOnStateNotifier::State);
VELMORA_DECLARE_ELEMENTS(NOTIFIER, SignOnStateNotifier);

// The hub's entry: SignOnStateNotifier::retryProvisioning of the container.
[[nodiscard]] QCoro::Task<std::optional<SignOnResult>> retryProvisioning(ProviderContainer &container);

}  // namespace velmora
