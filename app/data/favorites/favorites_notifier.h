#pragma once

// The current profile's favourite channels ("favorites.<profile id>"), in the order they were added; for
// the built-in profile merged with the account's cloud copy (the union) and mirrored on every toggle.

#include "data/account/sync/sync_repo.h"
#include "data/store/store_deps.h"
#include "platform/store/store_notifier.h"

#include <QStringList>

namespace velmora {

class FavoritesNotifier : public StoreNotifier<QStringList>
{
public:
    QCoro::Task<QStringList> build(Ref ref);

    // Adds the channel id, or removes it when present; writes, publishes, then pushes the add or remove.
    QCoro::Task<> toggle(QString channelId);

private:
    QCoro::Task<> persist(QStringList ids) override;

    StoreDeps m_deps;
};

extern const AsyncNotifierProvider<FavoritesNotifier> favoritesProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, FavoritesNotifier::State);
VELMORA_DECLARE_ELEMENTS(ASYNC_NOTIFIER, FavoritesNotifier);

}  // namespace velmora
