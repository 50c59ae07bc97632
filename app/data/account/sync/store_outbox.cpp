#include "data/account/sync/store_outbox.h"

#include "data/account/sync/cloud_notice.h"
#include "data/account/sync/sync_repo.h"

namespace velmora {

std::shared_ptr<SyncRepo> travellingSync(std::shared_ptr<SyncRepo> sync)
{
    if (sync && (sync->isSignedIn() || sync->userId()))
        return sync;
    return nullptr;
}

void bindStoreOutbox(const Ref &ref, const std::shared_ptr<CloudOutbox> &outbox, CloudOutbox::Binding binding)
{
    std::weak_ptr<CloudNoticeNotifier> notices = ref.notifier(cloudNoticeProvider);
    binding.notice = [notices](const QString &message) {
        if (auto notifier = notices.lock())
            notifier->post(message);
    };
    outbox->bind(std::move(binding));
    ref.onDispose([outbox] { outbox->unbind(); });
    [[maybe_unused]] const KeepAliveLink held = ref.keepAlive();
}

void bindStoreOutbox(const Ref &ref, const std::shared_ptr<CloudOutbox> &outbox, StoreOutbox store,
                     CloudOutbox::Send send)
{
    if (!store.repo)
        return;
    CloudOutbox::Binding binding;
    binding.prefs = std::move(store.prefs);
    binding.key = std::move(store.key);
    binding.repo = std::move(store.repo);
    binding.send = std::move(send);
    binding.confirmed = std::move(store.confirmed);
    binding.what = std::move(store.what);
    binding.idField = std::move(store.idField);
    bindStoreOutbox(ref, outbox, std::move(binding));
}

}  // namespace velmora
