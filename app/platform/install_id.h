#pragma once

// This installation's one identity: made once, kept in the preferences, and used wherever a server tells
// devices apart (lease records, media-server device headers, the account's device sessions). Two installs
// never share it and it never changes by itself.

#include "platform/clock.h"
#include "platform/state/state.h"
#include "platform/store/pref_store.h"

#include <QString>

namespace velmora {

inline const QString kDeviceIdPrefKey = QStringLiteral("connection_broker.device_id");

// The stored id, or a new "dev-<epoch ms>-<random 32-bit>" stored for good when there is none or it is empty.
[[nodiscard]] QString readOrCreateDeviceId(PrefStore &prefs, const Clock &clock);

// The id that this process's clients send. Until one is set it is a random id of this process alone, so a
// client used before the preferences are read never sends an id shared with other installs.
[[nodiscard]] QString installId();
void setInstallId(QString id);

// Reads (or makes) the stored id and makes it the process's installId().
extern const FutureProvider<QString> installIdProvider;
VELMORA_DECLARE_ELEMENTS(FUTURE, QString);

}  // namespace velmora
