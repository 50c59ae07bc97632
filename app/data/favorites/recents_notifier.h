#pragma once

// The current profile's recently played channels ("recents.<profile id>"), newest first, at most 30 after
// every change; for the built-in profile merged with the account's cloud copy and mirrored on every play.

#include "data/account/sync/sync_repo.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QStringList>

namespace velmora {

class RecentsNotifier : public StoreNotifier<QStringList>
{
public:
    static constexpr qsizetype kLimit = 30;

    QCoro::Task<QStringList> build(Ref ref);

    // Moves the channel id to the front (the list is cut to the limit); writes, publishes, then pushes.
    QCoro::Task<> push(QString channelId);

    // The cloud ids in their order, then the local ones not among them; cut to the limit.
    [[nodiscard]] static QStringList mergeCloud(const QStringList &local, const QStringList &cloud);

private:
    QCoro::Task<> persist(QStringList ids) override;

    StoreDeps m_deps;
};

extern const AsyncNotifierProvider<RecentsNotifier> recentsProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, RecentsNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, RecentsNotifier);

}  // namespace velmora
