#pragma once

// This device's favourites and recents merged with the account's copy, in time linear in the lists (every
// look-up is a hash), so a long list merges at sign-in without a pause. The changes still waiting in the
// outbox are this device's own and not yet in the account's copy.

#include "data/account/sync/cloud_outbox.h"
#include "data/favorites/favorites_cloud.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace velmora {

// Three-way against base, the account's favourites as this device last knew them (none: never known, so
// nothing counts as removed). In the local order, each local favourite stays unless the account lost it
// since base and no add of it waits; then the account's favourites this device lacks, unless this device
// removed them since base or a removal waits, in sorted order (the account's copy has none). Each id once.
[[nodiscard]] QStringList mergeFavorites(const QStringList &local, const QSet<QString> &cloud,
                                         const std::optional<QSet<QString>> &base, const QList<OutboxEntry> &pending);

// The account's plays and the plays waiting in the outbox, newest first (a channel at its later play),
// then the local ids not among them in their order; cut to limit.
[[nodiscard]] QStringList mergeRecents(const QStringList &local, const QList<RecentPlay> &cloud,
                                       const QList<OutboxEntry> &pending, qsizetype limit);

}  // namespace velmora
