#include "data/favorites/channel_outbox.h"

#include "data/account/sync/cloud_notice.h"
#include "data/account/sync/sync_repo.h"
#include "platform/background.h"

#include <QTimer>

namespace velmora {

std::shared_ptr<SyncRepo> travellingSync(const StoreDeps &deps)
{
    auto sync = deps.profileSync();
    if (sync && (sync->isSignedIn() || sync->userId()))
        return sync;
    return nullptr;
}

void bindChannelOutbox(const Ref &ref, const StoreDeps &deps, const std::shared_ptr<CloudOutbox> &outbox,
                       const PrefKey &key, const QString &what, CloudOutbox::Send send,
                       CloudOutbox::Confirmed confirmed)
{
    auto sync = deps.profileSync();
    if (!sync)
        return;
    std::weak_ptr<CloudNoticeNotifier> notices = ref.notifier(cloudNoticeProvider);
    outbox->bind({.prefs = deps.prefs,
                  .key = deps.profileKey(key),
                  .repo = sync,
                  .send = std::move(send),
                  .confirmed = std::move(confirmed),
                  .notice = [notices](const QString &message) {
                      if (auto notifier = notices.lock())
                          notifier->post(message);
                  },
                  .what = what});
    ref.onDispose([outbox] { outbox->unbind(); });
    // Built again at once after a sign-in, a sign-out or a new server even when no page shows it, so its
    // waiting changes go as soon as they can.
    [[maybe_unused]] const KeepAliveLink held = ref.keepAlive();
}

QCoro::Task<PreparedMerge> prepareMerge(const char *job, qsizetype size, QStringList local,
                                        std::shared_ptr<const CloudOutbox> outbox, ChannelMerge merge)
{
    PreparedMerge prepared{local, outbox->revision(), {}};
    std::function<QStringList()> work = [merge, local, waiting = outbox->entries()] { return merge(local, waiting); };
    if (size < kMergeInBackgroundFrom)
        prepared.merged = work();
    else
        prepared.merged = co_await runInBackground(job, std::move(work));
    co_return prepared;
}

QStringList settleMerge(const PreparedMerge &prepared, const QStringList &current, const CloudOutbox &outbox,
                        const ChannelMerge &merge)
{
    if (current == prepared.local && outbox.revision() == prepared.revision)
        return prepared.merged;
    return merge(current, outbox.entries());
}

void mergeAfterBuild(const StoreDeps &deps, std::function<void(std::shared_ptr<SyncRepo> cloud)> merge)
{
    auto cloud = deps.profileCloud();
    if (!cloud)
        return;
    QTimer::singleShot(0, [cloud, merge = std::move(merge)] { merge(cloud); });
}

}  // namespace velmora
