#pragma once

// The configured sources in display order: the local list merged with the account's cloud copy when
// signed in, duplicates folded, saved on every build and change. Each added, changed or removed source
// goes to the account through an outbox ("providers_outbox", entries by "id", see CloudOutbox): sent
// again until the server confirms it, and meanwhile the account's copy of that source is left out of the
// merge. The outbox names sources only; their credentials stay in the credential store.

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

    // The key two sources share when they are the same account: kind|server|user|M3U URL.
    [[nodiscard]] static QString deduplicationKey(const IptvProvider &provider);
    // First holder of a key wins; a later shared source replaces an unshared holder in its place.
    [[nodiscard]] static SourceList deduplicate(const SourceList &sources);
    // Local sources in order; a cloud source with a known id replaces it in place, a new id is appended.
    // A cloud copy that lost a secret the local source holds (a masked playlist address, no password)
    // keeps the local one; the ids of those go to mended.
    [[nodiscard]] static SourceList mergeCloud(const SourceList &local, const QList<IptvProvider> &cloud,
                                               QStringList *mended = nullptr);

    // The changes on their way to the account.
    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }
    // The source id's name in the outbox's stored entries.
    static inline const QString kOutboxIdField = QStringLiteral("id");

private:
    QCoro::Task<> persist(SourceList list) override;
    void post(OutboxEntry::Op op, const QString &id);

    std::shared_ptr<ProviderStore> m_store;
    std::shared_ptr<SyncRepo> m_sync;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
};

extern const AsyncNotifierProvider<ProvidersNotifier> providersProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, ProvidersNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, ProvidersNotifier);

}  // namespace velmora
