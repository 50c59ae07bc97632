#include "data/favorites/channel_outbox.h"

#include "data/account/sync/store_outbox.h"
#include "data/account/sync/sync_repo.h"
#include "platform/background.h"

#include <QTimer>

namespace velmora {

std::shared_ptr<SyncRepo> travellingSync(const StoreDeps &deps)
{
    return travellingSync(deps.profileSync());
}

void bindChannelOutbox(const Ref &ref, const StoreDeps &deps, const std::shared_ptr<CloudOutbox> &outbox,
                       const PrefKey &key, const QString &what, CloudOutbox::Send send,
                       CloudOutbox::Confirmed confirmed)
{
    auto sync = deps.profileSync();
    if (!sync)
        return;
    CloudOutbox::Binding binding;
    binding.prefs = deps.prefs;
    binding.key = deps.profileKey(key);
    binding.repo = std::move(sync);
    binding.send = std::move(send);
    binding.confirmed = std::move(confirmed);
    binding.what = what;
    bindStoreOutbox(ref, outbox, std::move(binding));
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
