#pragma once

// The line-up filters of one source id, stored under "channel_prefs.<id>" and copied to the account
// whichever profile is current, through an outbox ("channel_prefs_outbox.<id>", see CloudOutbox). Signed
// in, the account's copy wins when it has one, unless a change made here has not reached it yet. A change
// goes three-way: laid over the account's copy as it is when it goes, against the account's copy this
// device last knew ("channel_prefs_cloud.<id>": {"owner": "<account id>", "prefs": {...}}; none known,
// both copies' choices are kept), so a change made elsewhere meanwhile is not lost to it. The filters of a
// copy of the source folded into this one (see source_folds.h) join this one's.

#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/live/channel_prefs.h"
#include "data/sources/source_folds.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

namespace velmora {

class ChannelPrefsNotifier : public StoreNotifier<ChannelPrefs>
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
    // The source id's name in the outbox's stored entries.
    static inline const QString kOutboxIdField = QStringLiteral("providerId");

    // The changes on their way to the account.
    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }

private:
    // Saves over a failed build too, once the build took the stores.
    QCoro::Task<> persist(ChannelPrefs prefs) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }
    QCoro::Task<> save(ChannelPrefs prefs);
    // Every change travels, whichever profile is current.
    void queueSend();
    [[nodiscard]] Push mirror();
    static QCoro::Task<> send(std::weak_ptr<ChannelPrefsNotifier> weak, SyncRepo &repo, OutboxEntry entry);
    // The account's copy as this device last knew it, of the account owner; none when not known.
    [[nodiscard]] std::optional<ChannelPrefs> base(const QString &owner) const;
    void keepBase(const QString &owner, const ChannelPrefs &prefs);
    // The filters with those stored for copies of this source folded into it (taken once: their entries
    // go) and hidden channels of folded copies as this source's; absorbed: whether anything changed.
    [[nodiscard]] ChannelPrefs absorbFolded(ChannelPrefs prefs, const SourceFolds &folds, bool &absorbed);

    QString m_providerId;
    StoreDeps m_deps;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
};

extern const AsyncNotifierProviderFamily<ChannelPrefsNotifier, QString> channelPrefsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ChannelPrefsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ChannelPrefsNotifier);

}  // namespace velmora
