#pragma once

// What a store's build waits for, taken once per build as one snapshot and kept for the store's changes.

#include "data/store/pref_keys.h"
#include "platform/state/state.h"
#include "platform/store/pref_store.h"

#include <memory>
#include <optional>

namespace velmora {

class SyncRepo;

struct StoreDeps
{
    // What a store waits for; a store that is not per profile never rebuilds on a profile switch.
    enum class Needs { Prefs, PrefsAndSync, ProfilePrefsAndSync };

    std::shared_ptr<PrefStore> prefs;
    std::shared_ptr<SyncRepo> sync;  // none unless asked for
    QString profileId;               // empty unless asked for

    // Waits for the preference store, then the sync repo, then watches the current profile, as asked.
    [[nodiscard]] static QCoro::Task<StoreDeps> watch(Ref ref, Needs needs);

    [[nodiscard]] QString profileKey(const PrefKey &key) const { return key.of(profileId); }
    // Whether a change meant for that profile (none: for whichever is in use) is this store's to make.
    [[nodiscard]] bool serves(const std::optional<QString> &forProfile) const
    {
        return !forProfile || *forProfile == profileId;
    }
    // As profileKey; an older unscoped entry moves there first (see moveLegacyEntry).
    [[nodiscard]] QString profileEntry(const PrefKey &key) const;
    // The sync repo when the current profile's changes travel to the account, else none.
    [[nodiscard]] std::shared_ptr<SyncRepo> profileSync() const;
    // As profileSync, and only while signed in: where a build pulls the account's copy from.
    [[nodiscard]] std::shared_ptr<SyncRepo> profileCloud() const;
};

}  // namespace velmora
