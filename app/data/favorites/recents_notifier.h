#pragma once

// The current profile's recently played channels ("recents.<profile id>"), newest first, at most 30 after
// every change. For the built-in profile each play goes to the account through an outbox
// ("recents_outbox.<profile id>", see CloudOutbox) with the time it was played, and the account's copy is
// merged after every build while signed in; recents are never removed, so no earlier copy is needed.
// A channel of a copy of a source folded into another (see source_folds.h) moves to the copy kept.

#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "data/favorites/favorites_cloud.h"
#include "data/sources/source_folds.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QStringList>

#include <memory>

namespace velmora {

class RecentsNotifier : public StoreNotifier<QStringList>
{
public:
    static constexpr qsizetype kLimit = 30;

    QCoro::Task<QStringList> build(Ref ref);

    // Moves the channel id to the front (the list is cut to the limit); writes, publishes, then queues the
    // play. Never waits on the network. forProfile: the profile that played it; when another one is in use
    // by the time the change applies, nothing changes.
    QCoro::Task<> push(QString channelId, std::optional<QString> forProfile = std::nullopt);

    [[nodiscard]] const CloudOutbox &outbox() const { return *m_outbox; }

private:
    QCoro::Task<> persist(QStringList ids) override;
    [[nodiscard]] PrefStore *storage() const override { return m_deps.prefs.get(); }
    QCoro::Task<> mergeCloud(quint64 epoch, std::shared_ptr<SyncRepo> cloud);
    // The pulled plays with the channels of folded copies as the kept copy's; a play the account holds
    // only under a folded copy's channel is queued under the kept one's.
    [[nodiscard]] QList<RecentPlay> foldPlays(const QList<RecentPlay> &pulled);

    StoreDeps m_deps;
    SourceFolds m_folds;
    std::shared_ptr<CloudOutbox> m_outbox = std::make_shared<CloudOutbox>();
    quint64 m_epoch = 0;
};

extern const AsyncNotifierProvider<RecentsNotifier> recentsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, RecentsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, RecentsNotifier);

}  // namespace velmora
