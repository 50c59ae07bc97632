#pragma once

// The ids of an account's copy of one kind of data as this device last knew them (from its last merge and
// the changes confirmed since), so a three-way merge can tell a removal made elsewhere from an item added
// here. Stored as {"owner": "<account id>", "<field>": ["<id>", ...]}; of another account it counts as
// unknown, and unknown, nothing counts as removed.

#include "data/account/sync/cloud_outbox.h"
#include "platform/store/pref_store.h"

#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

[[nodiscard]] std::optional<QSet<QString>> readKnownCloud(const PrefStore &prefs, const QString &key,
                                                          const QString &field, const QString &owner);
void writeKnownCloud(PrefStore &prefs, const QString &key, const QString &field, const QString &owner,
                     const QSet<QString> &ids);
// What a confirmed change did to the account's copy.
void applyConfirmed(QSet<QString> &ids, const OutboxEntry &entry);
// Applies a confirmed change to the stored ids (unknown ones start empty).
void recordConfirmed(PrefStore &prefs, const QString &key, const QString &field, const QString &owner,
                     const OutboxEntry &entry);

}  // namespace velmora
