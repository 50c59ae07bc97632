#pragma once

// What the favourites and the recents share on their way to the account: the outbox bound for one build
// of the store, and the pull-and-merge that follows a build while signed in.

#include "data/account/sync/cloud_outbox.h"
#include "data/account/sync/store_outbox.h"
#include "data/store/store_deps.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace velmora {

// The store's changes travel: the synchronised profile with an account, signed in or waiting for a sign-in
// again. Then each change is posted to the outbox.
[[nodiscard]] std::shared_ptr<SyncRepo> travellingSync(const StoreDeps &deps);

// Binds the outbox to this build (sending with send, telling the window what will not heal) until the build
// is superseded or disposed; nothing for a profile whose changes stay here.
void bindChannelOutbox(const Ref &ref, const StoreDeps &deps, const std::shared_ptr<CloudOutbox> &outbox,
                       const PrefKey &key, const QString &what, CloudOutbox::Send send,
                       CloudOutbox::Confirmed confirmed = {});

// Runs merge once the build has returned, while signed in on the synchronised profile: the build shows
// the local value at once and the account's copy follows, so no screen waits on the network.
void mergeAfterBuild(const StoreDeps &deps, std::function<void(std::shared_ptr<SyncRepo> cloud)> merge);

// A merge of lists this long runs on a worker.
inline constexpr qsizetype kMergeInBackgroundFrom = 4000;

// A store's merge with the account's copy: from the local list and the changes waiting in the outbox.
using ChannelMerge = std::function<QStringList(const QStringList &local, const QList<OutboxEntry> &waiting)>;

// A merge worked out ahead of the store's turn (on a worker for lists of size kMergeInBackgroundFrom or
// more), against the local list and the outbox as they were.
struct PreparedMerge
{
    QStringList local;
    quint64 revision = 0;
    QStringList merged;
};
[[nodiscard]] QCoro::Task<PreparedMerge> prepareMerge(const char *job, qsizetype size, QStringList local,
                                                      std::shared_ptr<const CloudOutbox> outbox, ChannelMerge merge);
// The value the store takes in its turn: the prepared merge, or the merge made again from what is now when
// a change or a confirmation came in meanwhile.
[[nodiscard]] QStringList settleMerge(const PreparedMerge &prepared, const QStringList &current,
                                      const CloudOutbox &outbox, const ChannelMerge &merge);

}  // namespace velmora
