#pragma once

// The configured sources in display order: the local list merged with the account's cloud copy when
// signed in, duplicates folded, saved on every build and change. Each added, changed or removed source
// goes to the account through an outbox ("providers_outbox", entries by "id", see CloudOutbox): sent
// again until the server confirms it, and meanwhile the account's copy of that source is left out of the
// merge. The outbox names sources only; their credentials stay in the credential store.
//
// The merge is three-way: "providers_cloud" holds the ids of the account's own sources as this device
// last knew them ({"owner": "<account id>", "ids": [...]}, see known_cloud.h), so a source removed from the
// account elsewhere goes here too (with its keychain entries), and one removed here does not come back.
// Until the first merge knows them, nothing counts as removed.
//
// Copies of one source (two devices that made the account's Live TV at once, the same panel added on two
// machines) fold into the one every device keeps, and what pointed at a copy that goes moves to it (see
// source_folds.h): a fold is not a user's removal, here or on the devices that see the copy leave.

#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/sources/provider_store.h"
#include "platform/store/store_notifier.h"

namespace velmora {

class ProvidersNotifier : public StoreNotifier<SourceList>
{
public:
    QCoro::Task<SourceList> build(Ref ref);

    // Appends the source (duplicates fold at the next build), then queues it unless it is shared.
    QCoro::Task<> add(IptvProvider provider);
    // Drops every source with the id unless the first one is shared.
    QCoro::Task<> remove(QString id);
    // Replaces every source with the provider's id, in place, unless the first one is shared.
    QCoro::Task<> updateProvider(IptvProvider provider);

    // Folds the copy from into the copy into (two copies of one source): the one every device keeps stays,
    // which is into unless the account held from first, and what pointed at the other moves to it. Nothing
    // when either is missing.
    QCoro::Task<> fold(QString from, QString into);

    // The key two sources share when they are the same account: kind|server|user|M3U URL.
    [[nodiscard]] static QString deduplicationKey(const IptvProvider &provider);
    // What decides which of two copies every device keeps.
    struct FoldOrder
    {
        // Each own source's place in the account's copy, oldest first; none while the account's order is
        // not known (signed out, or the pull failed).
        std::optional<QHash<QString, qsizetype>> accountPlaces;
        // The account's own sources at the last merge (none: not known).
        std::optional<QSet<QString>> known;
    };
    // Copies of one key fold into one, in the first copy's place: a shared copy, else the one the account
    // holds first, else (its order unknown) one the account held at the last merge, else the first listed.
    [[nodiscard]] static SourceList deduplicate(const SourceList &sources, const FoldOrder &order = {});
    // Local sources in order; a cloud source with a known id replaces it in place, a new id is appended.
    // Against known, the account's own sources at the last merge (none: not known): a local source the
    // account lost since goes, and an own source of the account removed here since does not come; a source
    // with a change waiting (pending) keeps its local form, or its absence. Shared sources are the
    // account's: merged two-way. A cloud copy that lost a secret the local source holds (a masked playlist
    // address, no password) keeps the local one; the ids of those go to mended. A copy this device folded
    // (foldedHere) was not removed by a user: while the account holds it, it comes back to be folded again.
    [[nodiscard]] static SourceList mergeCloud(const SourceList &local, const QList<IptvProvider> &cloud,
                                               const std::optional<QSet<QString>> &known,
                                               const QList<OutboxEntry> &pending, QStringList *mended = nullptr,
                                               const QSet<QString> &foldedHere = {});

    // The changes on their way to the account.
    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }
    // The source id's name in the outbox's stored entries.
    static inline const QString kOutboxIdField = QStringLiteral("id");
    // The source ids' name in the last known account copy.
    static inline const QString kKnownIdsField = QStringLiteral("ids");

private:
    QCoro::Task<> persist(SourceList list) override;
    [[nodiscard]] PrefStore *storage() const override { return m_store ? m_store->prefs() : nullptr; }
    void post(OutboxEntry::Op op, const QString &id);
    // The local list merged with the account's copy; the local list when the pull fails. order: what the
    // merge learnt of the account's copy.
    QCoro::Task<SourceList> mergeWithCloud(SourceList local, std::shared_ptr<SyncRepo> sync, QStringList &mended,
                                           FoldOrder &order);
    // The account's copy as this device knows it now.
    [[nodiscard]] FoldOrder knownOrder() const;
    // Whether the account's copy of a folded source goes too: only when the account's order decided the
    // fold, or the account never held that copy, so a fold made without the account never takes its copy.
    [[nodiscard]] static bool foldLeavesTheAccount(const IptvProvider &folded, const FoldOrder &order);
    void confirmed(const OutboxEntry &entry);

    std::shared_ptr<ProviderStore> m_store;
    std::shared_ptr<SyncRepo> m_sync;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
    std::shared_ptr<PrefStore> m_prefs;
    // The changes confirmed while merges wait for their pulls, laid over what they pulled.
    QList<OutboxEntry> m_confirmedDuringPulls;
    int m_pulls = 0;
    // The account's order at the last pull.
    std::optional<QHash<QString, qsizetype>> m_accountPlaces;
};

extern const AsyncNotifierProvider<ProvidersNotifier> providersProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ProvidersNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ProvidersNotifier);

}  // namespace velmora
