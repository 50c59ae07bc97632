#pragma once

// Per-profile preference entries ("<key>.<profile id>") and the one-time move of an older unscoped
// entry to the built-in profile's key.

#include "data/store/pref_keys.h"
#include "platform/store/pref_store.h"

#include <QString>
#include <QStringList>

namespace velmora {

// For the built-in profile only: when its entry is absent and the legacy unscoped one holds non-empty
// text, the text moves to the profile's entry and the legacy one goes. Other profiles never see it.
void moveLegacyEntry(PrefStore &prefs, const PrefKey &key, const QString &profileId);

// Every per-profile entry of the profile goes.
void removeProfileEntries(PrefStore &prefs, const QString &profileId);

// Non-empty text as a JSON list of texts; absent or empty text gives an empty list. Malformed text throws an
// Exception; a list of the wrong shape or with an element that is not a text throws as failure says.
[[nodiscard]] QStringList readStoredIdList(const PrefStore &prefs, const QString &key,
                                           ShapeFailure failure = ShapeFailure::Programming);
void writeStoredIdList(PrefStore &prefs, const QString &key, const QStringList &ids);

}  // namespace velmora
