#pragma once

// Per-profile preference entries ("<prefix>.<profile id>") and the one-time move of an older unscoped
// entry to the built-in profile's key.

#include "platform/store/pref_store.h"

#include <QString>
#include <QStringList>

namespace velmora {

[[nodiscard]] inline QString profileEntryKey(const QString &prefix, const QString &profileId)
{
    return prefix + QLatin1Char('.') + profileId;
}

// For the built-in profile only: when its key is absent and the legacy key holds non-empty text, the text
// moves to the profile's key and the legacy key goes. Other profiles never see the legacy key.
void moveLegacyEntry(PrefStore &prefs, const QString &prefix, const QString &profileId);

// Non-empty text as a JSON list of texts; absent or empty text gives an empty list. Malformed text or an
// element that is not a text throws.
[[nodiscard]] QStringList readStoredIdList(const PrefStore &prefs, const QString &key);
void writeStoredIdList(PrefStore &prefs, const QString &key, const QStringList &ids);

}  // namespace velmora
