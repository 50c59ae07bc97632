#pragma once

#include "platform/clock.h"
#include "platform/store/pref_store.h"

#include <QString>

namespace velmora {

inline const QString kDeviceIdPrefKey = QStringLiteral("connection_broker.device_id");

// The installation's id in lease records: the stored one, or a new "dev-<epoch ms>-<random 32-bit>"
// stored for good when there is none or it is empty.
[[nodiscard]] QString readOrCreateDeviceId(PrefStore &prefs, const Clock &clock);

}  // namespace velmora
