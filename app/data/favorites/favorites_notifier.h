#pragma once

// The current profile's favourite channels ("favorites.<profile id>"), in the order they were added. For
// the built-in profile each toggle goes to the account through an outbox ("favorites_outbox.<profile id>",
// see CloudOutbox), and the account's copy is merged three-way after every build while signed in.
//
// The last known account copy: "favorites_cloud.<profile id>" holds the account's favourites as this
// device last knew them (from its last merge and the changes confirmed since), as
//   {"owner": "<account id>", "channelIds": ["<id>", ...]}
// so that a favourite missing from the account since then was removed elsewhere, and one missing here
// was removed here. Of another account it counts as unknown.
//
// A favourite of a copy of a source folded into another (see source_folds.h) moves to the copy kept, here
// and in the account.

#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/sources/source_folds.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QStringList>

#include <memory>

namespace velmora {

class FavoritesNotifier : public StoreNotifier<QStringList>
{
public:
    QCoro::Task<QStringList> build(Ref ref);

    // Adds the channel id, or removes it when present; writes, publishes, then queues the add or remove.
    // Never waits on the network.
    QCoro::Task<> toggle(QString channelId);

    // The changes on their way to the account.
    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }

private:
    QCoro::Task<> persist(QStringList ids) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }
    QCoro::Task<> mergeCloud(quint64 epoch, std::shared_ptr<SyncRepo> cloud);
    void confirmed(const OutboxEntry &entry);
    // Favourites moved to the copy of their source kept go to the account under their new id.
    void queueMoves(const QList<MovedId> &moved);

    StoreDeps m_deps;
    SourceFolds m_folds;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
    quint64 m_epoch = 0;
    // The changes confirmed while a merge waits for its pull, laid over the pulled copy.
    QList<OutboxEntry> m_confirmedDuringPull;
    bool m_pulling = false;
};

extern const AsyncNotifierProvider<FavoritesNotifier> favoritesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, FavoritesNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, FavoritesNotifier);

}  // namespace velmora
