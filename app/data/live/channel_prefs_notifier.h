#pragma once

// The line-up filters of one source id, stored under "channel_prefs.<id>" and copied to the account
// whichever profile is current. Signed in, the account's copy wins when it has one.

#include "data/account/sync_repo.h"
#include "data/live/channel_prefs.h"
#include "platform/services.h"
#include "platform/state/state.h"

#include <memory>

namespace velmora {

class ChannelPrefsNotifier : public AsyncNotifier<ChannelPrefs>
{
public:
    // Stored text that is not a JSON object fails the build; the account's copy never does.
    QCoro::Task<ChannelPrefs> build(Ref ref, QString providerId);

    // Saves the record as it stands (the wizard's finish).
    QCoro::Task<> replace(ChannelPrefs prefs);
    // Saves the empty record, setup included, so the wizard is offered again.
    QCoro::Task<> reset();
    // Saves a copy with setupCompleted set; writes and pushes nothing when it already is.
    QCoro::Task<> markSetupCompleted();

    [[nodiscard]] static QString localKey(const QString &providerId);

private:
    // Waits for the build to take the preference store and the SyncRepo, whether or not it then failed.
    QCoro::Task<> storesTaken();
    // Write locally, publish, then push (best effort).
    QCoro::Task<> save(ChannelPrefs prefs);

    QString m_providerId;
    std::shared_ptr<PrefStore> m_prefs;
    std::shared_ptr<SyncRepo> m_sync;
    MutationQueue m_mutations;
};

extern const AsyncNotifierProviderFamily<ChannelPrefsNotifier, QString> channelPrefsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ChannelPrefsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ChannelPrefsNotifier);

}  // namespace velmora
